/*
 * Drives the daily calendar from two dates: today, and the selected day whose month is on show. A
 * change of day or month sets DateTime_Select and calls RefreshUi, which repaints grid, gauge and
 * day panel from the user's records; the cells report taps back through ChangeDaySelect. The grid
 * has to be painted before the day panel, because it works out whether the selected day is one
 * that an ad opens. Play hands the selected day to InGameMgr, either directly or after a rewarded
 * ad that also records the day as opened.
 */
#include "ui/challenge/Ctr_DailyChallengeUi.h"

#include <algorithm>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/GameConst.h"
#include "app/ui/CommonUi.h"
#include "app/util/TimeUtil.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"
#include "services/Vexa_AppHelper.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/DailyCalendar.h"
#include "ui/challenge/IRankingUi.h"

using AppDefine::DailyItemState;
using AppDefine::GameMode;
using platform::DateTime;
using screens::SetActiveAll;
namespace calendar = daily_calendar;

namespace {

constexpr const char* kTitle = "KEY_DAILY_CHALLENGE";

std::string MonthName(int month) {
    return platform::Localization::Instance().GetTranslation("KEY_MONTH_" + std::to_string(month));
}

std::string Slashed(const DateTime& date) { return date.ToString("yyyy/MM/dd"); }

AppDataMgr& Data() { return AppDataMgr::Instance(); }

bool SnapshotIsDaily() { return screens::SnapshotMode() == GameMode::DailyChallenge; }

}  // namespace

// ---- lifecycle ----

void Ctr_DailyChallengeUi::Start() {
    if (UI_RankingDaily)
        UI_RankingDaily->Initialize(AppDataMgrTypes::Rank_CategoryID::daily_challenge, Data().Data_Ranking.Daily,
                                    "game_daily_ranking_");
    screens::SetActive(Obj_CheatClearMonthBtn, InGameMgr::CHEAT_MODE);
    if (Img_CheatClearToggleBtn) screens::SetActive(&Img_CheatClearToggleBtn->gameObject(), InGameMgr::CHEAT_MODE);
    InitView();
    // Until this is set, OnEnable leaves the first InitView to Start, which runs it after the
    // one-time setup above.
    isStart = true;
}

void Ctr_DailyChallengeUi::OnEnable() {
    // A flag left over from an ad that never reported back would keep the ad button dead, so each
    // opening clears it.
    playAdPending = false;
    if (isStart) InitView();
}

// Closing only hides the object; the next OnEnable sets the view up again, so a selection made
// here does not survive.
void Ctr_DailyChallengeUi::OnClickClose() { gameObject().SetActive(false); }

void Ctr_DailyChallengeUi::InitView() {
    // One key per opening: the show, start and end logs of the ad all carry it, which ties them
    // together.
    adsKey_RvPlay = platform::Format("{0:yyyy-MM-dd HH:mm:ss}", AppServices::Get().Time_PST_now());
    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    // Today is read once per opening and the refresh compares with this copy, so it cannot mix two
    // dates around midnight. A daily game in progress opens the calendar on its own day, even in
    // another month.
    DateTime_Today = DateTime::Today();
    DateTime_Select = snapshot && SnapshotIsDaily() ? snapshot->NowDailyChallengeDate.Date() : DateTime_Today;
    isInitialRefresh = true;
    RefreshUi();
    ShowDailyChallengeWontPlayable();
}

bool Ctr_DailyChallengeUi::IsPlayableDateTime(const DateTime& dtCheck) const {
    return calendar::IsPlayableMonth(dtCheck, DateTime_Today);
}

std::vector<Ctr_DailyChallengeItemDay*> Ctr_DailyChallengeUi::Cells() const {
    return Ctr_DailyChallengeItemDay::CellsOf(TR_DayContent);
}

// ---- refresh ----

