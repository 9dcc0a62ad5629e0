/*
 * Plays the game as a person would: a goal queues steps into a script, and a late-update hook runs
 * the current step once per frame until it returns true, a verdict is given or its frame budget
 * runs out. Steps read the live scene, inject taps at screen points and wait for the visible
 * result, keeping what they must remember between frames in shared pointers. Message boxes and the
 * tier-up panel are dismissed ahead of the step. The shared steps must be queued in playing order,
 * as they build on the screen left by earlier ones. The first verdict fixes the exit code and
 * requests the quit.
 */
#include "app/main/AutoTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/main/GameScenes.h"
#include "app/title/Ctr_TermUi.h"
#include "app/ui/CommonUi.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "platform/input/Camera.h"
#include "platform/ui/LocalizedText.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/window/Window.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/options/Ctr_OptionUi.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

namespace Lumo {

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using GameState = InGameMgr::GameState;

// Created on first use, so goals registered from other source files during static initialisation
// find a constructed map, whatever the order. std::less<> lets find() take a string_view without
// building a string, and the sorted keys put the goal list in alphabetical order.
std::map<std::string, AutoTest::Goal, std::less<>>& Registry() {
    static std::map<std::string, AutoTest::Goal, std::less<>> goals;
    return goals;
}

// The agree-to-all button of whichever layout the panel shows.
const platform::GameObject* AgreeToAll(const Ctr_TermUi& terms) {
    for (const platform::GameObject* button : {terms.Obj_BtnAllAgreeUnCheck, terms.Obj_BtnAllAgreeUnCheck_KOR})
        if (button && button->activeInHierarchy()) return button;
    return nullptr;
}

Ctr_GameResultUi* ResultScreen(InGameMgr& game) { return dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult); }

// The result screen once its presentation has ended and its buttons act.
Ctr_GameResultUi* SettledResultScreen(InGameMgr& game) {
    Ctr_GameResultUi* result = ResultScreen(game);
    // An active screen is not enough: until the post phase reaches its end the caller gets null
    // and keeps waiting, rather than tapping a button too early.
    if (!result || !result->gameObject().activeInHierarchy() || result->postPhase != Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE) return nullptr;
    return result;
}

// The first shown member of a HUD list (one per orientation).
template <typename T>
const T* ShownOf(const std::vector<T*>& list) {
    for (const T* item : list)
        if (item && item->gameObject().activeInHierarchy()) return item;
    return nullptr;
}

Ctr_GameMainUi* Hud(InGameMgr& game) { return dynamic_cast<Ctr_GameMainUi*>(game.Ui_MainMenu); }

// The board as it stands, in the exact solver's form: the shown slots with the
// cards still on them, and the stock led by the waste's top card.
std::optional<Logic::DealBoard> LiveBoard(const InGameMgr& game, std::string& error) {
    // Works in two passes: first the slots are copied with the cards lying on them, then covers
    // and touch are worked out, which needs the presence of the other slots to be known. On
    // failure the reason goes into error and the result is empty.
    const auto& playing = AppDataMgr::Instance().Data_Playing;
    if (!playing) {
        error = "no game in play";
        return std::nullopt;
    }
    const auto rankOf = [](const AppDefine::CardData& card) {
        return card.type == AppDefine::CardType::Wild ? Logic::DealBoard::WILD : card.number;
    };
    std::unordered_map<int32_t, const CardCtr*> onSlot;
    for (const CardCtr* card : game.listPlayCards)
        if (card->data) onSlot[card->data->currentSlotID] = card;
    // A slot's covers is a 64-bit mask with one bit per slot position, so the number of slots has
    // to be bounded before any shift is made.
    if (playing->slots.size() > Logic::DealBoard::MAX_SLOTS) {
        error = "too many slots";
        return std::nullopt;
    }
    Logic::DealBoard board;
    std::unordered_map<int32_t, int> index;
    for (const auto& slot : playing->slots) {
        // Emptied slots are kept in the list as well, so that positions in board.slots match those
        // in playing->slots, which the second pass relies on. The map turns a slot id into that
        // position.
        index[slot.slotID] = static_cast<int>(board.slots.size());
        Logic::DealBoard::Slot out;
        out.id = slot.slotID;
        if (const auto it = onSlot.find(slot.slotID); it != onSlot.end()) {
            out.present = true;
            out.faceUp = it->second->data->isFront;
            out.card = {it->second->data->id, rankOf(*it->second->data)};
        }
        board.slots.push_back(out);
    }
    for (size_t i = 0; i < playing->slots.size(); ++i) {
        // A cover counts only while its card is still there. Say a slot lists upper slots 9 and
        // 10, at positions 2 and 3, and the card on 10 has been taken: covers becomes 1 << 2 = 4,
        // so touch is false. Once the card on 9 is gone too, covers is 0 and a face-up card can be
        // touched.
        for (int32_t upper : playing->slots[i].upperSlots)
            if (const auto it = index.find(upper); it != index.end() && board.slots[it->second].present)
                board.slots[i].covers |= uint64_t{1} << it->second;
        board.slots[i].touch = board.slots[i].present && board.slots[i].faceUp && board.slots[i].covers == 0;
    }
    // The front of the waste list is its top card. The solver's stock must start with it, so a
    // board without one cannot be described.
    if (game.listWasteCards.empty() || !game.listWasteCards.front()->data) {
        error = "the waste is empty";
        return std::nullopt;
    }
    board.stock.push_back({game.listWasteCards.front()->data->id, rankOf(*game.listWasteCards.front()->data)});
    for (const CardCtr* card : game.listStockCards)
        if (card->data) board.stock.push_back({card->data->id, rankOf(*card->data)});
    return board;
}

