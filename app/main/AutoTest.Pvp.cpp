// The PvP steps and the goal "pvp": a new player whose configuration opens
// PvP at the first tier, alone on a lumo-server (scripts/xvfb-smoke starts
// one and gives the game a copy of its assets with that configuration). From
// an empty data folder: consent, the tutorial, whose result announces PvP
// open; its Go opens the lobby, PvP pressed once the season clock runs, the matching overlay for
// the queue's waits, the AI's start notice, the deal played by taps beside
// the opponent board replaying the AI against the clock, the battle-over
// banner and the battle result screen, where the AI declines the rematch;
// the result closed back to the game menu.

#include "app/main/AutoTest.Pvp.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/main/AutoTest.h"
#include "battle/PvpInfo.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.h"
#include "app/ui/Ctr_ModeOpenUI.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/Ctr_BattleOverPopup.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_BattleUI.h"
#include "ui/battle/Ctr_PvpStartNotice.h"

namespace Lumo::pvptest {

namespace {

using GameState = InGameMgr::GameState;
using Clock = std::chrono::steady_clock;

// A missing label reads as an empty string, so callers can build notes and failure texts without
// null checks. An absent label and a blank one therefore look the same to them.
std::string TextOf(const platform::Text* text) { return text ? text->text() : std::string(); }

// The cast gives null both when no lobby popup exists and when the popup is of another type; the
// PvP step fails on either.
Ctr_BattleUI* Lobby(InGameMgr& game) { return dynamic_cast<Ctr_BattleUI*>(game.UI_BattlePopup); }

// Takes the first label in list order that is on screen, skipping null entries. Null means none is
// showing.
const platform::Text* ShownText(const std::vector<platform::Text*>& texts) {
    for (const platform::Text* text : texts)
        if (text && AutoTest::Shows(&text->gameObject())) return text;
    return nullptr;
}

// The clock as the HUD shows it ("59.40"); -1 when it shows nothing.
float ClockShown(InGameMgr& game) {
    auto* hud = dynamic_cast<Ctr_GameMainUi*>(game.Ui_MainMenu);
    const platform::Text* clock = hud ? ShownText(hud->Txt_Time) : nullptr;
    // -1 keeps "no clock to read" apart from a real 0.00. PlayTheBattle relies on this to skip
    // such frames.
    if (!clock || clock->text().empty()) return -1;
    // Parsing stops at the first character that is not part of a number, so "59.40" gives 59.4.
    // Text that does not start with a number gives 0, not -1.
    return std::strtof(clock->text().c_str(), nullptr);
}

// The result a banner pictures, from its sprite's name; empty when it shows no picture.
std::string ResultPictured(const Ctr_BattleOverPopup& banner) {
    const auto& sprite = banner.img ? banner.img->sprite() : nullptr;
    // Empty means "not yet": SeeTheResult polls again on it. An unknown sprite instead returns a
    // text that is none of the three results, so that step fails and reports the sprite's name.
    if (!sprite) return {};
    if (sprite->name == BattleOverSprites::kPvpWin) return "WIN";
    if (sprite->name == BattleOverSprites::kPvpLose) return "LOSE";
    if (sprite->name == BattleOverSprites::kPvpDraw) return "DRAW";
    return "the picture " + sprite->name;
}

}  // namespace

// CloseTheResult and the rematch steps use this pointer without a check, so they belong after
// SeeTheResult, whose second step fails on null.
Ctr_BattleResultUi* ResultScreenOf(InGameMgr& game) {
    return game.UI_BattleResult ? game.UI_BattleResult->GetComponent<Ctr_BattleResultUi>() : nullptr;
}

// Nothing is played during this call; it only appends steps to the script. A step's function is
// called again while it returns false, and the script moves on when it returns true.
void NewPlayerToTheLobby(AutoTest::Script& script) {
    autotest::AgreeOnConsent(script);
    autotest::WaitForGameScene(script);
    autotest::PlayTutorial(script);
    script.Then("see PvP announced open on the tutorial's result and tap Go", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        // Tested before the notice, because the lobby being up is what ends the step. A tap on Go
        // below only returns false and leaves the proof to a later pass.
        if (game->UI_BattlePopup && AutoTest::Shows(&game->UI_BattlePopup->ScreenObject())) return true;
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game->UI_GameResult);
        const Ctr_ModeOpenUI* notice = result ? result->Ctr_ModeOpen : nullptr;
        if (!notice || !AutoTest::Shows(notice->Obj_BattleOpen)) {
            // Restarting while the notice is hidden makes the look count from the moment it
            // appears, not from the start of the step.
            t.RestartLook();
            return false;
        }
        if (!AutoTest::Shows(notice->Obj_TxtBattlePvp)) return t.Fail("the battle notice does not announce PvP");
        const platform::GameObject* go = AutoTest::ShownButton(notice->Obj_BattleOpen->transform(), "Go");
        if (!go) return t.Fail("the battle notice shows no Go button");
        if (t.Looked()) {
            t.Note("PvP is announced open; tapping Go");
            t.TapWidget(*go);
            // Without the restart Looked() would stay true and Go would be tapped again on the
            // next pass. With it, a second tap comes only if the lobby is still not up after
            // another full look.
            t.RestartLook();
        }
        return false;
    });
}