void Ctr_DailyChallengeUi::RefreshUi() {
    const int year = DateTime_Select.Year(), month = DateTime_Select.Month();
    const auto& rows = Data().TableDataList_Daily;
    // The table is matched by month alone, so a month has the same background in every year.
    // Without a row the method returns before it paints anything, and the old page stays.
    const auto row = std::find_if(rows.begin(), rows.end(), [month](const auto& r) { return r.month_time == month; });
    if (row == rows.end()) {
        LUMO_LOG_ERROR("Ctr_DailyChallengeUi Data Null!");
        return;
    }
    NowSelectData = *row;
    auto texture = platform::render::SpriteLibrary::Instance().GetTexture(NowSelectData.bg_path);
    for (platform::Image* image : List_rImgBg)
        if (image) image->SetTexture(texture);
    screens::SetParametersAll(List_LZPSelectDate, {{"YEAR", std::to_string(year)}, {"MONTH", MonthName(month)}});

    RefreshGrid(DateTime(year, month, 1));
    const auto& records = Data().Data_User.Data_DailyChallenge;
    const int days = DateTime::DaysInMonth(year, month);
    RefreshGauge(calendar::ClearsInMonth(records, year, month), days);
    RefreshSelectedDay(static_cast<int>(records.size()));
}

// Repaints the cells already under the grid and makes only those that are missing, so later calls
// reuse what the first one built. A cell with day 0 belongs to no day of the month; it is blanked,
// not removed, which keeps index and cell in step.
void Ctr_DailyChallengeUi::RefreshGrid(const DateTime& first) {
    const calendar::MonthGrid grid = calendar::GridOf(first.Year(), first.Month());
    const auto& records = Data().Data_User.Data_DailyChallenge;
    const int futureDays = Data().NowConfigData.RvPlayableFutureDays;
    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    // Cleared first, since the loop only ever sets it to true.
    isRvDaySelect_ = false;
    std::vector<Ctr_DailyChallengeItemDay*> cells = Cells();
    for (int i = 0; i < calendar::kCells; ++i) {
        if (static_cast<size_t>(i) >= cells.size()) {
            if (!PRF_ItemDay || !TR_DayContent) return;
            Ctr_DailyChallengeItemDay& cell = PRF_ItemDay(*TR_DayContent);
            cell.CtrDailyChallenge = this;
            cells.push_back(&cell);
        }
        Ctr_DailyChallengeItemDay& cell = *cells[static_cast<size_t>(i)];
        const int day = grid.DayOfCell(i);
        if (day == 0) {
            cell.RefreshUi(day, DailyItemState::DEACTIVE, AppDefine::DailyCompleteType::NONE, false, false);
            continue;
        }
        // Day 1 is the first itself, so day 15 is 14 days on.
        const DateTime date = first.AddDays(day - 1);
        const DailyItemState state = calendar::CalendarState(date, DateTime_Today, futureDays);
        // Comparing the day number is enough, because the grid shows the month of DateTime_Select.
        const bool selected = day == DateTime_Select.Day();
        if (state == DailyItemState::RV_PLAYABLE && selected) isRvDaySelect_ = true;
        const bool playing = snapshot && DateTimeExtension::IsSameYMD(snapshot->NowDailyChallengeDate, date);
        cell.RefreshUi(day, state, calendar::CompleteType(records, date), selected, playing);
    }
}

void Ctr_DailyChallengeUi::RefreshGauge(int clears, int days) {
    screens::SetTextAll(List_lblLastDay, std::to_string(days));
    screens::SetTextAll(List_lblCollectMonth, calendar::CountText(clears, days));
    if (RTR_Slider) {
        const float width = RTR_Slider->rect().width;
        auto place = [](platform::RectTransform* mark, float x) {
            if (mark) mark->SetAnchoredPosition({x, mark->anchoredPosition().y});
        };
        // Bronze and silver sit at their share of the month, so they shift with its length; gold
        // stands at the full width, which means every day cleared. The product is a float before
        // the division, so nothing is cut to a whole number.
        place(RTR_SliderTrophyBronze, width * calendar::kBronzeClears / days);
        place(RTR_SliderTrophySilver, width * calendar::kSilverClears / days);
        place(RTR_SliderTrophyGold, width);
    }
    const float gauge = clears == 0 ? 0.0f : static_cast<float>(clears) / static_cast<float>(days);
    for (platform::Slider* slider : List_SliderClearCollect) {
        if (!slider) continue;
        // A tween still running would go on writing its own value over the new one.
        platform::tween::KillAll(slider);
        // The first refresh after opening runs the gauge up from zero; picking a day or a month
        // later sets it at once, without the animation.
        if (isInitialRefresh) {
            slider->SetValueWithoutNotify(0);
            platform::tween::SliderValue(*slider, gauge, kGaugeTime);
        } else {
            slider->SetValueWithoutNotify(gauge);
        }
    }
    // Reset after the loop, so that every slider gets the opening animation.
    isInitialRefresh = false;
}

