// lumo-tool options OUT_DIR: the options panel, the statistics, the language
// screen, how to play, scoring and best scores rendered offscreen in both
// orientations (options_, statistics_, languages_, howtoplay_, scoring_,
// bestscores_ with _portrait and _landscape), on a fresh data folder so no
// player's data is touched.

#include <filesystem>
#include <functional>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/core/DateTime.h"
#include "platform/scene/GameObject.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/options/Ctr_OptGameScoreUi.h"
#include "ui/options/Ctr_OptHowToPlayUi.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptScoringUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/Ctr_OptionUi.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played});

    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    window.RunFrames(40);  // the loading cover fades, the menu settles
    screens.gameMenu->gameObject().SetActive(false);

    // Some games behind the numbers.
    auto& stats = data.Data_User.Statistics;
    stats.Cnt_TotalWon.SetNumber(12);
    stats.Cnt_TotalLost.SetNumber(5);
    stats.Sec_ShortestWinningTime.SetNumber(74);
    stats.Sec_TotalWinningTime.SetNumber(12 * 151);
    stats.Cnt_TotalCardsLeft.SetNumber(41);
    stats.Cnt_MostCardsLeft.SetNumber(9);
    stats.HighScore.SetNumber(18420);
    stats.TotalScore.SetNumber(12 * 9650);
    stats.Cnt_Pvp_TotalPlay.SetNumber(8);
    stats.Cnt_Pvp_TotalWon.SetNumber(5);
    // The clears behind the best scores.
    const int bests[] = {18420, 15310, 12875, 9960, 7420, 5105};
    for (int i = 0; i < 6; ++i) data.AddGameRecord(bests[i], platform::DateTime(2024, 3, 2 + 3 * i, 18, 5, 0));

    screens.options.option->gameObject().SetActive(true);
    window.RunFrames(30);
    bool ok = window.SavePng(ShotFile(outDir, "options", suffix));

    screens.options.option->OnClickStatistics();
    window.RunFrames(30);
    ok = window.SavePng(ShotFile(outDir, "statistics", suffix)) && ok;
    screens.options.statistics->gameObject().SetActive(false);

    screens.options.language->gameObject().transform().SetAsLastSibling();
    screens.options.language->gameObject().SetActive(true);
    window.RunFrames(30);
    ok = window.SavePng(ShotFile(outDir, "languages", suffix)) && ok;
    screens.options.language->gameObject().SetActive(false);

    // The rule pages at their reading size, and the best scores kept here.
    auto shootOver = [&](platform::GameObject& screen, const char* name) {
        screen.transform().SetAsLastSibling();
        screen.SetActive(true);
        window.RunFrames(30);
        const bool saved = window.SavePng(ShotFile(outDir, name, suffix));
        screen.SetActive(false);
        return saved;
    };
    ok = shootOver(screens.options.howToPlay->gameObject(), "howtoplay") && ok;
    ok = shootOver(screens.options.scoring->gameObject(), "scoring") && ok;
    ok = shootOver(screens.options.scores->gameObject(), "bestscores") && ok;
    screens.options.option->gameObject().SetActive(false);
    return ok;
}

}  // namespace

int RunOptionShot(Args args) {
    return ShootBothOrientations(args, "options", Shoot,
                                 "options, statistics, language, how-to-play, scoring and best-score screens in portrait and landscape");
}

}  // namespace lumo_tool