// The seasonCountdown field doubles as the mark that PvP was pressed. The record must come in with
// it empty, or the second step passes at once without pressing anything.
void OpenLobbyAndPressPvp(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle, AutoTest::StepFn ready) {
    script.Then("open the battle lobby with the HUD's battle button", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !game->UI_BattlePopup) return false;
        if (AutoTest::Shows(&game->UI_BattlePopup->ScreenObject())) return true;
        // Outside play, or while cards are still moving, the step waits instead of looking for the
        // button, so a HUD without the button counts as a failure only in a settled game.
        if (game->NowGameState() != GameState::PLAYING || !autotest::BoardIsAtRest(*game)) return false;
        const platform::GameObject* button =
            AutoTest::ShownButton(game->Ui_MainMenu->ScreenObject().transform(), "Battle");
        if (!button) return t.Fail("the HUD shows no battle button");
        if (t.Looked()) {
            t.TapWidget(*button);
            t.RestartLook();
        }
        return false;
    });
    script.Then("see the season clock run in the lobby and press PvP", [battle, ready](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_BattleUI* lobby = Lobby(*game);
        if (!lobby) return t.Fail("the lobby is not the battle lobby");
        // The lobby stays open under the matching overlay until the match starts.
        if (!battle->seasonCountdown.empty()) return true;
        // This stands after the countdown test on purpose: once PvP is pressed the lobby may close
        // as the match starts, and that must not be reported as a failure.
        if (!AutoTest::Shows(&lobby->gameObject())) return t.Fail("the lobby closed before PvP was pressed");
        if (AutoTest::Shows(lobby->Obj_PvpLockImg))
            return t.Fail("the lobby shows PvP locked (\"" + TextOf(lobby->txtPvpLock) +
                          "\"); is the test configuration loaded?");
        // Until the first weekly board answer the entries are dimmed and the
        // season lines read "loading".
        if (!lobby->cavgrpPvp || lobby->cavgrpPvp->alpha < 1) {
            t.RestartLook();
            return false;
        }
        const std::string reset = TextOf(lobby->Txt_SeasonReset);
        // A colon tells a running countdown from the placeholder: "loading" has none, so the step
        // waits, while a line holding something like 12:30 goes on.
        if (reset.find(':') == std::string::npos) return false;
        // The callback is asked on each pass until the press, not just once, so it should keep
        // answering true after its first yes. A later no would restart the look and delay the
        // press; the duel's callback remembers its yes for this reason.
        if (ready && !ready(t)) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked(30)) return false;
        // Stored before the tap, and never empty here because it holds a colon. The next pass sees
        // it and ends the step, so the PvP entry is tapped exactly once.
        battle->seasonCountdown = reset;
        t.Note("the lobby reads \"" + TextOf(lobby->Txt_SeasonTime) + "\" / \"" + reset + "\", PvP \"" +
               TextOf(lobby->txtPvpStatus) + "\"; pressing PvP");
        t.TapWidget(lobby->cavgrpPvp->gameObject());
        return false;
    });
}