void Ctr_DailyChallengeUi::RefreshSelectedDay(int clearsTotal) {
    screens::SetParameterAll(List_LZPClearCount, "CLEAR_COUNT", std::to_string(clearsTotal));
    screens::SetParametersAll(List_LZPSelectDay,
                              {{"MONTH", MonthName(DateTime_Select.Month())}, {"DAY", std::to_string(DateTime_Select.Day())}});
    const bool today = DateTimeExtension::IsSameYMD(DateTime_Select, DateTime_Today);
    SetActiveAll(List_ObjDayInfoToday, today);
    SetActiveAll(List_ObjDayInfoOther, !today);

    const AppDefine::DailyChallengeData* record =
        daily_calendar::FindRecord(Data().Data_User.Data_DailyChallenge, DateTime_Select);
    const bool cleared = record != nullptr;
    const bool onTarget = record && record->IsClearOnTargetDay;
    bool opened = false;
    // Only a day that an ad opens is looked up; for the others opened stays false and has no
    // effect on the buttons.
    if (isRvDaySelect_) {
        for (const DateTime& date : Data().Data_User.Data_RvOpenedDailyChallenge) {
            LUMO_LOG_ERROR(platform::Format("SELECT:{0} vs MATCHED:{1}", Slashed(DateTime_Select), Slashed(date)));
            if (DateTimeExtension::IsSameYMD(date, DateTime_Select)) {
                opened = true;
                break;
            }
        }
    }
    SetActiveAll(List_ObjTodayCollect, cleared && onTarget);
    SetActiveAll(List_ObjOtherCollect, cleared && !onTarget);
    SetActiveAll(List_ObjNonCollect, !cleared);

    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    const bool playing =
        snapshot && SnapshotIsDaily() && DateTimeExtension::IsSameYMD(snapshot->NowDailyChallengeDate, DateTime_Select);
    LUMO_LOG_ERROR(platform::Format("[DailyChallenge] isPlaying:{0}  clearSelectDay:{1}  isAlreadyOpened:{2}  IsRvDaySelect:{3} ",
                                    playing ? "True" : "False", cleared ? "True" : "False", opened ? "True" : "False",
                                    isRvDaySelect_ ? "True" : "False"));
    // A day an ad opens offers only Play-after-an-ad until the ad has opened it.
    const bool adOffer = isRvDaySelect_ && !cleared && !playing && !opened;
    SetActiveAll(List_ObjPlaying, playing);
    SetActiveAll(List_ObjBtnRePlay, cleared && !playing);
    // An ordinary uncleared day that is not in play gets Play, since adOffer is false. On an ad
    // day adOffer holds Play back; once the day is on the opened list, opened brings Play up and
    // the ad button goes.
    SetActiveAll(List_ObjBtnPlay, opened || (!cleared && !playing && !adOffer));
    screens::SetActive(Obj_BtnPlayAd, adOffer);
    if (isRvDaySelect_ && !cleared) AppServices::Get().Log_ads_show(adsKey_RvPlay, ads_logType, "");
}

// ---- day and month choice ----

void Ctr_DailyChallengeUi::ChangeDaySelect(int day) {
    // With a cheat mode active, a tap edits the day's record and leaves the selection alone.
    if (InGameMgr::CHEAT_MODE && _cheatToggleValue != 0) {
        CHEAT_ToggleClear(DateTime(DateTime_Select.Year(), DateTime_Select.Month(), day));
        return;
    }
    if (day == DateTime_Select.Day()) return;
    DateTime_Select = DateTime(DateTime_Select.Year(), DateTime_Select.Month(), day);
    RefreshUi();
}

void Ctr_DailyChallengeUi::ShowMessage(const std::string& title, const std::string& text) {
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup(title, text, CommonUi::MsgButtonType::OK, {}, {}, {}, "KEY_CODE_BUTTON_YES",
                                 "KEY_CODE_BUTTON_NO");
}

