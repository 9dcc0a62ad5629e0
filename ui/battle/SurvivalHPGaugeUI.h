#pragma once
// One participant's small gauge in the Survival HUD: the bar and rank badge
// in the player's own look or the others', the live rank number, and in
// developer mode the hit points and an AI mark.

#include <cstdint>

#include "battle/SurvivalHud.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class SurvivalHPGaugeUI : public platform::ComponentOf<SurvivalHPGaugeUI>, public ISurvivalHPGauge {
public:
    platform::Image* imgMyGauge = nullptr;
    platform::Image* imgOtherGauge = nullptr;
    platform::GameObject* Obj_MyRank = nullptr;
    platform::GameObject* Obj_OtherRank = nullptr;
    platform::Text* txtRank = nullptr;
    platform::Text* DEV_txtHP = nullptr;
    platform::GameObject* DEV_objAI = nullptr;
    int32_t rank = 1;
    float hpRate = 0;
    bool mine = false;

    void Initialize(bool isAI, bool isMine) override;
    void SetValue(float rate) override;
    void SetRank(int32_t value);
};