void WaitForTheMatch(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle, bool versusAi) {
    // Held through a shared pointer because the first step writes the time and the second reads
    // it, both after this function has returned.
    auto since = std::make_shared<Clock::time_point>();
    script.Then("see the matching overlay", [since](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* overlay = dynamic_cast<Ctr_BattleLoadingUI*>(game->UI_BattleLoading);
        if (!overlay) return t.Fail("no matching overlay");
        if (!AutoTest::Shows(&overlay->gameObject())) {
            // With the overlay hidden, a visible start notice means the overlay was skipped or
            // already gone, so waiting longer could not succeed.
            if (AutoTest::Shows(&game->uiPvpStartNotice->ScreenObject()))
                return t.Fail("the start notice came without the matching overlay");
            return false;
        }
        if (!AutoTest::Shows(overlay->Obj_Pvp)) return t.Fail("the matching overlay is not the PvP one");
        *since = Clock::now();
        return true;
    });
    script.Then("wait under the matching overlay", [battle, since, versusAi](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (AutoTest::Shows(&game->UI_BattleLoading->ScreenObject())) return false;
        battle->overlayFrames = t.StepFrames();
        // Measured in real seconds, since slow frames would distort a frame count. The limit below
        // leaves half a second under the queue's 2 + 2 = 4 s, because the count starts only when
        // the overlay is first noticed: 3.6 s passes, 3.4 s fails.
        battle->overlaySeconds = std::chrono::duration<double>(Clock::now() - *since).count();
        t.Note("the matching overlay was up " + std::to_string(battle->overlaySeconds) + " s");
        // Nobody else queued: the queue's two waits (2 s, 2 s) run out before the AI comes.
        if (versusAi && battle->overlaySeconds < 3.5)
            return t.Fail("the overlay went after " + std::to_string(battle->overlaySeconds) +
                          " s, before the queue's waits ran out");
        return true;
    });
    script.Then("see the start notice with both names", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* notice = dynamic_cast<Ctr_PvpStartNotice*>(game->uiPvpStartNotice);
        if (!notice) return t.Fail("no PvP start notice");
        if (!AutoTest::Shows(&notice->gameObject())) {
            // Play under way with no notice seen means the notice can no longer be checked, so the
            // step fails here rather than running out its time.
            if (game->NowGameState() == GameState::PLAYING) return t.Fail("the game started without the start notice");
            return false;
        }
        battle->myName = TextOf(notice->txtMyName);
        battle->otherName = TextOf(notice->txtOtherName);
        // Both names must be there as soon as the notice shows; a blank one fails at once. The
        // duel's rematch step later compares its opponent with otherName.
        if (battle->myName.empty() || battle->otherName.empty())
            return t.Fail("the start notice shows \"" + battle->myName + "\" against \"" + battle->otherName + "\"");
        t.Note("the start notice: \"" + battle->myName + "\" against \"" + battle->otherName + "\"");
        return true;
    });
}

