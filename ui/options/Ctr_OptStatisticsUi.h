#pragma once
// The statistics screen: the device copy of the player's statistics in six
// collapsible groups (all games, level challenge, daily challenge, winning
// deal, battle, tier) and their reset. Every showing expands every group and
// reads the numbers again. The reset replaces the device copy only; crowns,
// trophies, tier and stars are not statistics and stay.

#include <string>

#include "platform/scene/Component.h"

namespace AppDefine {
struct StatisticsData;
}

namespace platform {
class GameObject;
class ScrollRect;
class Text;
}  // namespace platform

class Ctr_OptStatisticsUi : public platform::Component {
public:
    // One collapsible group: its section and the up and down buttons.
    struct Group {
        platform::GameObject* section = nullptr;
        platform::GameObject* btnUp = nullptr;
        platform::GameObject* btnDown = nullptr;
        bool expanded = true;
    };

    bool isStart = false;
    Group ToggleGameTotal, ToggleLevel, ToggleDaily, ToggleWinning, ToggleBattle, ToggleTier;

    // Scene-wired.
    platform::ScrollRect* Scroll_Statistics = nullptr;
    platform::Text* Txt_GameWon = nullptr;
    platform::Text* Txt_GameLost = nullptr;
    platform::Text* Txt_ShortestWinningTime = nullptr;
    platform::Text* Txt_AvgWinningTime = nullptr;
    platform::Text* Txt_MostCardsLeft = nullptr;
    platform::Text* Txt_AvgCardsLeft = nullptr;
    platform::Text* Txt_WinsWithoutUndo = nullptr;
    platform::Text* Txt_HighScore = nullptr;
    platform::Text* Txt_AvgScore = nullptr;
    platform::Text* Txt_HighestCardRun = nullptr;
    platform::Text* Txt_HighestOrderedCardRun = nullptr;
    platform::Text* Txt_LevelStreakNow = nullptr;
    platform::Text* Txt_LevelStreakLong = nullptr;
    platform::Text* Txt_Crowns = nullptr;
    platform::Text* Txt_Trophies = nullptr;
    platform::Text* Txt_DailyStreakNow = nullptr;
    platform::Text* Txt_DailyStreakLong = nullptr;
    platform::Text* Txt_WinningStreakNow = nullptr;
    platform::Text* Txt_WinningStreakLong = nullptr;
    platform::Text* Txt_PvpTotalPlay = nullptr;
    platform::Text* Txt_PvpWinRate = nullptr;
    platform::Text* Txt_SurvivalTotalPlay = nullptr;
    platform::Text* Txt_SurvivalAvgRank = nullptr;
    platform::Text* Txt_Tier = nullptr;
    platform::Text* Txt_TotalStar = nullptr;

    void InitView();
    void RefreshUi();
    void SetStatisticsInfo(const AppDefine::StatisticsData& data);
    // "mm:ss" up to an hour (3600 s is "60:00"), then "hh:mm:ss", and
    // "23:59:59+" beyond a day.
    static std::string SecToTimeText(int seconds);
    // PvP wins per game in percent, "0.00" without wins.
    static std::string PvpWinRateText(int games, int wins);

    void SetToggle(Group& group, bool expanded);
    void OnClickToggleGameTotal();
    void OnClickToggleLevel();
    void OnClickToggleDaily();
    void OnClickToggleWinning();
    void OnClickToggleBattle();
    void OnClickToggleTier();
    void BtnClick_ClearStatisticsData();
    void ClearLocalStatisticsData();

protected:
    void OnEnable() override;
};
