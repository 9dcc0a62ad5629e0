/*
 * Paints one calendar cell from values its caller has worked out, and passes taps back to the
 * calendar screen. The CanvasGroup holds the cell's tap state: RefreshUi writes it and IsTappable
 * reads it back, so a blanked or dimmed cell ignores BtnClick_Day. RefreshUi has to run first, as
 * it sets the day that a tap reports.
 */
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"

#include <string>

#include "app/audio/AudioMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"

using AppDefine::DailyCompleteType;
using AppDefine::DailyItemState;
using screens::SetActive;

namespace {

void SetGroup(platform::CanvasGroup* group, float alpha, bool tappable) {
    if (!group) return;
    group->alpha = alpha;
    group->interactable = tappable;
    group->blocksRaycasts = tappable;
}

}  // namespace

void Ctr_DailyChallengeItemDay::RefreshUi(int day, DailyItemState state, DailyCompleteType completeType, bool selected,
                                          bool isPlaying) {
    NowDay = day;
    // A blank cell is only faded out: its labels and markers keep their old values until a refresh
    // with a real day sets them again.
    if (day < 1 || state == DailyItemState::DEACTIVE) {
        SetGroup(CVG_DayPan, 0, false);
        return;
    }
    const std::string number = std::to_string(day);
    if (lbl_Day) lbl_Day->SetText(number);
    if (lbl_DaySelect) lbl_DaySelect->SetText(number);
    SetActive(Obj_OutlineToday, state == DailyItemState::TODAY);
    SetActive(Obj_OutlinePlaying, isPlaying);
    SetActive(Obj_BgFutureRV, state == DailyItemState::RV_PLAYABLE);
    if (state == DailyItemState::NON_PLAYABLE) {
        SetGroup(CVG_DayPan, kDimmedAlpha, false);
    } else {
        SetGroup(CVG_DayPan, 1, true);
    }
    SetActive(Obj_BgClear, completeType != DailyCompleteType::NONE);
    SetActive(Obj_CrownTodayComplete, completeType == DailyCompleteType::COMPLETE_TARGET_DAY);
    SetActive(Obj_CrownOtherComplete, completeType == DailyCompleteType::COMPLETE);
    SetActive(Obj_BgSelect, selected);
}

void Ctr_DailyChallengeItemDay::BtnClick_Day() {
    if (!CtrDailyChallenge || !IsTappable()) return;
    AudioMgr::Instance().PlayClickSFX();
    CtrDailyChallenge->ChangeDaySelect(NowDay);
}

// Forces the cleared look without touching the day, the selection or the tap state; the next
// RefreshUi for a real day overwrites it.
void Ctr_DailyChallengeItemDay::ShowComplete_DailyResult(bool today) {
    SetActive(Obj_BgClear, true);
    SetActive(Obj_CrownTodayComplete, today);
    SetActive(Obj_CrownOtherComplete, !today);
}

// A dimmed cell still has an alpha of 0.35, so it is blocksRaycasts that rules it out.
bool Ctr_DailyChallengeItemDay::IsTappable() const { return CVG_DayPan && CVG_DayPan->blocksRaycasts && CVG_DayPan->alpha > 0; }

std::vector<Ctr_DailyChallengeItemDay*> Ctr_DailyChallengeItemDay::CellsOf(const platform::Transform* grid) {
    std::vector<Ctr_DailyChallengeItemDay*> cells;
    if (!grid) return cells;
    for (int i = 0; i < grid->childCount(); ++i)
        if (auto* cell = grid->GetChild(i).gameObject().GetComponent<Ctr_DailyChallengeItemDay>()) cells.push_back(cell);
    return cells;
}
