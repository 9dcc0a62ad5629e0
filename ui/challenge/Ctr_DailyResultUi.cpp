/*
 * Plays the result of a cleared daily challenge: the month's calendar appears with a crown, the
 * crown flies to the cleared day, the gauge grows by one clear and the calendar drops away.
 * RefreshUi reads the cleared date and the user's records, resets the panels and draws the state
 * before the clear. Three sequences then follow, each started when the one before completes, and
 * the last one invokes Callback_Finish and hides the screen. They share clearCount, daysInMonth
 * and indexSelectDay, so RefreshUi must set these before the opening plays.
 */
#include "ui/challenge/Ctr_DailyResultUi.h"

#include <algorithm>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/GameConst.h"
#include "app/ui/UIAssetData.h"
#include "app/util/TimeUtil.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Manager.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/DailyCalendar.h"

using AppDefine::DailyCompleteType;
using AppDefine::DailyItemState;
using platform::DateTime;
using screens::SetActive;
namespace calendar = daily_calendar;

namespace {

constexpr float kCorrection = AppDefine::GameConst::DAILY_RESULT_GAUGE_CORRECTION;

// The middle of a cell in world space (a cell's pivot is its top-left corner).
platform::Vector3 CenterOf(const platform::Transform& cell) {
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle: (0, 0) and (100,
    // 80) give (50, 40). A plain transform has no corners, so its position is used.
    const auto* rect = dynamic_cast<const platform::RectTransform*>(&cell);
    if (!rect) return cell.position();
    platform::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
}

// Gold is left out because it sits at the full gauge, where GaugeEnd gives exactly 1 without
// special treatment.
bool OnTrophyMark(int clears) { return clears == calendar::kBronzeClears || clears == calendar::kSilverClears; }

void PlaySound(std::string_view key) { AudioMgr::Instance().PlaySFX_Key(key); }

}  // namespace

// The gauge value for one clear fewer than the given count. The correction pulls it back so that
// the growth is easier to see. For the first clear v is 0, and off a trophy mark it stays 0; on a
// mark the subtraction can go below 0, which the caller clamps.
float Ctr_DailyResultUi::GaugeStart(int clears, int days) {
    const float v = static_cast<float>(clears - 1) / static_cast<float>(days);
    return OnTrophyMark(clears) ? v - kCorrection : v * (1 - kCorrection);
}

// Off a trophy mark the end is pushed ahead by a share of the space left, so it cannot pass 1
// while the correction is at most 1: 30 clears of 30 give 1 + 0. On a mark it stops exactly at
// clears / days, where RefreshUi places the trophy.
float Ctr_DailyResultUi::GaugeEnd(int clears, int days) {
    const float e = static_cast<float>(clears) / static_cast<float>(days);
    return OnTrophyMark(clears) ? e : e + (1 - e) * kCorrection;
}

void Ctr_DailyResultUi::Awake() {
    // The closing sequence moves the calendar away, so its home position is taken here, before any
    // run, and restored by each RefreshUi.
    if (CVG_PanDaily) dailyHome_ = CVG_PanDaily->transform().localPosition();
}

void Ctr_DailyResultUi::Start() {
    isStart = true;
    RefreshUi();
}

void Ctr_DailyResultUi::OnEnable() {
    if (isStart) RefreshUi();
}

void Ctr_DailyResultUi::OnDisable() { KillSequences(); }

// Stops all three stages, since any of them may be running when the screen is hidden or refreshed.
void Ctr_DailyResultUi::KillSequences() {
    seqOpen_.Kill();
    seqCrown_.Kill();
    seqFade_.Kill();
}

std::vector<Ctr_DailyChallengeItemDay*> Ctr_DailyResultUi::Cells() const {
    return Ctr_DailyChallengeItemDay::CellsOf(TR_DayContent);
}

void Ctr_DailyResultUi::RefreshUi() {
    // A run still in progress would go on moving the panels reset below, so it is stopped first.
    KillSequences();
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.Data_Playing) return;
    // Only the calendar day matters here, so the time of day is dropped.
    const DateTime cleared = data.Data_Playing->NowDailyChallengeDate.Date();
    const DateTime today = DateTime::Today();
    const bool isToday = DateTimeExtension::IsSameYMD(cleared, today);
    SetActive(Obj_CrownToday, isToday);
    SetActive(Obj_CrownOther, !isToday);

