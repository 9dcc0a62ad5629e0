// The goal "debugpanel": a tester in developer mode (the setting
// "developer_mode", from the configuration the game reads), from an empty
// data folder, past the tutorial into level 1, opens the developer panel with
// F12 and taps its "게임클리어" button; the deal on the board ends cleared and
// the result screen comes up. Then F12 hides the panel again.

#include <string>

#include "app/main/AutoTest.h"
#include "platform/debug/DebugPanel.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameResultUi.h"

namespace {

using Lumo::AutoTest;
using platform::debug::DebugPanel;

constexpr const char* kClearButton = "게임클리어";

platform::Vector2 Centre(const platform::Rect& rect) { return {rect.x + rect.width / 2, rect.y + rect.height / 2}; }

}  // namespace

LUMO_AUTOTEST_GOAL(debugpanel, "developer mode: past the tutorial, F12 opens the developer panel, its game clear clears level 1") {
    using namespace Lumo;
    autotest::NewPlayerToLevelOne(script);

    script.Then("open the developer panel with F12", [](AutoTest& t) {
        DebugPanel* panel = DebugPanel::Current();
        if (!panel) return t.Fail("no developer panel: the setting developer_mode is off");
        if (!t.Looked()) return false;
        if (panel->shown() && panel->ItemRect(kClearButton)) {
            t.Note("the developer panel is up with its " + std::to_string(panel->options()->Categories().size()) +
                   " categories");
            return true;
        }
        if (!panel->shown()) {
            t.PressKey(DebugPanel::kToggleKey);
            t.RestartLook();
        }
        return false;
    });

    script.Then(std::string("tap ") + kClearButton, [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        DebugPanel* panel = DebugPanel::Current();
        if (!game || !panel) return t.Fail("the game or the panel is gone");
        if (game->NowGameState() == InGameMgr::GameState::CLEAR) {
            if (!game->listPlayCards.empty()) return t.Fail("the deal cleared with cards still on the board");
            t.Note("the deal is cleared");
            return true;
        }
        if (!t.Looked()) return false;
        const auto button = panel->ItemRect(kClearButton);
        if (!button) return t.Fail("the panel shows no game-clear button");
        t.Tap(Centre(*button));
        t.RestartLook();
        return false;
    });

    script.Then("see the result screen", [](AutoTest&) {
        InGameMgr* game = AutoTest::Game();
        if (!game) return false;
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game->UI_GameResult);
        return result && AutoTest::Shows(&result->gameObject());
    });

    script.Then("hide the developer panel with F12", [](AutoTest& t) {
        DebugPanel* panel = DebugPanel::Current();
        if (!panel) return t.Fail("the panel is gone");
        if (!panel->shown()) return t.Pass("the developer panel cleared the deal and hid again");
        if (!t.Looked()) return false;
        t.PressKey(DebugPanel::kToggleKey);
        t.RestartLook();
        return false;
    });
}