bool BoardAtRest(const InGameMgr& game) {
    // Steps wait for this because a tap is aimed at the position a card has in the current frame.
    // An empty pile counts as resting, since none_of is true for an empty range.
    const auto resting = [](const std::vector<CardCtr*>& pile) {
        return std::none_of(pile.begin(), pile.end(), [](const CardCtr* card) { return card->IsTweening(); });
    };
    return resting(game.listPlayCards) && resting(game.listStockCards) && resting(game.listWasteCards);
}

}  // namespace

// ---- the script and the goals ----

AutoTest::Script& AutoTest::Script::Then(std::string what, StepFn step, int maxFrames) {
    steps_.push_back({std::move(what), std::move(step), maxFrames});
    return *this;
}

bool AutoTest::RegisterGoal(const char* name, const char* summary, BuildFn build) {
    // emplace leaves an existing entry alone, so a second goal under a name already taken is
    // dropped and false is returned.
    return Registry().emplace(name, Goal{name, summary, build}).second;
}

const AutoTest::Goal* AutoTest::FindGoal(std::string_view name) {
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

std::vector<const AutoTest::Goal*> AutoTest::Goals() {
    std::vector<const Goal*> goals;
    for (const auto& [name, goal] : Registry()) goals.push_back(&goal);
    return goals;
}

std::string AutoTest::GoalList() {
    std::string list;
    for (const Goal* goal : Goals()) {
        std::string name = goal->name;
        // Pads short names so that the summaries line up: "themes" has 6 characters and gets 8
        // spaces. Names of 14 characters or more are left whole.
        if (name.size() < 14) name.resize(14, ' ');
        list += "    " + name + " " + goal->summary + "\n";
    }
    return list;
}

// ---- the run ----

AutoTest::AutoTest(platform::Engine& engine, TapFn tap, QuitFn quit, std::string goal, int stepFrames)
    : engine_(engine), tap_(std::move(tap)), quit_(std::move(quit)), goalName_(std::move(goal)), stepFrames_(stepFrames) {}

// The tap and key callbacks hold a reference to the window, so the window has to outlive this
// object.
AutoTest::AutoTest(platform::Window& window, std::string goal)
    : AutoTest(
          window.engine(), [&window](platform::Vector2 screen) { window.InjectTap(screen); },
          [] { platform::Window::RequestQuit(); }, std::move(goal)) {
    key_ = [&window](platform::KeyCode key) { window.InjectKeyPress(key); };
}

bool AutoTest::Install() {
    // An unknown name ends the run at once with code 2, which sets a mistyped goal apart from a
    // failed run (code 1), and prints the goals that exist.
    const Goal* goal = FindGoal(goalName_);
    if (!goal) {
        Finish(2, "no goal named \"" + goalName_ + "\"; the goals are:\n" + GoalList());
        return false;
    }
    goal->build(script_);
    // The hook captures this, so the object must stay alive and in place as long as the engine
    // runs frames. The script is built first, because an empty one would count as reached on the
    // first frame.
    engine_.AddFrameHook(platform::FrameStage::LateUpdate, [this] { OnFrame(); });
    return true;
}

void AutoTest::OnFrame() {
    // The hook stays in place after the verdict, and frames may still come before the program
    // quits; they must not run further steps.
    if (done_) return;
    ++frame_;
    if (step_ >= script_.steps_.size()) {
        Pass("reached the goal \"" + goalName_ + "\"");
        return;
    }
    PassPanels();
    // A reference into steps_, so no step may add to the script while it runs: a growing vector
    // would leave it dangling.
    const Script::Step& step = script_.steps_[step_];
    ++stepFrame_;
    if (step.run(*this)) {
        if (done_) return;
        ++step_;
        // Counted per step; carried over, the old frames would eat into the next step's budget.
        stepFrame_ = 0;
        lookFrom_ = 0;
        if (step_ >= script_.steps_.size()) Pass("reached the goal \"" + goalName_ + "\"");
        return;
    }
    // A run made with a shorter step budget shortens every step alike.
    const long budget = static_cast<long>(step.maxFrames) * stepFrames_ / kStepFrames;
    // With stepFrames_ at 100, a step given 3 * kStepFrames gets a budget of 300 frames, and one
    // given kStepFrames gets 100. done_ is tested because a step that has just passed or failed
    // the run also returns false.
    if (!done_ && stepFrame_ >= budget)
        Fail("gave up on \"" + SceneName() + "\" at the step \"" + step.what + "\" after " +
             std::to_string(stepFrame_) + " frames");
}

// Panels a player passes with one tap, whatever the step waits for: the
// tier-up panel, and (unless the step takes them itself) message boxes,
// answered "no"/"later" where they ask, else closed or acknowledged.
void AutoTest::PassPanels() {
    InGameMgr* game = Game();
    const platform::GameObject* tierUp =
        game && game->UI_TierUp ? &game->UI_TierUp->ScreenObject() : nullptr;
    const platform::GameObject* message = passMessages ? MessageBoxAnswer() : nullptr;
    if (!Shows(tierUp) && !message) {
        panelFrames_ = 0;
        return;
    }
    // Something must have been up for kLookFrames frames in a row before it is tapped. The count
    // starts over after the tap, so a panel that is still closing gets as long again before a
    // second one.
    if (++panelFrames_ < kLookFrames) return;
    panelFrames_ = 0;
    if (message) {
        Note("answering the message box with \"" + message->name() + "\"");
        TapWidget(*message);
        return;
    }
    // A tap anywhere on the shade closes it: near a corner, off the panel.
    auto* rect = tierUp->GetComponent<platform::RectTransform>();
    if (!rect) return;
    platform::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    Note("closing the tier-up panel");
    // The point lies 5% of the way from one corner to the opposite one: corners at (0, 0) and
    // (1000, 2000) give (50, 100).
    Tap({corners[0].x + (corners[2].x - corners[0].x) * 0.05f, corners[0].y + (corners[2].y - corners[0].y) * 0.05f});
}

void AutoTest::Tap(platform::Vector2 screen) {
    if (tap_) tap_(screen);
}

void AutoTest::TapWidget(const platform::GameObject& widget) { Tap(ScreenCentre(widget)); }

void AutoTest::TapCard(const CardCtr& card) { Tap(CardOnScreen(card)); }

void AutoTest::PressKey(platform::KeyCode key) {
    if (key_) key_(key);
}

// Returning false lets a step end the run with "return t.Pass(...)" without OnFrame() moving on to
// another step. Fail() works the same way.
bool AutoTest::Pass(std::string message) {
    Finish(0, std::move(message));
    return false;
}

bool AutoTest::Fail(std::string message) {
    Finish(1, std::move(message));
    return false;
}

void AutoTest::Note(const std::string& line) const {
    // Flushed line by line, so progress shows at once even when stdout is a pipe, and earlier
    // lines survive if the program ends abruptly.
    std::printf("lumo --autotest: frame %d: %s\n", frame_, line.c_str());
    std::fflush(stdout);
}

void AutoTest::Finish(int code, std::string message) {
    // The first verdict stands: a later Pass() or Fail() changes neither exit code nor message and
    // does not ask to quit again.
    if (done_) return;
    done_ = true;
    exitCode_ = code;
    message_ = std::move(message);
    std::fprintf(code == 0 ? stdout : stderr, "lumo --autotest %s: %s after %d frames: %s\n", goalName_.c_str(),
                 code == 0 ? "passed" : "FAILED", frame_, message_.c_str());
    std::fflush(code == 0 ? stdout : stderr);
    if (quit_) quit_();
}

// ---- what a person sees ----

const platform::GameObject* AutoTest::MessageBoxAnswer() {
    const CommonUi* common = CommonUi::Instance();
    if (!common || !Shows(common->Pan_MsgPopup)) return nullptr;
    for (const platform::GameObject* row :
         {common->Pan_OkBtn, common->Pan_OkNoBtn, common->Pan_OkCloseBtn, common->Pan_OkNoCloseBtn}) {
        // Takes the first row on screen and, within it, the first shown button in the order no,
        // close, OK. A box offering OK and No is therefore declined, and one with OK alone is
        // acknowledged.
        if (!Shows(row)) continue;
        for (const char* name : {"BtnNo", "BtnClose", "BtnOk"})
            if (const platform::Transform* button = row->transform().Find(name); button && Shows(&button->gameObject()))
                return &button->gameObject();
    }
    return nullptr;
}

std::string AutoTest::SceneName() const { return engine_.scenes().ActiveScene().name(); }

bool AutoTest::Shows(const platform::GameObject* object) { return object && object->activeInHierarchy(); }

InGameMgr* AutoTest::Game() { return InGameMgr::Instance(); }

platform::Vector2 AutoTest::ScreenCentre(const platform::GameObject& widget) {
    auto* rect = widget.GetComponent<platform::RectTransform>();
    if (!rect) return {0, 0};
    // Under an overlay canvas a rectangle's world corners are screen points.
    platform::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

platform::Vector2 AutoTest::CardOnScreen(const CardCtr& card) {
    // Cards are placed in the world rather than on an overlay canvas, so the main camera has to
    // project them. There must be a main camera whenever a card is tapped.
    const platform::Vector3 screen = platform::Camera::main()->WorldToScreenPoint(card.transform().position());
    return {screen.x, screen.y};
}

const platform::GameObject* AutoTest::ShownButton(const platform::Transform& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        const platform::Transform& child = root.GetChild(i);
        if (!child.gameObject().activeInHierarchy()) continue;
        // The name may belong to a holder whose direct child is the button, so both are tried. If
        // neither carries a shown Button, the search goes on below the same child.
        if (child.gameObject().name() == name) {
            if (child.gameObject().GetComponent<platform::Button>()) return &child.gameObject();
            for (int j = 0; j < child.childCount(); ++j)
                if (child.GetChild(j).gameObject().activeInHierarchy() &&
                    child.GetChild(j).gameObject().GetComponent<platform::Button>())
                    return &child.GetChild(j).gameObject();
        }
        if (const platform::GameObject* found = ShownButton(child, name)) return found;
    }
    return nullptr;
}

std::string AutoTest::HudLevelText() {
    InGameMgr* game = Game();
    Ctr_GameMainUi* hud = game ? Hud(*game) : nullptr;
    const platform::LocalizedText* level = hud ? ShownOf(hud->List_LZP_Level) : nullptr;
    return level ? level->Resolve() : std::string();
}

std::string AutoTest::HudScoreText() {
    InGameMgr* game = Game();
    Ctr_GameMainUi* hud = game ? Hud(*game) : nullptr;
    const platform::Text* score = hud ? ShownOf(hud->List_Txt_Score) : nullptr;
    return score ? score->text() : std::string();
}

int AutoTest::PlayingLevel() {
    if (!AppDataMgr::isExist()) return 0;
    const auto& playing = AppDataMgr::Instance().Data_Playing;
    return playing ? playing->NowLevel : 0;
}

// ---- the shared steps ----

namespace autotest {

void AgreeOnConsent(AutoTest::Script& script) {
    // Keeps the panel from being tapped twice: the step stays current after the tap until the game
    // scene has loaded, and the panel can still be on screen in between.
    auto tapped = std::make_shared<bool>(false);
    script.Then("agree on the consent panel", [tapped](AutoTest& t) {
        if (t.SceneName() == GameScenes::kGameScene) {
            // Checked only if the panel was seen in this run, in which case both stored values
            // must be 1. When the game scene comes up without the panel, the step takes consent as
            // given earlier and passes.
            if (t.consentShown() && (platform::Preferences::GetInt(Key::AgreeTerm) != 1 ||
                                     platform::Preferences::GetInt(Key::AgreePrivacy) != 1))
                return t.Fail("the game scene loaded without both consents stored");
            t.Note(t.consentShown() ? "agreed on the consent panel" : "consent was already given");
            return true;
        }
        const Ctr_TermUi* terms = platform::FindObjectOfType<Ctr_TermUi>();
        if (!terms || !t.Shows(&terms->gameObject())) {
            t.RestartLook();
            return false;
        }
        // Recorded here because the panel's own scene is gone by the time the game-scene branch
        // above asks for it.
        t.MarkConsentShown();
        if (*tapped || !t.Looked()) return false;
        const platform::GameObject* button = AgreeToAll(*terms);
        if (!button) return t.Fail("the consent panel shows no agree-to-all button");
        *tapped = true;
        t.TapWidget(*button);
        return false;
    });
}

bool ClearingPath(const InGameMgr& game, std::vector<Logic::ExactSolver::Move>& path, std::string& error) {
    // path is written only on success. On false, error tells whether the board could not be read
    // or has no clearing path.
    const auto board = LiveBoard(game, error);
    if (!board) return false;
    Logic::ExactSolver solver;
    auto result = solver.Solve(*board);
    if (result.verdict != Logic::ExactSolver::Verdict::CLEARABLE) {
        error = "the board on the screen has no clearing path";
        return false;
    }
    path = std::move(result.path);
    return true;
}

bool BoardIsAtRest(const InGameMgr& game) { return BoardAtRest(game); }

const CardCtr* CardForMove(const InGameMgr& game, const Logic::ExactSolver::Move& move) {
    // A draw takes the front of the stock whatever its id; other moves are found by card id among
    // the cards still on the board. Null means that the path no longer fits the board.
    if (move.draw) return game.listStockCards.empty() ? nullptr : game.listStockCards.front();
    const CardCtr* target = nullptr;
    for (const CardCtr* card : game.listPlayCards)
        if (card->data && card->data->id == move.cardId) target = card;
    return target;
}

std::string MissedTap(const InGameMgr& game, const std::vector<Logic::ExactSolver::Move>& path, size_t next) {
    // next counts the moves already tapped. With next = 3 the last one is path[2], and its card
    // must now top the waste; with 0 there is nothing to check. An empty string means no miss.
    // Draws are tested too, so a draw move has to carry the id of the drawn card.
    if (next == 0) return {};
    const auto& last = path[next - 1];
    const CardCtr* top = game.listWasteCards.empty() ? nullptr : game.listWasteCards.front();
    if (top && top->data && top->data->id == last.cardId) return {};
    return "the tap on card " + std::to_string(last.cardId) + " (move " + std::to_string(next) +
           ") did not put it on the waste";
}

void WaitForGameScene(AutoTest::Script& script) {
    script.Then("wait for the game scene", [](AutoTest& t) {
        if (t.SceneName() != GameScenes::kGameScene) return false;
        InGameMgr* game = AutoTest::Game();
        return game && game->SceneLoadSettled();
    });
}

void PlayTutorial(AutoTest::Script& script) {
    // Starting at minus kTapFrames makes the first tap due at once, because the required gap has
    // already passed at frame 0.
    auto lastTap = std::make_shared<int>(-AutoTest::kTapFrames);
    auto taps = std::make_shared<int>(0);
    script.Then(
        "play the tutorial by tapping the card it points at",
        [lastTap, taps](AutoTest& t) {
            InGameMgr* game = AutoTest::Game();
            if (!game) return false;
            // Tested first, because the state check further down would keep the step waiting
            // whenever the game is no longer in PLAYING.
            if (ResultScreen(*game) && t.Shows(&ResultScreen(*game)->gameObject())) {
                if (*taps == 0) return t.Fail("the result screen came up before the tutorial was played");
                t.Note("played the tutorial in " + std::to_string(*taps) + " taps");
                return true;
            }
            if (game->NowGameMode != AppDefine::GameMode::Tutorial) {
                // Another mode is tolerated while the game is still being set up, but once it is
                // being played the tutorial is no longer coming.
                if (game->NowGameState() == GameState::PLAYING)
                    return t.Fail("a new player's first game is not the tutorial");
                return false;
            }
            if (game->NowGameState() != GameState::PLAYING) return false;
            if (t.StepFrames() - *lastTap < AutoTest::kTapFrames) return false;
            const CardCtr* pointed = nullptr;
            for (const auto* pile : {&game->listPlayCards, &game->listStockCards})
                for (const CardCtr* card : *pile)
                    if (AutoTest::Shows(card->Obj_Hint)) pointed = card;
            if (!pointed) return false;
            *lastTap = t.StepFrames();
            ++*taps;
            t.TapCard(*pointed);
            return false;
        },
        3 * AutoTest::kStepFrames);
}

void TapResultButton(AutoTest::Script& script, std::string what,
                     std::function<const platform::GameObject*(InGameMgr&)> button) {
    // The widget is looked up through a function at tap time, since the script is built before the
    // result screen is there to search.
    script.Then("tap " + what + " on the result screen", [what, button = std::move(button)](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !SettledResultScreen(*game)) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        const platform::GameObject* widget = button(*game);
        if (!AutoTest::Shows(widget)) return t.Fail("the result screen shows no " + what);
        t.Note("tapping " + what + " on the result screen");
        t.TapWidget(*widget);
        return true;
    });
}

void NewPlayerToLevelOne(AutoTest::Script& script) {
    // The calls follow the game: consent leads to the game scene, the scene to the tutorial, the
    // tutorial to the result screen. This needs a player without progress, because PlayTutorial()
    // fails when the first game played is in another mode.
    AgreeOnConsent(script);
    WaitForGameScene(script);
    PlayTutorial(script);
    TapResultButton(script, "the tutorial's next button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        if (!result || !result->Obj_TutorialBtns || result->Obj_TutorialBtns->transform().childCount() == 0)
            return nullptr;
        return &result->Obj_TutorialBtns->transform().GetChild(0).gameObject();
    });
    WaitForLevel(script, 1);
}

