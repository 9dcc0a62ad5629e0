#pragma once
// The Survival start notice: how many take part (players and AI actors
// together), then the finish callback.

#include <functional>

#include "app/ui/BattleScreenInterfaces.h"
#include "ui/battle/BattleStartNotice.h"

namespace platform {
class Text;
}

class Ctr_SurvivalStartNotice : public BattleStartNotice, public ISurvivalStartNotice {
public:
    static constexpr const char* kObjectName = "SurvivalStartNotice";

    platform::Text* txtPlayerCount = nullptr;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void Show(int playerCount, std::function<void()> OnFinish) override;
};
