// The goals "pvpask" and "pvpaccept": two new players on one lumo-server
// meet in PvP (scripts/xvfb-smoke runs both at once, each in a data folder
// and a display of its own). Each goes from the tutorial's PvP notice to the
// lobby and presses PvP, meets the other under the matching overlay, plays
// the deal by taps ("pvpask" taps quicker, so it usually wins), sees the
// banner and the result screen and writes its result line; then "pvpask"
// asks for a rematch, "pvpaccept" accepts the request it is shown, and both
// see the next battle start in a new room with the same opponent. The smoke
// checks that the two result lines agree.
//
// The two must press PvP within the queue's wait of each other: each marks
// its arrival in the folder LUMO_AUTOTEST_MEET (given by the smoke) and goes
// on once the other has marked its own; they meet again once the rematch is
// in play, so that neither quits while the other is still starting.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/main/AutoTest.Pvp.h"
#include "app/data/AppDataMgr.h"
#include "app/define/GamePlayingData.h"
#include "app/ui/CommonUi.h"
#include "battle/PvpInfo.h"
#include "platform/scene/GameObject.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_PvpStartNotice.h"
#include "platform/ui/Text.h"

namespace {

using Lumo::AutoTest;
using Lumo::pvptest::BattleSeen;
using GameState = InGameMgr::GameState;

// Marks this player's arrival at `place` and answers whether the other has
// arrived too; true at once when no meeting folder is given.
bool MetAt(const std::string& place, bool& marked) {
    const char* folder = std::getenv("LUMO_AUTOTEST_MEET");
    if (!folder || !*folder) return true;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(folder) / place;
    std::error_code error;
    if (!marked) {
        fs::create_directories(dir, error);
        std::ofstream(dir / std::to_string(::getpid())) << "here\n";
        marked = true;
    }
    int arrived = 0;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        (void)entry;
        ++arrived;
    }
    return arrived >= 2;
}

void MeetTheOther(AutoTest::Script& script, const std::string& place) {
    auto marked = std::make_shared<bool>(false);
    script.Then("meet the other player (" + place + ")", [place, marked](AutoTest& t) {
        if (!MetAt(place, *marked)) return false;
        t.Note("the other player is here too (" + place + ")");
        return true;
    });
}

// A new player to a game against the other player, up to its start notice.
void MeetInAGame(AutoTest::Script& script, const std::shared_ptr<BattleSeen>& battle) {
    using namespace Lumo;
    pvptest::NewPlayerToTheLobby(script);
    auto marked = std::make_shared<bool>(false), met = std::make_shared<bool>(false);
    pvptest::OpenLobbyAndPressPvp(script, battle, [marked, met](AutoTest& t) {
        if (*met) return true;
        if (!MetAt("lobby", *marked)) return false;
        *met = true;
        t.Note("the other player is in the lobby too");
        return true;
    });
    pvptest::WaitForTheMatch(script, battle, false);
    script.Then("see the other player, not the AI, as the opponent", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game->pvpInfo) return false;
        if (game->pvpInfo->isVersusAI) return t.Fail("the match fell back to the AI; the other player was not met");
        return true;
    });
}

void PlayOneBattle(AutoTest::Script& script, const std::shared_ptr<BattleSeen>& battle, int tapFrames) {
    MeetInAGame(script, battle);
    Lumo::pvptest::PlayTheBattle(script, battle, tapFrames);
    Lumo::pvptest::SeeTheResult(script, battle);
}

// Once the game is in play and the board at rest, marks this player's arrival at `place`
// (a file named by the process id, which the smoke reads to kill it or to time the outage).
void MarkInPlay(AutoTest::Script& script, const std::string& place) {
    auto marked = std::make_shared<bool>(false);
    script.Then("mark the game in play (" + place + ")", [place, marked](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (game->NowGameState() != GameState::PLAYING || !Lumo::autotest::BoardIsAtRest(*game)) return false;
        MetAt(place, *marked);
        t.Note("in play; marked (" + place + ")");
        return true;
    });
}

const platform::Text* MiddleToast() {
    CommonUi* common = CommonUi::Instance();
    if (!common || !AutoTest::Shows(common->Pan_MiddleToastPopup)) return nullptr;
    return common->lbl_MiddleToastMsg;
}