void WaitForLevel(AutoTest::Script& script, int level) {
    script.Then("wait for level " + std::to_string(level), [level](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        // The tests up to the result screen only wait; those after it fail the run. Once the board
        // is at rest with no result screen over it, the level in play is taken as final.
        if (!game || game->NowGameState() != GameState::PLAYING || !BoardAtRest(*game)) return false;
        if (ResultScreen(*game) && AutoTest::Shows(&ResultScreen(*game)->gameObject())) return false;
        if (AutoTest::Shows(game->Obj_PanGamesPopupUi))
            return t.Fail("the game menu is open over level " + std::to_string(AutoTest::PlayingLevel()));
        if (AutoTest::PlayingLevel() != level || game->NowGameMode != AppDefine::GameMode::LevelChallenge)
            return t.Fail("the game in play is level " + std::to_string(AutoTest::PlayingLevel()) + ", not " +
                          std::to_string(level));
        const std::string shown = AutoTest::HudLevelText();
        // The label is localised text, so just the digits are looked for: for level 12, any
        // wording that contains "12" will do.
        if (shown.find(std::to_string(level)) == std::string::npos)
            return t.Fail("the HUD reads \"" + shown + "\" for level " + std::to_string(level));
        t.Note("level " + std::to_string(level) + " is in play; the HUD reads \"" + shown + "\"");
        return true;
    });
}

