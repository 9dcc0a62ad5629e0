// lumo-tool challenges OUT_DIR: the level-challenge and daily-challenge
// screens rendered offscreen in both orientations (level_, daily_calendar_, daily_ranking_, daily_collection_,
// daily_result_ and daily_trophy_ with _portrait and _landscape), on a fresh data folder so no player's data is touched.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/scene/GameObject.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/IRankingUi.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/Ctr_DailyResultUi.h"
#include "ui/challenge/Ctr_GetTrophyUi.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"
#include "app/define/DailyChallengeData.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

// One orientation: boots the game scene with the screens and writes the shots.
bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played, Keys::MODE_WINNING_OPENED, Keys::MODE_DAILY_OPENED, Keys::PREREGISTRATION});

    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    window.RunFrames(40);  // the loading cover fades, the menu settles

    // A chapter page with some levels cleared.
    data.Data_User.LastClearLevel.SetNumber(27);
    screens.gameMenu->gameObject().SetActive(false);
    screens.levelChallenge->gameObject().SetActive(true);
    window.RunFrames(60);
    bool ok = window.SavePng(ShotFile(outDir, "level", suffix));
    screens.levelChallenge->gameObject().SetActive(false);

    // The calendar with a few days of this month cleared.
    const platform::DateTime today = platform::DateTime::Today();
    for (int day : {1, 2, 4, 5}) {
        if (day >= today.Day()) break;
        AppDefine::DailyChallengeData record;
        record.Challenge_Date = platform::DateTime(today.Year(), today.Month(), day);
        record.IsClearOnTargetDay = day != 4;
        data.Data_User.Data_DailyChallenge.push_back(record);
    }
    screens.dailyChallenge->gameObject().SetActive(true);
    window.RunFrames(60);
    ok = window.SavePng(ShotFile(outDir, "daily_calendar", suffix)) && ok;

    // The calendar's leaderboard panel on the boards kept on the device
    // (offline: no request), with the player's own clear among them.
    const std::string me = AppServices::Get().Vexa_UserID();
    auto& board = data.Data_Ranking.Daily.Score;
    board.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, me, "<b>Me</b>", 3, 7350));
    board.ReSorting(AppDataMgr::SortingDirection::DESC, data.Data_User.UserID, me);
    if (screens.dailyChallenge->UI_RankingDaily) {
        screens.dailyChallenge->UI_RankingDaily->ScreenObject().SetActive(true);
        window.RunFrames(40);
        ok = window.SavePng(ShotFile(outDir, "daily_ranking", suffix)) && ok;
        screens.dailyChallenge->UI_RankingDaily->ScreenObject().SetActive(false);
    }
    screens.dailyChallenge->gameObject().SetActive(false);

    // The collection of this year.
    screens.dailyCollection->gameObject().SetActive(true);
    window.RunFrames(40);
    ok = window.SavePng(ShotFile(outDir, "daily_collection", suffix)) && ok;
    screens.dailyCollection->gameObject().SetActive(false);

    // The daily result of today's clear, the crown over the calendar.
    AppDefine::DailyChallengeData cleared;
    cleared.Challenge_Date = today;
    cleared.IsClearOnTargetDay = true;
    data.Data_User.Data_DailyChallenge.push_back(cleared);
    data.Data_Playing->NowDailyChallengeDate = today;
    screens.dailyResult->gameObject().SetActive(true);
    window.RunFrames(30);
    ok = window.SavePng(ShotFile(outDir, "daily_result", suffix)) && ok;
    screens.dailyResult->gameObject().SetActive(false);

    // The trophy popup.
    screens.getTrophy->SetSilver();
    window.RunFrames(10);
    ok = window.SavePng(ShotFile(outDir, "daily_trophy", suffix)) && ok;
    screens.getTrophy->gameObject().SetActive(false);
    return ok;
}

}  // namespace

int RunChallengeShot(Args args) {
    return ShootBothOrientations(args, "challenges", Shoot,
                                 "level and daily challenge screens in portrait and landscape");
}

}  // namespace lumo_tool
