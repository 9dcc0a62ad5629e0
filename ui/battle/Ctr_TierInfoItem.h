#pragma once
// One row of the tier list: icon, name and the star range of the tier.

#include <string>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_TierInfoItem : public platform::ComponentOf<Ctr_TierInfoItem> {
public:
    platform::Image* rImg_Icon = nullptr;
    platform::Text* lbl_TierName = nullptr;
    platform::Text* lbl_StarPoint = nullptr;
    platform::GameObject* Obj_CheatClearBtn = nullptr;  // developer button, cheat mode only
    int _cheatMinStar = 0;

    void RefreshUi(const std::string& _textureUrl, const std::string& _tierName, int _starStart, int _starMax);
    // Developer action: the user's experience becomes the row's first star count.
    void CHEAT_CLEAR_TIER();

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    void Awake() override;
};