void PlayPath(AutoTest::Script& script, float share) {
    struct State {
        std::vector<Logic::ExactSolver::Move> path;
        size_t next = 0, stop = 0;
        int lastTap = 0;
        bool planned = false;
    };
    auto state = std::make_shared<State>();
    script.Then(
        share >= 1 ? "finish the deal on the exact solver's path" : "play part of the deal on the exact solver's path",
        [state, share](AutoTest& t) {
            InGameMgr* game = AutoTest::Game();
            if (!game) return false;
            if (!state->planned) {
                if (game->NowGameState() != GameState::PLAYING || !BoardAtRest(*game) || !t.Looked()) return false;
                std::string error;
                const auto board = LiveBoard(*game, error);
                if (!board) return t.Fail("cannot read the board: " + error);
                Logic::ExactSolver solver;
                const auto result = solver.Solve(*board);
                if (result.verdict != Logic::ExactSolver::Verdict::CLEARABLE)
                    return t.Fail("the board on the screen has no clearing path");
                state->path = result.path;
                // Rounds up, so a positive share of a non-empty path plays at least one move: half
                // of 25 moves is ceil(12.5) = 13.
                state->stop = share >= 1 ? state->path.size()
                                         : static_cast<size_t>(std::ceil(share * static_cast<float>(state->path.size())));
                state->planned = true;
                state->lastTap = t.StepFrames();
                t.Note("the board clears in " + std::to_string(state->path.size()) + " moves; playing " +
                       std::to_string(state->stop));
                return false;
            }
            if (t.StepFrames() - state->lastTap < AutoTest::kTapFrames) return false;
            // The card just tapped must be on the waste, as a player sees it land.
            if (const std::string missed = MissedTap(*game, state->path, state->next); !missed.empty())
                return t.Fail(missed);
            // The last tap has been confirmed on the waste by now. After part of a deal the step
            // also waits for the board to settle, so that the next step starts from cards at rest.
            if (state->next == state->stop) return share < 1 ? BoardAtRest(*game) : true;
            // After the increment, next is the number of this move counted from 1. The message
            // below prints it, and on the next turn MissedTap() uses it to check this very tap.
            const CardCtr* target = CardForMove(*game, state->path[state->next++]);
            if (!target)
                return t.Fail("move " + std::to_string(state->next) + " of the path has no card on the board");
            state->lastTap = t.StepFrames();
            t.TapCard(*target);
            return false;
        },
        3 * AutoTest::kStepFrames);
}

}  // namespace autotest

