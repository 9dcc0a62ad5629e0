/*
 * Turns the stored statistics into display text and folds the groups open and shut. Enabling runs
 * InitView, which ends in RefreshUi; that passes the user data's Statistics to SetStatisticsInfo,
 * where the counters are formatted and the averages worked out. Clearing puts a fresh Statistics
 * in place, saves it and redraws through the same RefreshUi.
 */
#include "ui/options/Ctr_OptStatisticsUi.h"

#include <climits>

#include "app/data/AppDataMgr.h"
#include "app/define/StatisticsData.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/ScreenUtil.h"

namespace {

// A text field that is not wired is skipped, so the callers need no null checks of their own.
void Write(platform::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

std::string Decimal(int64_t value) { return std::to_string(value); }

}  // namespace

void Ctr_OptStatisticsUi::OnEnable() {
    InitView();
    isStart = true;
}

void Ctr_OptStatisticsUi::InitView() {
    // The list holds pointers, so SetToggle changes the members themselves and not copies of them.
    for (Group* group : {&ToggleGameTotal, &ToggleLevel, &ToggleDaily, &ToggleWinning, &ToggleBattle, &ToggleTier})
        SetToggle(*group, true);
    if (Scroll_Statistics) Scroll_Statistics->SetVerticalNormalizedPosition(1.0f);
    RefreshUi();
}

void Ctr_OptStatisticsUi::RefreshUi() { SetStatisticsInfo(AppDataMgr::Instance().Data_User.Statistics); }

std::string Ctr_OptStatisticsUi::SecToTimeText(int seconds) {
    // 86399 s is the last value that fits and gives "23:59:59"; one second more gives the capped
    // text.
    if (seconds > 86399) return "23:59:59+";
    if (seconds <= 3600) return platform::Format("{0:00}:{1:00}", seconds / 60, seconds % 60);
    // For 3725 s: 3725 / 3600 is 1, the remaining 125 / 60 is 2, and 3725 % 60 is 5, so the text
    // is "01:02:05".
    return platform::Format("{0:00}:{1:00}:{2:00}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::string Ctr_OptStatisticsUi::PvpWinRateText(int games, int wins) {
    if (wins <= 0 || games <= 0) return platform::Format("{0:0.00}", 0.0);
    // The cast comes before the division, since 3 / 7 in integers would be 0. With 3 wins in 7
    // games the result is 42.857..., shown as "42.86".
    return platform::Format("{0:0.00}", static_cast<double>(wins) / games * 100.0);
}

void Ctr_OptStatisticsUi::SetStatisticsInfo(const AppDefine::StatisticsData& data) {
    AppDataMgr& mgr = AppDataMgr::Instance();
    const int wins = data.Cnt_TotalWon.Number();
    Write(Txt_GameWon, Decimal(wins));
    Write(Txt_GameLost, Decimal(data.Cnt_TotalLost.Number()));
    // INT_MAX is shown as "00:00"; passed on unchanged it would read "23:59:59+".
    const int shortest = data.Sec_ShortestWinningTime.Number();
    Write(Txt_ShortestWinningTime, SecToTimeText(shortest == INT_MAX ? 0 : shortest));
    // The averages are per won game, and zero wins gives 0 instead of a division by zero. The
    // integer division drops the fraction: 1000 s over 3 wins is 333 s, shown as "05:33".
    const int64_t avgTime = wins > 0 ? data.Sec_TotalWinningTime.Number() / wins : 0;
    Write(Txt_AvgWinningTime, SecToTimeText(static_cast<int>(avgTime)));
    Write(Txt_MostCardsLeft, Decimal(data.Cnt_MostCardsLeft.Number()));
    // Divided as float to keep one decimal: 7 cards over 2 wins gives "3.5". An average of zero is
    // written as "0", not "0.0".
    const float avgLeft = wins > 0 ? static_cast<float>(data.Cnt_TotalCardsLeft.Number()) / static_cast<float>(wins) : 0;
    Write(Txt_AvgCardsLeft, avgLeft > 0 ? platform::Format("{0:f1}", avgLeft) : "0");
    Write(Txt_WinsWithoutUndo, Decimal(data.Cnt_WinsWithoutUndo.Number()));
    const int high = data.HighScore.Number();
    Write(Txt_HighScore, high == 0 ? "0" : platform::Format("{0:#,##0}", high));
    const int64_t avgScore = wins > 0 ? data.TotalScore.Number() / wins : 0;
    Write(Txt_AvgScore, platform::Format("{0:#,##0}", avgScore));
    Write(Txt_HighestCardRun, Decimal(data.Cnt_HighestCardRun.Number()));
    Write(Txt_HighestOrderedCardRun, Decimal(data.Cnt_HighestOrderedCardRun.Number()));

    Write(Txt_LevelStreakNow, Decimal(data.Cnt_CurrentLevelWinStreak.Number()));
    Write(Txt_LevelStreakLong, Decimal(data.Cnt_LongestLevelWinStreak.Number()));

    // The crown count is the number of daily challenge entries. It comes from the manager, not
    // from the data argument, as do the trophies, the tier and the stars below.
    Write(Txt_Crowns, Decimal(static_cast<int64_t>(mgr.Data_User.Data_DailyChallenge.size())));
    Write(Txt_Trophies, Decimal(mgr.NowTrophyCount()));
    Write(Txt_DailyStreakNow, Decimal(data.Cnt_CurrentDailyWinStreak.Number()));
    Write(Txt_DailyStreakLong, Decimal(data.Cnt_LongestDailyWinStreak.Number()));

    Write(Txt_WinningStreakNow, Decimal(data.Cnt_CurrentWinningWinStreak.Number()));
    Write(Txt_WinningStreakLong, Decimal(data.Cnt_LongestWinningWinStreak.Number()));

    Write(Txt_PvpTotalPlay, Decimal(data.Cnt_Pvp_TotalPlay.Number()));
    Write(Txt_PvpWinRate, PvpWinRateText(data.Cnt_Pvp_TotalPlay.Number(), data.Cnt_Pvp_TotalWon.Number()));
    Write(Txt_SurvivalTotalPlay, Decimal(data.Cnt_Survival_TotalPlay.Number()));
    Write(Txt_SurvivalAvgRank, platform::Format("{0:0.00}", data.AVG_Survival_Rank.Number()));

    Write(Txt_Tier, Decimal(mgr.NowUserTier()));
    Write(Txt_TotalStar, Decimal(mgr.Data_User.Tier_Exp.Number()));
}

// The up button shows while the group is open and the down button while it is closed, so one call
// keeps the section, both buttons and the flag in step.
void Ctr_OptStatisticsUi::SetToggle(Group& group, bool expanded) {
    group.expanded = expanded;
    screens::SetActive(group.section, expanded);
    screens::SetActive(group.btnUp, expanded);
    screens::SetActive(group.btnDown, !expanded);
}

void Ctr_OptStatisticsUi::OnClickToggleGameTotal() { SetToggle(ToggleGameTotal, !ToggleGameTotal.expanded); }
void Ctr_OptStatisticsUi::OnClickToggleLevel() { SetToggle(ToggleLevel, !ToggleLevel.expanded); }
void Ctr_OptStatisticsUi::OnClickToggleDaily() { SetToggle(ToggleDaily, !ToggleDaily.expanded); }
void Ctr_OptStatisticsUi::OnClickToggleWinning() { SetToggle(ToggleWinning, !ToggleWinning.expanded); }
void Ctr_OptStatisticsUi::OnClickToggleBattle() { SetToggle(ToggleBattle, !ToggleBattle.expanded); }
void Ctr_OptStatisticsUi::OnClickToggleTier() { SetToggle(ToggleTier, !ToggleTier.expanded); }

void Ctr_OptStatisticsUi::BtnClick_ClearStatisticsData() {
    CommonUi* ui = CommonUi::Instance();
    if (!ui) return;
    // Nothing is cleared here: the clearing is handed to the popup as a callback, and without a
    // CommonUi the tap does nothing.
    ui->ShowMsgAlertPopup("KEY_STATISTICS_RESET_MSG", CommonUi::MsgButtonType::OK_No,
                          [this] { ClearLocalStatisticsData(); }, {}, {}, "KEY_CODE_BUTTON_YES", "KEY_CODE_BUTTON_NO");
}

void Ctr_OptStatisticsUi::ClearLocalStatisticsData() {
    AppDataMgr& data = AppDataMgr::Instance();
    data.Data_User.Statistics = AppDefine::StatisticsData();
    data.SaveUserData_Local();
    // Only the numbers are redrawn. InitView is not run, so folded groups stay folded and the
    // scroll position is kept.
    RefreshUi();
}