// The next battle from the rematch: its start notice with the same opponent,
// then its game in play in a room of its own.
void SeeTheRematchStart(AutoTest::Script& script, const std::shared_ptr<BattleSeen>& battle) {
    script.Then("see the rematch's start notice with the same opponent", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* notice = dynamic_cast<Ctr_PvpStartNotice*>(game->uiPvpStartNotice);
        if (!AutoTest::Shows(&notice->gameObject())) return false;
        const std::string other = notice->txtOtherName ? notice->txtOtherName->text() : std::string();
        if (other != battle->otherName)
            return t.Fail("the rematch is against \"" + other + "\", not \"" + battle->otherName + "\"");
        return true;
    });
    script.Then("see the rematch in play in a new room", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (game->NowGameState() != GameState::PLAYING || !Lumo::autotest::BoardIsAtRest(*game)) return false;
        const std::string room = game->pvpInfo ? game->pvpInfo->muid : std::string();
        if (room.empty() || room == battle->room)
            return t.Fail("the rematch plays in room \"" + room + "\" after room \"" + battle->room + "\"");
        if (game->pvpInfo->isVersusAI) return t.Fail("the rematch is against the AI");
        t.Note("the rematch is on in room \"" + room + "\"");
        return true;
    });
    MeetTheOther(script, "rematch");
}

}  // namespace

LUMO_AUTOTEST_GOAL(pvpask, "one of two new players on one server: PvP against the other player, the result, then a rematch asked for and started in a new room") {
    using namespace Lumo;
    auto battle = std::make_shared<BattleSeen>();
    PlayOneBattle(script, battle, 12);
    script.Then("ask for a rematch on the result screen", [](AutoTest& t) {
        Ctr_BattleResultUi* result = pvptest::ResultScreenOf(*AutoTest::Game());
        if (AutoTest::Shows(result->Btn_RematchWait)) {
            t.Note("the rematch is asked for; waiting for the answer");
            return true;
        }
        if (AutoTest::Shows(result->Btn_RematchRequested)) {
            // The other asked first: accepting starts the same rematch.
            t.Note("the other player asked first; accepting");
            t.TapWidget(*result->Btn_RematchRequested);
            return true;
        }
        if (!AutoTest::Shows(result->Btn_Rematch)) {
            if (AutoTest::Shows(result->Btn_RematchDisable)) return t.Fail("the rematch is closed");
            return false;
        }
        if (t.Looked()) {
            t.TapWidget(*result->Btn_Rematch);
            t.RestartLook();
        }
        return false;
    });
    SeeTheRematchStart(script, battle);
}

LUMO_AUTOTEST_GOAL(pvpaccept, "one of two new players on one server: PvP against the other player, the result, then the other's rematch request accepted and started in a new room") {
    using namespace Lumo;
    auto battle = std::make_shared<BattleSeen>();
    PlayOneBattle(script, battle, 24);
    script.Then("accept the other player's rematch request", [](AutoTest& t) {
        Ctr_BattleResultUi* result = pvptest::ResultScreenOf(*AutoTest::Game());
        if (!AutoTest::Shows(result->Btn_RematchRequested)) {
            if (AutoTest::Shows(result->Btn_RematchDisable)) return t.Fail("the rematch closed before a request came");
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        t.Note("the other player asks for a rematch; accepting");
        t.TapWidget(*result->Btn_RematchRequested);
        return true;
    });
    SeeTheRematchStart(script, battle);
}

// The goals of the smoke's fault chains. "pvpleft" and "pvpkilled" meet; the smoke kills
// "pvpkilled" (kill -9) once it is in play, and starts it again as "pvpfled". "pvpoutage1" and
// "pvpoutage2" meet; the smoke kills their server once both are in play and starts it again on
// its port 7 s later.

LUMO_AUTOTEST_GOAL(pvpleft, "one of two new players on one server: the other's device dies mid-game; told the opponent left, the player wins and is offered no rematch") {
    using namespace Lumo;
    auto battle = std::make_shared<BattleSeen>();
    MeetInAGame(script, battle);
    MarkInPlay(script, "stayer");
    script.Then("play on, untapped, until told the opponent left", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (battle->room.empty() && game->pvpInfo) battle->room = game->pvpInfo->muid;
        if (const platform::Text* toast = MiddleToast()) {
            t.Note("told: \"" + toast->text() + "\" with the clock at " +
                   std::to_string(game->pvpInfo ? AppDataMgr::Instance().Data_Playing->pvpRemainSec : -1.0f));
            if (toast->text() != "Your opponent left the game.") return t.Fail("the toast is not the opponent's leaving");
            return true;
        }
        if (game->NowGameState() != GameState::PLAYING) return t.Fail("play ended without the opponent's leaving told");
        return false;
    }, 3 * AutoTest::kStepFrames);
    pvptest::SeeTheResult(script, battle);
    script.Then("see no rematch offered with the player who left", [](AutoTest& t) {
        Ctr_BattleResultUi* result = pvptest::ResultScreenOf(*AutoTest::Game());
        if (AutoTest::Shows(result->Btn_Rematch) || AutoTest::Shows(result->Btn_RematchRequested))
            return t.Fail("a rematch is offered with the player who left");
        if (!AutoTest::Shows(result->Btn_RematchDisable)) return false;
        if (!t.Looked()) return false;
        t.Note("the rematch is greyed: the opponent left");
        return true;
    });
}

