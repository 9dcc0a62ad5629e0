#pragma once
// The PvP start notice: both players' nicknames and grade icons, the two
// name plates sliding in from the sides, then the finish callback. Names are
// shown as plain text: the opponent's comes from another player.

#include <functional>
#include <string>

#include "app/ui/BattleScreenInterfaces.h"
#include "ui/battle/BattleStartNotice.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class Ctr_PvpStartNotice : public BattleStartNotice, public IPvpStartNotice {
public:
    static constexpr const char* kObjectName = "PvpStartNotice";

    platform::Text* txtMyName = nullptr;
    platform::Text* txtOtherName = nullptr;
    platform::Image* imgMyBattleGrade = nullptr;
    platform::Image* imgOtherBattleGrade = nullptr;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void Show(const std::string& name, int grade, const std::string& otherName, int otherGrade,
              std::function<void()> OnFinish) override;
};