void Ctr_DailyChallengeUi::BtnClick_MonthPreview() {
    AudioMgr::Instance().PlayClickSFX();
    // Going back one day from the first lands on the last day of the previous month whatever its
    // length: 1 March gives 28 or 29 February. That day also becomes the selection.
    const DateTime lastOfPrevious = DateTime(DateTime_Select.Year(), DateTime_Select.Month(), 1).AddDays(-1);
    if (!IsPlayableDateTime(lastOfPrevious)) {
        ShowMessage(kTitle, "KEY_DAILYCHALLENGE_CANNOT_PREV");
        return;
    }
    DateTime_Select = lastOfPrevious;
    RefreshUi();
}

void Ctr_DailyChallengeUi::BtnClick_MonthNext() {
    AudioMgr::Instance().PlayClickSFX();
    if (!calendar::CanShowNextMonth(DateTime_Select, DateTime_Today, Data().NowConfigData.RvPlayableFutureDays)) {
        ShowMessage(kTitle, "KEY_DAILYCHALLENGE_CANNOT_NEXT");
        return;
    }
    // Stepping from the first avoids days the next month lacks, as 31 January would. The current
    // month opens on today, any other on its first.
    const DateTime next = DateTime(DateTime_Select.Year(), DateTime_Select.Month(), 1).AddMonths(1);
    const bool current = next.Year() == DateTime_Today.Year() && next.Month() == DateTime_Today.Month();
    DateTime_Select = current ? DateTime_Today : next;
    RefreshUi();
}

// ---- play ----

void Ctr_DailyChallengeUi::BtnClick_PlayReplay() {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewDailyChallenge(DateTime_Select, false);
}

void Ctr_DailyChallengeUi::OnClickPlayAd() {
    if (playAdPending) return;  // one tap, one ad
    if (!AppServices::Get().isRewardAdsAble(0)) {
        ShowMessage("KEY_COMMON_ATTENTION", "KEY_COMMON_AD_LOAD_FAILED");
        return;
    }
    InGameMgr* mgr = InGameMgr::Instance();
    // Checked before the flag is set, so a missing manager cannot leave the button locked.
    if (!mgr) return;
    playAdPending = true;
    // The ad starts through SkipFrame, not in the tap itself; the flag is already up and covers
    // the wait.
    StartTask(mgr->SkipFrame([this] { ShowAdsAndPlay(); }));
}

void Ctr_DailyChallengeUi::ShowAdsAndPlay() {
    AppServices& services = AppServices::Get();
    const std::string day = Slashed(DateTime_Select);
    services.Log_ads("ads_imps", adsKey_RvPlay, Vexa_AppHelper::reward, ads_logType, day,
                     {{"cool_time", int64_t{0}}, {"time_outcome", std::string("show")},
                      {"probability", int64_t{100}}, {"prob_outcome", std::string("show")}});
    services.Log_ads("ads_start", adsKey_RvPlay, Vexa_AppHelper::reward, ads_logType, day);
    services.ShowRewardedAds(0, [this](bool rewarded) { OnAdResult(rewarded); });
}

void Ctr_DailyChallengeUi::OnAdResult(bool rewarded) {
    // Lowered before the reward check, so an ad without a reward can be tried again.
    playAdPending = false;
    if (!rewarded) return;
    AppServices::Get().Log_ads("ads_end", adsKey_RvPlay, Vexa_AppHelper::reward, ads_logType, Slashed(DateTime_Select));
    auto& opened = Data().Data_User.Data_RvOpenedDailyChallenge;
    const bool known = std::any_of(opened.begin(), opened.end(),
                                   [this](const DateTime& d) { return DateTimeExtension::IsSameYMD(d, DateTime_Select); });
    if (!known) {
        opened.push_back(DateTime_Select);
        // The watched ad is kept even if the game is closed before the day is played.
        Data().SaveUserData();
    }
    gameObject().SetActive(false);
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewDailyChallenge(DateTime_Select, true);
}

void Ctr_DailyChallengeUi::OnClickRanking() {
    Vexa_AppHelper::Instance().GPGS_AGC_ShowLeaderboardUI("DailyTotalScore");
    AppServices::Get().Log_menu_move("daily_ranking");
    if (UI_RankingDaily) UI_RankingDaily->ScreenObject().SetActive(true);
}

void Ctr_DailyChallengeUi::OnClickCollection() { AppServices::Get().Log_menu_move("daily_collection"); }

// ---- end-of-month reminder ----