    if (CVG_PanDaily) {
        CVG_PanDaily->alpha = 0;
        CVG_PanDaily->transform().SetLocalPosition(dailyHome_);
    }
    // The previous run left the crown shrunken, moved onto a cell and inactive, so each of these
    // is put back.
    if (CVG_PanCrown) {
        CVG_PanCrown->alpha = 0;
        CVG_PanCrown->transform().SetLocalPosition({0, 0, 0});
        CVG_PanCrown->transform().SetLocalScale({1, 1, 1});
        CVG_PanCrown->gameObject().SetActive(true);
    }
    SetActive(Obj_FxTouch, false);
    PlaySound("KEY_RESULT_SHOW_CROWN_MORVANE");

    const int year = cleared.Year(), month = cleared.Month();
    const auto& rows = data.TableDataList_Daily;
    // Pictures are matched by month alone, so every year shares them. Without a row the error is
    // logged and the rest of the screen still plays.
    const auto row = std::find_if(rows.begin(), rows.end(), [month](const auto& r) { return r.month_time == month; });
    if (row == rows.end()) {
        LUMO_LOG_ERROR("Ctr_DailyResultUi Data Null!");
    } else if (rImg_Bg) {
        rImg_Bg->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(row->bg_path));
    }
    if (LZP_SelectDate)
        LZP_SelectDate->SetParameters({{"YEAR", std::to_string(year)},
                                       {"MONTH", platform::Localization::Instance().GetTranslation(
                                                     "KEY_MONTH_" + std::to_string(month))}});

    // The month's grid, the cleared day drawn without its crown until the crown lands.
    const calendar::MonthGrid grid = calendar::GridOf(year, month);
    daysInMonth = grid.days;
    const auto& records = data.Data_User.Data_DailyChallenge;
    const int futureDays = data.NowConfigData.RvPlayableFutureDays;
    std::vector<Ctr_DailyChallengeItemDay*> cells = Cells();
    indexSelectDay = -1;
    for (int i = 0; i < calendar::kCells; ++i) {
        // Existing cells are reused and missing ones made as the loop reaches them. Without a
        // maker or a parent the loop ends early, and indexSelectDay stays -1 if the cleared day
        // was not reached.
        if (static_cast<size_t>(i) >= cells.size()) {
            if (!PRF_ItemDay || !TR_DayContent) break;
            cells.push_back(&PRF_ItemDay(*TR_DayContent));
        }
        Ctr_DailyChallengeItemDay& cell = *cells[static_cast<size_t>(i)];
        const int day = grid.DayOfCell(i);
        if (day == 0) {
            cell.RefreshUi(0, DailyItemState::DEACTIVE, DailyCompleteType::NONE, false, false);
            continue;
        }
        const DateTime date(year, month, day);
        const DailyItemState state = calendar::ResultState(date, today, futureDays);
        const bool isCleared = day == cleared.Day();
        if (isCleared) {
            indexSelectDay = i;
            isSelectDayIsToday = state == DailyItemState::TODAY;
        }
        cell.RefreshUi(day, state, isCleared ? DailyCompleteType::NONE : calendar::CompleteType(records, date),
                       isCleared, false);
    }

    clearCount = calendar::ClearsInMonth(records, year, month);
    // The records already include this clear, so the text starts one lower: with 5 clears it shows
    // 4 until the gauge has grown.
    if (lbl_Collect) lbl_Collect->SetText(calendar::CountText(clearCount - 1, daysInMonth));
    if (RTR_FillArea) {
        const float width = RTR_FillArea->rect().width;
        auto place = [](platform::RectTransform* mark, float x) {
            if (mark) mark->SetAnchoredPosition({x, mark->anchoredPosition().y});
        };
        // Each mark sits at its share of the fill width, so a trophy stands further left in a
        // longer month. Multiplying by the float width first keeps the division from being an
        // integer one.
        place(RTR_TrophyBronze, width * calendar::kBronzeClears / daysInMonth);
        place(RTR_TrophySilver, width * calendar::kSilverClears / daysInMonth);
        place(RTR_TrophyGold, width);
    }
    if (Slider_Collect) {
        platform::tween::KillAll(Slider_Collect);
        Slider_Collect->SetValueWithoutNotify(std::max(0.0f, GaugeStart(clearCount, daysInMonth)));
    }
    PlayOpening();
}

