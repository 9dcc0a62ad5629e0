#pragma once
// The scoring screen: how points are earned, written on the screen itself.
// It has no state beyond its first showing.

#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class Text;
class Toggle;
}  // namespace platform

class Ctr_OptScoringUi : public platform::Component {
public:
    std::vector<platform::Toggle*> List_Toggle;
    platform::Text* lbl_VegasAccScore = nullptr;
    bool isStart = false;

    void RefreshUi() {}

protected:
    void OnEnable() override { isStart = true; }
};
