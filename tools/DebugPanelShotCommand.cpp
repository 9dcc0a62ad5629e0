// lumo-tool debugpanel OUT_DIR: the developer panel over a winning deal in
// play, rendered offscreen in both orientations (debugpanel_portrait.png,
// debugpanel_landscape.png), on a fresh data folder.

#include <functional>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/debug/DebugPanel.h"
#include "platform/scene/Engine.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/debug/DebugOptions.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    // Declared first, so it is destroyed last: each early return below also closes the window and
    // drops the scene builders.
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    platform::Engine& engine = window.engine();
    MarkSeen({Keys::Tutorial_Played, Keys::PREREGISTRATION});

    if (!LoadGameData(window)) return false;

    // No screens pointer is passed, so the classic screens are built but not handed back; the deal
    // is driven through InGameMgr alone.
    if (!OpenClassicGameScene(window)) return false;
    auto game = [] { return InGameMgr::Instance(); };
    game()->NewWinningDeal(1);
    // Waits until the deal is in play, giving up after RunUntil's frame limit; the 60 frames after
    // it let the table settle before the panel covers it.
    if (!RunUntil(window, [&] { return game()->NowGameState() == InGameMgr::GameState::PLAYING; })) return false;
    window.RunFrames(60);

    platform::debug::DebugPanel* panel = DebugOptions::InstallPanel(engine, &window.renderer(), true);
    if (!panel) return false;
    panel->options()->Set("경험치", 12);
    panel->Show(true);
    window.RunFrames(3);
    // Without the Korean font the && stops before SavePng, so no picture is written and this
    // orientation fails.
    return panel->koreanFontLoaded() && window.SavePng(ShotFile(outDir, "debugpanel", suffix));
}

}  // namespace

int RunDebugPanelShot(Args args) {
    return ShootBothOrientations(args, "debugpanel", Shoot, "the developer panel in portrait and landscape");
}

}  // namespace lumo_tool
