#pragma once
// One day cell of the daily calendar (and of the daily result's calendar):
// the day number, dimmed when it cannot be played, with its clear crown,
// today's outline, the outline of the day in play, the background of a day
// an ad opens, and the selection.

#include <vector>

#include "app/define/AppDefineEnums.h"
#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
class GameObject;
class Text;
class Transform;
}  // namespace platform

class Ctr_DailyChallengeUi;

class Ctr_DailyChallengeItemDay : public platform::Component {
public:
    static constexpr float kDimmedAlpha = 0.35f;

    Ctr_DailyChallengeUi* CtrDailyChallenge = nullptr;  // none on the daily result
    platform::CanvasGroup* CVG_DayPan = nullptr;
    platform::GameObject* Obj_BgSelect = nullptr;
    platform::GameObject* Obj_BgClear = nullptr;
    platform::GameObject* Obj_CrownTodayComplete = nullptr;
    platform::GameObject* Obj_CrownOtherComplete = nullptr;
    platform::GameObject* Obj_OutlineToday = nullptr;
    platform::GameObject* Obj_OutlinePlaying = nullptr;
    platform::GameObject* Obj_BgFutureRV = nullptr;
    platform::Text* lbl_Day = nullptr;
    platform::Text* lbl_DaySelect = nullptr;  // the number on the selection (under Obj_BgSelect)
    int NowDay = 0;

    void RefreshUi(int day, AppDefine::DailyItemState state, AppDefine::DailyCompleteType completeType, bool selected,
                   bool isPlaying);
    void BtnClick_Day();
    void ShowComplete_DailyResult(bool today);
    // Shown and tappable (not a blank cell, not dimmed).
    bool IsTappable() const;

    // The day cells directly under a calendar's grid, in grid order (none without a grid).
    static std::vector<Ctr_DailyChallengeItemDay*> CellsOf(const platform::Transform* grid);
};