// One step with two phases, switched by the record's playing flag: first the dealt boards are
// checked and the path solved, then each pass samples the boards and clock and may tap. The flag,
// path and counters are not reset here, so another battle needs a fresh record.
void PlayTheBattle(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle, int tapFrames) {
    script.Then(
        "play the deal by taps beside the opponent board until play ends",
        [battle, tapFrames](AutoTest& t) {
            InGameMgr* game = AutoTest::Game();
            const GameState state = game->NowGameState();
            if (!battle->playing) {
                if (state != GameState::PLAYING || !autotest::BoardIsAtRest(*game)) return false;
                auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu);
                if (!hud || !AutoTest::Shows(hud->Obj_Pvp_GameBoard)) return t.Fail("the HUD shows no opponent panel");
                GameBoard* opponent = game->pvpGameBoard;
                if (!opponent || !AutoTest::Shows(&opponent->gameObject()) || opponent->GetRemainPlayCardCount() == 0)
                    return t.Fail("the opponent board shows no cards");
                // Both the board and the stock must hold cards, since an empty board would later
                // count as cleared.
                if (game->listPlayCards.empty() || game->listStockCards.empty())
                    return t.Fail("the player's board is not dealt");
                battle->clockFirst = ClockShown(*game);
                // An unreadable clock is -1 and so fails here too. With the default floor of 45, a
                // reading of 58.2 passes, while 44.9 and 60.5 fail.
                if (battle->clockFirst < battle->clockFloor || battle->clockFirst > 60)
                    return t.Fail("the clock reads " + std::to_string(battle->clockFirst) + " at the start");
                std::string error;
                // Solved once, from the board at rest. The later taps follow this fixed list by
                // index, so nothing else may move cards during the battle.
                if (!autotest::ClearingPath(*game, battle->path, error)) return t.Fail(error);
                // Kept so that a rematch can be shown to run in a different room. It stays empty
                // when there is no match info.
                battle->room = game->pvpInfo ? game->pvpInfo->muid : std::string();
                battle->opponentCardsFirst = opponent->GetRemainPlayCardCount();
                battle->opponentWasteFirst = static_cast<int>(opponent->info.wasteCards.size());
                // Set only after the checks above have passed. The next pass skips this block, and
                // the first tap comes no sooner than tapFrames after this one.
                battle->playing = true;
                battle->lastTap = t.StepFrames();
                t.Note("the game is on: " + std::to_string(game->listPlayCards.size()) + " cards on my board, " +
                       std::to_string(battle->opponentCardsFirst) + " on the opponent's, the clock at " +
                       std::to_string(battle->clockFirst) + "; the deal clears in " +
                       std::to_string(battle->path.size()) + " moves");
                return false;
            }
            // Play can end before a single pass was sampled. The opponent's last counts are then
            // still -1, but playFrames is 0, so the test for a board that never moved does not
            // apply.
            if (state != GameState::PLAYING) {
                // Looks only at the cards on the board; stock cards may remain. False means play
                // ended some other way, such as the clock running out.
                battle->cleared = game->listPlayCards.empty();
                t.Note("play ended after " + std::to_string(battle->playFrames) + " frames and " +
                       std::to_string(battle->next) + " taps; my board " +
                       (battle->cleared ? std::string("cleared") : std::to_string(game->listPlayCards.size()) + " cards left") +
                       "; the opponent board from " + std::to_string(battle->opponentCardsFirst) + " to " +
                       std::to_string(battle->opponentCardsLast) + " cards, its waste from " +
                       std::to_string(battle->opponentWasteFirst) + " to " + std::to_string(battle->opponentWasteLast) +
                       "; the clock from " + std::to_string(battle->clockFirst) + " to " +
                       std::to_string(battle->clockLast) + (battle->alarmSeen ? ", the alarm sounded" : ""));
                // The opponent board replays the other side: over a game of some
                // length, it must have moved.
                if (battle->playFrames > 15 * 60 && battle->opponentWasteLast == battle->opponentWasteFirst &&
                    battle->opponentCardsLast == battle->opponentCardsFirst)
                    return t.Fail("the opponent board never moved in " + std::to_string(battle->playFrames) + " frames");
                return true;
            }
            // Counts only sampled frames of play, not the wait for the deal. The never-moved test
            // above needs more than 15 * 60 = 900 of them, so a short game is not blamed on the
            // opponent.
            ++battle->playFrames;
            GameBoard* opponent = game->pvpGameBoard;
            battle->opponentCardsLast = opponent->GetRemainPlayCardCount();
            battle->opponentWasteLast = static_cast<int>(opponent->info.wasteCards.size());
            const float clock = ClockShown(*game);
            // A frame without a readable clock is skipped and leaves clockLast alone, so the next
            // reading is still compared with the last real one.
            if (clock >= 0) {
                // The clock must never rise between readings, with one hundredth allowed, the
                // smallest step it displays. After 41.20, a reading of 41.20 or 40.90 passes and
                // 41.25 fails.
                if (battle->clockLast >= 0 && clock > battle->clockLast + 0.01f)
                    return t.Fail("the clock went up from " + std::to_string(battle->clockLast) + " to " +
                                  std::to_string(clock));
                battle->clockLast = clock;
            }
            // The alarm state is a set of bits, so the TIME bit is masked out rather than compared
            // whole. Only an alarm that comes too early fails, with half a second of slack; one
            // that never comes is just left out of the closing note.
            if (static_cast<int>(game->pvpAlramState) & static_cast<int>(InGameMgr::AlarmState::TIME)) {
                if (clock > InGameMgr::kPvpAlarmSeconds + 0.5f)
                    return t.Fail("the alarm sounds with " + std::to_string(clock) + " s left");
                battle->alarmSeen = true;
            }
            if (battle->next >= battle->path.size()) return false;  // the clear is being booked
            // Both conditions must hold. At 12 frames, a tap on frame 100 allows the next from
            // frame 112, or later if the cards are still moving.
            if (t.StepFrames() - battle->lastTap < tapFrames || !autotest::BoardIsAtRest(*game)) return false;
            // Asked before the index advances, while next still equals the number of moves tapped.
            // The remaining path presumes those moves took effect, so any complaint ends the step.
            if (const std::string missed = autotest::MissedTap(*game, battle->path, battle->next); !missed.empty())
                return t.Fail(missed);
            // The index advances before the null check, so the failure text counts moves from one:
            // a missing card at index 4 is reported as move 5.
            const CardCtr* target = autotest::CardForMove(*game, battle->path[battle->next++]);
            if (!target) return t.Fail("move " + std::to_string(battle->next) + " of the path has no card on the board");
            battle->lastTap = t.StepFrames();
            t.TapCard(*target);
            return false;
        },
        // The clock ends play after 60 s; slow frames stretch that in frames.
        4 * AutoTest::kStepFrames);
}