namespace {

const CardCtr* PlayableCard(const InGameMgr& game) {
    // The loop runs to the end, so the last card that is face up, uncovered and fits the waste is
    // returned. The casts are there because the game's two queries are called on non-const
    // objects.
    const CardCtr* found = nullptr;
    for (const CardCtr* card : game.listPlayCards)
        if (card->data && card->data->isFront && const_cast<InGameMgr&>(game).IsMatchWithWaste(const_cast<CardCtr*>(card)) &&
            !const_cast<InGameMgr&>(game).IsBlockedByOtherCards(const_cast<CardCtr*>(card)))
            found = card;
    return found;
}

// A face-up card on the board that does not fit the waste.
const CardCtr* UnplayableCard(const InGameMgr& game) {
    // The waste is not consulted here. It is called after PlayableCard() has found nothing, and
    // then an uncovered face-up card is one that does not fit.
    for (const CardCtr* card : game.listPlayCards)
        if (card->data && card->data->isFront &&
            !const_cast<InGameMgr&>(game).IsBlockedByOtherCards(const_cast<CardCtr*>(card)))
            return card;
    return nullptr;
}

// The cards of the board by pile, to tell one deal from another as a person sees them.
std::vector<int> BoardCards(const InGameMgr& game) {
    std::vector<int> ids;
    for (const auto* pile : {&game.listPlayCards, &game.listStockCards, &game.listWasteCards}) {
        // Number 7 with a type of value 2 gives 72, and codes stay distinct as long as the type
        // values lie in 0 to 9. A missing card gives -1.
        for (const CardCtr* card : *pile) ids.push_back(card && card->data ? card->data->number * 10 + static_cast<int>(card->data->type) : -1);
        // Marks the end of a pile, so that the same cards split differently do not compare equal:
        // 72 and 31 in one pile give 72, 31, -2, -2, but in two piles 72, -2, 31, -2.
        ids.push_back(-2);
    }
    return ids;
}

bool FullBoardInPlay(const InGameMgr& game) {
    const auto& playing = AppDataMgr::Instance().Data_Playing;
    // As many cards on the board as the deal has slots means that none has been taken. The test
    // for an empty board keeps a deal without slots (0 = 0) from counting.
    return game.NowGameState() == GameState::PLAYING && BoardAtRest(game) && playing &&
           !game.listPlayCards.empty() && game.listPlayCards.size() == playing->slots.size();
}

}  // namespace