void Ctr_DailyChallengeUi::ShowDailyChallengeWontPlayable() {
    if (Data().NowUserTier() < Data().NowConfigData.DailyWontPlayableMinTier) return;
    const DateTime now = DateTime::Now();
    // Goes on only in the last seven days of a month: of 30 days, the 24th leaves 6 and continues,
    // the 23rd leaves 7 and stops.
    if (DateTime::DaysInMonth(now.Year(), now.Month()) - now.Day() > 6) return;
    const std::string key = calendar::ReminderKey(now);
    if (platform::Preferences::GetInt(key) != 0) return;
    // Marked before the remaining checks, so the reminder is considered once per key even when
    // they end without a popup.
    platform::Preferences::SetInt(key, 1);
    const DateTime previous = now.AddMonths(-1);
    // The limit is counted as year * 12 + month, which makes neighbouring months differ by one
    // across a new year: December 2023 is 24288 and January 2024 is 24289.
    if (calendar::MonthNumber(previous) < AppDefine::GameConst::MIN_DAILYCHALLENGE_YEAR * 12 +
                                               AppDefine::GameConst::MIN_DAILYCHALLENGE_MONTH)
        return;
    const int days = DateTime::DaysInMonth(previous.Year(), previous.Month());
    const auto& records = Data().Data_User.Data_DailyChallenge;
    if (calendar::ClearsInMonth(records, previous.Year(), previous.Month()) == days) return;
    CommonUi* common = CommonUi::Instance();
    if (!common) return;
    const int year = previous.Year(), month = previous.Month();
    // The button handler can run after this method has returned, so year, month and days are
    // captured by value.
    common->ShowMsgTextPopup(
        "KEY_DAILY_CHANLLENGE_TITLE", "KEY_DAILYCAHLLENGE_WONT_PLAYABLE", CommonUi::MsgButtonType::OK_No,
        [this, year, month, days] {
            const auto& list = Data().Data_User.Data_DailyChallenge;
            // Looks for the first day without a record, so with 1 and 2 cleared it selects 3. The
            // records are read afresh when the handler runs; if no gap is left, the selection
            // stays.
            for (int day = 1; day <= days; ++day) {
                if (calendar::FindRecord(list, DateTime(year, month, day))) continue;
                DateTime_Select = DateTime(year, month, day);
                break;
            }
            RefreshUi();
        },
        {}, {}, "KEY_PLAY_NOW", "KEY_BUTTON_LATER");
}

// ---- developer controls ----

void Ctr_DailyChallengeUi::CHEAT_OnClickToggle() {
    if (!InGameMgr::CHEAT_MODE) return;
    // Steps 0, 1, 2 and back to 0, matching the three colours: white selects days as usual, green
    // adds a clear, red removes it.
    _cheatToggleValue = (_cheatToggleValue + 1) % 3;
    const platform::Color colours[] = {platform::Color::white(), {0.4f, 0.9f, 0.4f, 1}, {0.9f, 0.4f, 0.4f, 1}};
    if (Img_CheatClearToggleBtn) Img_CheatClearToggleBtn->SetColor(colours[_cheatToggleValue]);
}

void Ctr_DailyChallengeUi::CHEAT_ToggleClear(const DateTime& day) {
    auto& records = Data().Data_User.Data_DailyChallenge;
    // The old record goes in either mode, so mode 1 ends with exactly one for the day and mode 2
    // with none.
    std::erase_if(records, [&day](const auto& r) { return DateTimeExtension::IsSameYMD(r.Challenge_Date, day); });
    if (_cheatToggleValue == 1) {
        AppDefine::DailyChallengeData record;
        record.Challenge_Date = day;
        records.push_back(record);
    }
    RefreshUi();
}

void Ctr_DailyChallengeUi::CHEAT_OnClickClearMonth() {
    if (!InGameMgr::CHEAT_MODE) return;
    auto& records = Data().Data_User.Data_DailyChallenge;
    const int year = DateTime_Select.Year(), month = DateTime_Select.Month();
    const bool current = year == DateTime_Today.Year() && month == DateTime_Today.Month();
    // In the current month the fill stops at today; any other month is filled to its end.
    const int last = current ? DateTime_Today.Day() : DateTime::DaysInMonth(year, month);
    for (int day = 1; day <= last; ++day) {
        const DateTime date(year, month, day);
        if (calendar::FindRecord(records, date)) continue;
        AppDefine::DailyChallengeData record;
        record.Challenge_Date = date;
        records.push_back(record);
    }
    RefreshUi();
}