// The first step stores the banner's result and the second judges the screen against it, so their
// order matters. No battle need have been played on this record: the flight goal passes a fresh
// one, and its names and room are then blank in the note.
void SeeTheResult(AutoTest::Script& script, std::shared_ptr<BattleSeen> battle) {
    script.Then("see the battle-over banner", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        for (IBattleOverPopup* popup : {game->UI_BattleOverWin, game->UI_BattleOverLose}) {
            auto* banner = dynamic_cast<Ctr_BattleOverPopup*>(popup);
            if (!banner || !AutoTest::Shows(&banner->gameObject())) continue;
            battle->result = ResultPictured(*banner);
            if (battle->result.empty()) return false;  // the picture is on its way
            if (battle->result != "WIN" && battle->result != "LOSE" && battle->result != "DRAW")
                return t.Fail("the banner shows " + battle->result);
            // Win must come on the win banner, and the other two on the lose banner. A DRAW on the
            // win banner therefore fails, since one side of the comparison is false and the other
            // true.
            if ((battle->result == "WIN") != (popup == game->UI_BattleOverWin))
                return t.Fail("the " + battle->result + " picture is on the wrong banner");
            t.Note("the battle-over banner pictures " + battle->result);
            return true;
        }
        // Reached only when neither banner is showing. A result screen already up then means the
        // banner was skipped or missed.
        Ctr_BattleResultUi* result = ResultScreenOf(*game);
        if (result && AutoTest::Shows(&result->gameObject())) return t.Fail("the result screen came without a banner");
        return false;
    });
    script.Then("see the battle result screen", [battle](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_BattleResultUi* result = ResultScreenOf(*game);
        if (!result) return t.Fail("no battle result screen");
        if (!AutoTest::Shows(&result->gameObject())) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        const bool win = battle->result == "WIN";
        // Exactly one heading may show: the win one for WIN, the lose one for LOSE and also for
        // DRAW.
        if (AutoTest::Shows(result->Obj_Win) != win || AutoTest::Shows(result->Obj_Lose) == win)
            return t.Fail("the result screen's heading disagrees with the banner's " + battle->result);
        // The sum is zero only when both lists are empty, so leftovers on the board or in the
        // stock fail alike, even after a game lost on time.
        if (game->listPlayCards.size() + game->listStockCards.size() != 0)
            return t.Fail("cards are left on the board under the result screen");
        t.Note("the result screen: \"" + TextOf(result->txtBattleMode) + "\", points \"" +
               TextOf(result->txtBattlePoint) + "\" (" + TextOf(result->txtChangePoint) + "), \"" +
               TextOf(result->txtResult1) + "\" / \"" + TextOf(result->txtResult2) + "\" / \"" +
               TextOf(result->txtResult3) + "\", \"" + TextOf(result->txtEarnPoint) + "\"");
        // The smoke script reads this line, so its wording is a format to keep in step with that
        // script.
        t.Note("PvP result " + battle->result + " as \"" + battle->myName + "\" against \"" + battle->otherName +
               "\" in room \"" + battle->room + "\"");
        return true;
    });
}