namespace autotest {

void DriveStuckDealToItsEnd(AutoTest::Script& script) {
    struct State {
        int lastTap = -AutoTest::kTapFrames;
        int lastWaste = -1;
        bool tapped = false;
        int taps = 0;
    };
    auto state = std::make_shared<State>();
    script.Then(
        "draw the whole stock, then play what fits, until no move is left",
        [state](AutoTest& t) {
            InGameMgr* game = AutoTest::Game();
            if (!game || game->NowGameState() != GameState::PLAYING) return false;
            if (t.StepFrames() - state->lastTap < AutoTest::kTapFrames || !BoardAtRest(*game)) return false;
            const CardCtr* top = game->listWasteCards.empty() ? nullptr : game->listWasteCards.front();
            if (state->tapped && (!top || !top->data || top->data->id != state->lastWaste))
                return t.Fail("the card tapped (" + std::to_string(state->lastWaste) + ") did not reach the waste");
            const CardCtr* target = nullptr;
            // Using up the stock first leaves no draws for later, so the deal is stuck as soon as
            // the waste's top card fits nothing on the board.
            if (!game->listStockCards.empty()) target = game->listStockCards.front();
            else target = PlayableCard(*game);
            if (!target) {
                // A cleared board also yields no target, but that is a win and not the stuck deal
                // the following steps need.
                if (game->listPlayCards.empty()) return t.Fail("the board cleared instead of sticking");
                t.Note("no move left after " + std::to_string(state->taps) + " taps; " +
                       std::to_string(game->listPlayCards.size()) + " cards on the board");
                return true;
            }
            state->lastWaste = target->data ? target->data->id : -1;
            state->tapped = true;
            state->lastTap = t.StepFrames();
            ++state->taps;
            t.TapCard(*target);
            return false;
        },
        3 * AutoTest::kStepFrames);
    script.Then("see the extra-card button come and take it", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game) return false;
        if (!game->UI_AddExtraCardButton || !game->UI_AddExtraCardButton->IsShow()) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        // The tap goes to a card on the board, not to the button, and the step ends right after
        // it. Waiting for the offer panel is left to the next step.
        const CardCtr* card = UnplayableCard(*game);
        if (!card) return t.Fail("no card left to tap on the stuck board");
        t.Note("the extra-card button is up; tapping a card that does not fit");
        t.TapCard(*card);
        return true;
    });
    script.Then("close the extra-card offer", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        const platform::GameObject* panel = game ? game->Obj_PanAddExtraCard : nullptr;
        if (!AutoTest::Shows(panel)) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        const platform::Transform* close = panel->transform().Find("Close");
        if (!close) {
            for (int i = 0; i < panel->transform().childCount() && !close; ++i)
                close = panel->transform().GetChild(i).Find("Close");
        }
        if (!close || !AutoTest::Shows(&close->gameObject())) return t.Fail("the extra-card offer shows no close button");
        // Must be off before the tap: PassPanels() could otherwise answer the coming box itself,
        // and MessageBoxAnswer() prefers BtnNo, the opposite of what the next step taps.
        t.passMessages = false;  // the next box is the question this step answers
        t.TapWidget(close->gameObject());
        return true;
    });
    script.Then("answer the new-game question with New Game", [](AutoTest& t) {
        const CommonUi* common = CommonUi::Instance();
        if (!common || !AutoTest::Shows(common->Pan_MsgPopup) || !AutoTest::Shows(common->Pan_OkNoBtn)) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        const platform::Transform* ok = common->Pan_OkNoBtn->transform().Find("BtnOk");
        if (!ok) return t.Fail("the new-game question shows no answer");
        t.Note("the question reads \"" + (common->lbl_msgText ? common->lbl_msgText->text() : std::string()) +
               "\"; tapping \"" + (common->lbl_OkNoBtnOK ? common->lbl_OkNoBtnOK->text() : std::string()) + "\"");
        t.TapWidget(ok->gameObject());
        t.passMessages = true;
        return true;
    });
    script.Then("see a fresh deal in play", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !FullBoardInPlay(*game)) return false;
        if (AutoTest::Shows(game->Obj_PanGamesPopupUi)) return t.Fail("the game menu is open over the new deal");
        t.Note("a fresh deal of level " + std::to_string(AutoTest::PlayingLevel()) + " is in play");
        return true;
    });
}