LUMO_AUTOTEST_GOAL(pvpkilled, "one of two new players on one server, killed by the smoke once its game is in play") {
    auto battle = std::make_shared<BattleSeen>();
    MeetInAGame(script, battle);
    MarkInPlay(script, "victim");
    script.Then("wait in play to be killed", [](AutoTest& t) {
        if (AutoTest::Game()->NowGameState() == GameState::PLAYING) return false;
        return t.Fail("play ended before the kill");
    }, 4 * AutoTest::kStepFrames);
}

LUMO_AUTOTEST_GOAL(pvpfled, "the player killed mid-game starts again: its game ends as a flight, with the lose banner and the flight's result") {
    using namespace Lumo;
    auto battle = std::make_shared<BattleSeen>();
    autotest::WaitForGameScene(script);
    pvptest::SeeTheResult(script, battle);
    script.Then("see the flight on the result screen", [battle](AutoTest& t) {
        Ctr_BattleResultUi* result = pvptest::ResultScreenOf(*AutoTest::Game());
        if (battle->result != "LOSE") return t.Fail("the flight's banner pictures " + battle->result);
        const std::string mine = result->txtResult2 ? result->txtResult2->text() : std::string();
        if (mine != "My Score : -") return t.Fail("the result reads \"" + mine + "\", not a flight's");
        t.Note("PvP flight at the start: \"" + mine + "\"");
        return true;
    });
}

namespace {

void RideOutTheOutage(AutoTest::Script& script) {
    auto offline = std::make_shared<int>(-1);
    script.Then("ride out the server's outage in play", [offline](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (game->NowGameState() != GameState::PLAYING) return t.Fail("play ended during the server's outage");
        auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu);
        const bool marked = hud && AutoTest::Shows(hud->Obj_Pvp_Disconnected);
        if (*offline < 0) {
            if (marked) {
                *offline = t.StepFrames();
                t.Note("the HUD marks the connection lost");
            }
            return false;
        }
        if (marked) return false;
        t.Note("back online after " + std::to_string(t.StepFrames() - *offline) + " frames; the game goes on, the clock at " +
               std::to_string(AppDataMgr::Instance().Data_Playing->pvpRemainSec));
        return true;
    }, 2 * AutoTest::kStepFrames);
}

void PlayThroughAnOutage(AutoTest::Script& script, int tapFrames) {
    auto battle = std::make_shared<BattleSeen>();
    battle->clockFloor = 5;  // the outage came first
    MeetInAGame(script, battle);
    MarkInPlay(script, "play");
    RideOutTheOutage(script);
    Lumo::pvptest::PlayTheBattle(script, battle, tapFrames);
    Lumo::pvptest::SeeTheResult(script, battle);
}

}  // namespace

LUMO_AUTOTEST_GOAL(pvpoutage1, "one of two new players on one server restarted mid-game: the game goes on to a result") {
    PlayThroughAnOutage(script, 12);
}

LUMO_AUTOTEST_GOAL(pvpoutage2, "the other of two new players on one server restarted mid-game: the game goes on to a result") {
    PlayThroughAnOutage(script, 24);
}