// The opening: the calendar and the crown fade in, the crown with a small
// swell, then the crown sequence starts (once).
void Ctr_DailyResultUi::PlayOpening() {
    seqOpen_ = platform::tween::NewSequence();
    if (CVG_PanDaily) seqOpen_.Append(platform::tween::Fade(*CVG_PanDaily, 1, kOpenTime));
    if (CVG_PanCrown) {
        // Starting at 1.3, the OutBack ease dips slightly below 1 before settling there.
        CVG_PanCrown->transform().SetLocalScale({1.3f, 1.3f, 1});
        seqOpen_.Join(platform::tween::Fade(*CVG_PanCrown, 1, kOpenTime));
        seqOpen_.Join(platform::tween::Scale(CVG_PanCrown->transform(), 1.0f, kOpenTime)
                          .SetEase(platform::tween::Ease::OutBack));
    }
    seqOpen_.OnComplete([this] { OnFinish_OpenPanDaily(); });
    seqOpen_.SetLink(gameObject().AliveToken());
}

void Ctr_DailyResultUi::OnFinish_OpenPanDaily() {
    const UIAssetData::GameDailyResult& timing = UIAssetData::instance().gameDailyResult;
    std::vector<Ctr_DailyChallengeItemDay*> cells = Cells();
    const bool hasCell = indexSelectDay >= 0 && static_cast<size_t>(indexSelectDay) < cells.size();
    // The target is in world space because the crown and the cell have different parents to
    // measure from, and Move below works on world positions.
    const platform::Vector3 target = hasCell ? CenterOf(cells[static_cast<size_t>(indexSelectDay)]->transform())
                                             : platform::Vector3{};
    seqCrown_ = platform::tween::NewSequence();
    seqCrown_.AppendInterval(timing.crownFadeOutDelay);
    if (CVG_PanCrown) {
        platform::Transform& crown = CVG_PanCrown->transform();
        seqCrown_.Append(platform::tween::Scale(crown, kCrownScale, timing.crownFadeOutTime).SetEase(timing.crownFadeOutEase));
        if (hasCell)
            seqCrown_.Join(platform::tween::Move(crown, target, timing.crownFadeOutTime)
                               .SetEase(timing.crownFadeOutEase));
    }
    // This is an absolute time, the moment the crown sets off, not its arrival. With a delay of 1
    // s and a flight of 0.5 s, the effect shows at 1 s and the wait for the gauge starts at 1.5 s.
    seqCrown_.InsertCallback(timing.crownFadeOutDelay, [this, hasCell, target] {
        if (!Obj_FxTouch || !hasCell) return;
        Obj_FxTouch->transform().SetPosition(target);
        Obj_FxTouch->SetActive(true);
    });
    seqCrown_.AppendInterval(timing.dealyGauge);
    seqCrown_.AppendCallback([] { PlaySound("KEY_RESULT_DAILY_PROGRESS"); });
    if (Slider_Collect)
        seqCrown_.Append(platform::tween::SliderValue(*Slider_Collect, GaugeEnd(clearCount, daysInMonth),
                                                      timing.crownProgressTime));
    // The cell list is captured by copy because the local one is gone by the time this runs. The
    // cleared cell, drawn without its mark so far, now shows its completion.
    seqCrown_.OnComplete([this, cells] {
        if (lbl_Collect) lbl_Collect->SetText(calendar::CountText(clearCount, daysInMonth));
        OnFinish_FadeCrown();
        if (CVG_PanCrown) CVG_PanCrown->gameObject().SetActive(false);
        if (indexSelectDay >= 0 && static_cast<size_t>(indexSelectDay) < cells.size())
            cells[static_cast<size_t>(indexSelectDay)]->ShowComplete_DailyResult(isSelectDayIsToday);
    });
    seqCrown_.SetLink(gameObject().AliveToken());
    // Plays as the sequence is started, before its first delay has passed.
    PlaySound("KEY_RESULT_GAIN_CROWN_MORVANE");
}

void Ctr_DailyResultUi::OnFinish_FadeCrown() {
    const UIAssetData::GameDailyResult& timing = UIAssetData::instance().gameDailyResult;
    seqFade_ = platform::tween::NewSequence();
    seqFade_.AppendInterval(timing.calenderFadeOutDelay);
    if (CVG_PanDaily) {
        seqFade_.Append(platform::tween::LocalMoveY(CVG_PanDaily->transform(), kCalendarDrop, timing.calenderFadeOutTime)
                            .SetEase(timing.calenderFadeOutEase));
        seqFade_.Join(platform::tween::Fade(*CVG_PanDaily, 0, timing.calenderFadeOutTime).SetEase(timing.calenderFadeOutEase));
    }
    seqFade_.OnComplete([this] {
        // The callback comes before the hiding, so listeners run while this object is still
        // active. Hiding then leads through OnDisable to KillSequences.
        Callback_Finish.Invoke();
        gameObject().SetActive(false);
    });
    seqFade_.SetLink(gameObject().AliveToken());
}