void StartFromTheGameMenu(AutoTest::Script& script, bool replay) {
    // Filled just before the Games button is tapped and compared once a replay is up. The
    // comparison is made with a full board, so a replay has to be asked for on a deal from which
    // nothing has been played.
    auto before = std::make_shared<std::vector<int>>();
    const std::string what = replay ? "Replay" : "New Game";
    script.Then("open the game menu with the HUD's Games button", [before](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || game->NowGameState() != GameState::PLAYING || !BoardAtRest(*game)) return false;
        Ctr_GameMainUi* hud = Hud(*game);
        if (!hud) return t.Fail("no HUD");
        const platform::GameObject* button = nullptr;
        for (const platform::GameObject* bar : hud->List_PanBottomMenuRoot) {
            if (!AutoTest::Shows(bar)) continue;
            if (const platform::Transform* slot = bar->transform().Find("Games")) {
                for (int i = 0; i < slot->childCount() && !button; ++i) {
                    const platform::GameObject& child = slot->GetChild(i).gameObject();
                    if (child.GetComponent<platform::Button>() && AutoTest::Shows(&child)) button = &child;
                }
            }
        }
        if (!button) return t.Fail("the HUD shows no Games button");
        if (!t.Looked()) return false;
        *before = BoardCards(*game);
        t.TapWidget(*button);
        return true;
    });
    script.Then("tap " + what + " on the game menu", [replay, what](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        const platform::GameObject* menu = game ? game->Obj_PanGamesPopupUi : nullptr;
        if (!AutoTest::Shows(menu)) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        auto* popup = menu->GetComponent<Ctr_GamePopupUi>();
        const platform::GameObject* button =
            popup ? (replay ? popup->Obj_PanRetryEnable : popup->Obj_PanNewGameEnable) : nullptr;
        if (!AutoTest::Shows(button)) return t.Fail("the game menu shows " + what + " locked");
        t.TapWidget(*button);
        return true;
    });
    script.Then("see the deal " + what + " started in play", [before, replay, what](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !FullBoardInPlay(*game)) return false;
        // An untouched old deal passes the full-board test too, so the menu must have closed as
        // well before the deal counts as started.
        if (AutoTest::Shows(game->Obj_PanGamesPopupUi)) return false;
        if (replay && BoardCards(*game) != *before) return t.Fail("Replay dealt other cards than the deal it replays");
        t.Note(what + " started a deal of level " + std::to_string(AutoTest::PlayingLevel()));
        return true;
    });
}

}  // namespace autotest

namespace {

Ctr_LevelChallengeUi* LevelList() {
    InGameMgr* game = AutoTest::Game();
    return game && game->UI_PanLevelChallenge ? game->UI_PanLevelChallenge->GetComponent<Ctr_LevelChallengeUi>() : nullptr;
}

}  // namespace

