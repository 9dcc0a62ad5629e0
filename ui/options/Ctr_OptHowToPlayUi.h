#pragma once
// The how-to-play pager: one page at a time; left and right wrap around.
// Every showing after the first starts again at the first page.

#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class Ctr_OptHowToPlayUi : public platform::Component {
public:
    std::vector<platform::GameObject*> List_ObjPage;
    int idxPage = 0;
    bool isStart = false;

    void RefreshUi();
    void OnClickLeft();
    void OnClickRight();

protected:
    void OnEnable() override;
};