void CloseTheResult(AutoTest::Script& script) {
    script.Then("close the result screen back to the game menu", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_BattleResultUi* result = ResultScreenOf(*game);
        // Once the screen is hidden, the step still waits for the game menu; the gap between the
        // two is not a failure.
        if (!AutoTest::Shows(&result->gameObject())) {
            if (!AutoTest::Shows(game->Obj_PanGamesPopupUi)) return false;
            t.Note("the game menu is up");
            return true;
        }
        const platform::GameObject* close = AutoTest::ShownButton(result->gameObject().transform(), "Close");
        if (!close) return t.Fail("the result screen shows no close button");
        if (t.Looked()) {
            t.TapWidget(*close);
            // Gives the tap time to take effect. If the screen is still up after another look, the
            // button is tapped again.
            t.RestartLook();
        }
        return false;
    });
}

}  // namespace Lumo::pvptest

LUMO_AUTOTEST_GOAL(pvp, "a new player with PvP open, alone on the server: the lobby, the matching overlay, the AI's game by taps beside the opponent board, the banner and the battle result") {
    using namespace Lumo;
    // Shared by the steps below, which run after this body has returned; their captured pointers
    // keep the record alive. The calls must stay in this order, as each reads what earlier ones
    // recorded.
    auto battle = std::make_shared<pvptest::BattleSeen>();
    pvptest::NewPlayerToTheLobby(script);
    pvptest::OpenLobbyAndPressPvp(script, battle);
    pvptest::WaitForTheMatch(script, battle, true);
    pvptest::PlayTheBattle(script, battle, 12);
    pvptest::SeeTheResult(script, battle);
    script.Then("see the AI decline the rematch", [](AutoTest& t) {
        Ctr_BattleResultUi* result = pvptest::ResultScreenOf(*AutoTest::Game());
        // Both conditions are needed: the greyed button must be up and the live one gone, so a
        // moment with neither showing does not pass.
        if (AutoTest::Shows(result->Btn_RematchDisable) && !AutoTest::Shows(result->Btn_Rematch)) {
            t.Note("the rematch button greyed after " + std::to_string(t.StepFrames()) + " frames");
            return true;
        }
        // The limit is 300 frames, which is 5 s at 60 frames a second; slower frames make the real
        // wait longer.
        if (t.StepFrames() > 5 * 60) return t.Fail("the rematch is still offered against the AI after 5 s");
        return false;
    });
    pvptest::CloseTheResult(script);
}