namespace autotest {

void OpenGameMenu(AutoTest::Script& script) {
    script.Then("open the game menu from the HUD", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !game->Ui_MainMenu) return false;
        // An open menu ends the step whatever the game state, which is why this comes before the
        // PLAYING test. It is also how the step learns that its own tap worked.
        if (AutoTest::Shows(game->Obj_PanGamesPopupUi)) return true;
        if (game->NowGameState() != GameState::PLAYING) return false;
        const platform::GameObject* games = AutoTest::ShownButton(game->Ui_MainMenu->ScreenObject().transform(), "Games");
        if (!games) return t.Fail("the HUD shows no games button");
        if (t.Looked()) {
            t.TapWidget(*games);
            t.RestartLook();
        }
        return false;
    });
}

void PageLevelsAndStartCurrent(AutoTest::Script& script, int level) {
    // The parameter level does not choose the button to tap; a later step works that out from the
    // stored progress. The caller must pass the same number, or WaitForLevel() at the end fails
    // the run.
    script.Then("open the level list", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (AutoTest::Shows(game->UI_PanLevelChallenge)) return true;
        // Needs the game menu to be open already, as OpenGameMenu() leaves it. With neither the
        // menu nor the list on screen there is nothing left to tap.
        if (!AutoTest::Shows(game->Obj_PanGamesPopupUi)) return t.Fail("the game menu closed before the level list opened");
        const platform::GameObject* button = AutoTest::ShownButton(game->Obj_PanGamesPopupUi->transform(), "LevelChallenge");
        if (!button) return t.Fail("the game menu shows no level button");
        if (t.Looked()) {
            t.TapWidget(*button);
            t.RestartLook();
        }
        return false;
    });
    script.Then("page one chapter right", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = LevelList();
        if (!levels) return t.Fail("no level list");
        // The target is one chapter past the user's last one. The return button's text must also
        // be fully opaque, so the next step does not start while it is still fading in.
        if (levels->NowViewChapterIndex == levels->UserLastChaperIndex + 1)
            return AutoTest::Shows(levels->Obj_BtnMoveLeft) && levels->Txt_BtnMoveLeft->color().a >= 1;
        if (t.Looked()) {
            t.TapWidget(*levels->List_ObjChapterRight.front());
            t.RestartLook();
        }
        return false;
    });
    script.Then("come back with the return button", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = LevelList();
        if (levels->NowViewChapterIndex == levels->UserLastChaperIndex && !AutoTest::Shows(levels->Obj_BtnMoveLeft)) {
            // The index counts from 0 and the view went one further, hence + 2: a last index of 0
            // means that chapter 2 was visited.
            t.Note("paged to chapter " + std::to_string(levels->UserLastChaperIndex + 2) + " and back");
            return true;
        }
        if (t.Looked() && AutoTest::Shows(levels->Obj_BtnMoveLeft)) {
            t.TapWidget(*levels->Obj_BtnMoveLeft);
            t.RestartLook();
        }
        return false;
    });
    script.Then("start the current level", [](AutoTest& t) {
        Ctr_LevelChallengeUi* levels = LevelList();
        if (!AutoTest::Shows(&levels->gameObject())) {
            // The list closes with the tap and the deal it asked for is being made.
            return AutoTest::Game()->NowGameState() == GameState::MAKING;
        }
        const int current = AppDataMgr::Instance().Data_User.LastClearLevel.Number() + 1;
        if (!t.Looked(30)) return false;  // the page settles
        for (Ctr_LevelChallengeItem* item : levels->PageItems()) {
            if (item->Level != current) continue;
            if (item->IsLockedShown()) return t.Fail("the current level " + std::to_string(current) + " shows locked");
            t.TapWidget(item->gameObject());
            t.RestartLook();
            return false;
        }
        return t.Fail("no button for the current level " + std::to_string(current));
    });
    WaitForLevel(script, level);
}

Ctr_OptionUi* ShownOptions() {
    InGameMgr* game = AutoTest::Game();
    auto* options = game && game->Ui_Option ? game->Ui_Option->GetComponent<Ctr_OptionUi>() : nullptr;
    return options && AutoTest::Shows(&options->gameObject()) ? options : nullptr;
}

void OpenOptions(AutoTest::Script& script) {
    script.Then("open the options from the HUD", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !game->Ui_MainMenu) return false;
        if (ShownOptions()) return true;
        // The HUD may still be coming in (the level's start, a notice closing): wait for the button.
        const platform::GameObject* button = AutoTest::ShownButton(game->Ui_MainMenu->ScreenObject().transform(), "Options");
        // Both arms return false, but after 600 frames Fail() ends the run as well, with a message
        // that names the missing button, which running out of the step's budget would not do.
        if (!button) return t.StepFrames() > 600 ? t.Fail("the HUD shows no Options button") : false;
        if (t.Looked()) {
            t.TapWidget(*button);
            t.RestartLook();
        }
        return false;
    });
}

void CloseOptions(AutoTest::Script& script) {
    script.Then("close the options", [](AutoTest& t) {
        Ctr_OptionUi* options = ShownOptions();
        // Hidden options are the sign that the Close tap worked. They also let the step pass at
        // once in a script where the options are not open.
        if (!options) return true;
        const platform::GameObject* button = AutoTest::ShownButton(options->gameObject().transform(), "Close");
        if (!button) return t.Fail("the options show no close button");
        if (t.Looked()) {
            t.TapWidget(*button);
            t.RestartLook();
        }
        return false;
    });
}

}  // namespace autotest

}  // namespace Lumo
