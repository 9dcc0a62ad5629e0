#pragma once
// The program's self-test (--autotest [GOAL]): it plays the game as a person
// would, tapping through the window's event queue, and reads what a person
// sees (the screen up, the cards on each pile, the HUD's texts). It writes
// nothing a player could not: no preference, no save file.
//
// A goal is a script of steps, registered by name from its own file
// (app/main/AutoTest.<Goal>.cpp, see LUMO_AUTOTEST_GOAL). Each frame the
// current step runs until it reports done; a step that takes longer than its
// frame budget fails the run, naming the step. Panels a player simply passes
// (the tier-up panel) are closed whatever the step. Either way the run ends
// by asking the window to quit; exitCode() is 0 when the goal was reached.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/logic/ExactSolver.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace platform {
class Engine;
class GameObject;
class Transform;
class Window;
}  // namespace platform

class CardCtr;
class Ctr_OptionUi;
class InGameMgr;

namespace Lumo {

class AutoTest {
public:
    // The goal of a bare --autotest: a new player's first start.
    static constexpr const char* kDefaultGoal = "newplayer";
    // The frame budget of one step (30 s at 60 frames a second).
    static constexpr int kStepFrames = 1800;
    // Frames a panel shows before the tap, as a person would look first.
    static constexpr int kLookFrames = 20;
    // Frames between two taps on the board, time for a card's flight.
    static constexpr int kTapFrames = 30;

    using TapFn = std::function<void(platform::Vector2 screen)>;
    using QuitFn = std::function<void()>;
    using KeyFn = std::function<void(platform::KeyCode)>;
    // One step: called once a frame until it returns true. It may end the
    // run with Pass or Fail.
    using StepFn = std::function<bool(AutoTest&)>;

    class Script {
    public:
        Script& Then(std::string what, StepFn step, int maxFrames = kStepFrames);

    private:
        friend class AutoTest;
        struct Step {
            std::string what;
            StepFn run;
            int maxFrames;
        };
        std::vector<Step> steps_;
    };

    using BuildFn = void (*)(Script&);
    struct Goal {
        std::string name;
        std::string summary;
        BuildFn build;
    };
    // Registers a goal (at static initialisation, through LUMO_AUTOTEST_GOAL).
    static bool RegisterGoal(const char* name, const char* summary, BuildFn build);
    static const Goal* FindGoal(std::string_view name);
    // The registered goals, by name.
    static std::vector<const Goal*> Goals();
    // "  name  summary" lines, for the usage text.
    static std::string GoalList();

    AutoTest(platform::Engine& engine, TapFn tap, QuitFn quit, std::string goal = kDefaultGoal,
             int stepFrames = kStepFrames);
    // Taps and types through the window's event queue and quits the window.
    AutoTest(platform::Window& window, std::string goal);
    // How a key press reaches the game (by default straight into Input).
    void SetKeyPress(KeyFn press) { key_ = std::move(press); }

    // Builds the goal's script and watches the engine's frames from now on.
    // False (and done, failed) when no goal has that name.
    bool Install();
    int exitCode() const { return exitCode_; }
    bool done() const { return done_; }
    const std::string& message() const { return message_; }
    const std::string& goal() const { return goalName_; }
    // What the run saw, for the callers' own checks.
    bool consentShown() const { return consentShown_; }
    int frame() const { return frame_; }

    // ---- for the steps ----
    // Frames the current step has run, counting this one.
    int StepFrames() const { return stepFrame_; }
    // True once the current step has run `frames` frames since it began or
    // since the last Restart: a person looks before tapping.
    bool Looked(int frames = kLookFrames) const { return stepFrame_ - lookFrom_ >= frames; }
    void RestartLook() { lookFrom_ = stepFrame_; }
    void Tap(platform::Vector2 screen);
    // Taps the centre of a widget under an overlay canvas.
    void TapWidget(const platform::GameObject& widget);
    // Taps a card at its place on the screen.
    void TapCard(const CardCtr& card);
    // Presses and releases a key.
    void PressKey(platform::KeyCode key);
    // Ends the run. Both return false, so a step can `return Fail(...)`.
    bool Pass(std::string message);
    bool Fail(std::string message);
    // A progress line on stdout.
    void Note(const std::string& line) const;
    void MarkConsentShown() { consentShown_ = true; }
    // Whether open message boxes are answered whatever the step (a step that
    // answers one itself turns it off for its time).
    bool passMessages = true;

    // ---- what a person sees ----
    std::string SceneName() const;
    static bool Shows(const platform::GameObject* object);
    // The game scene's controller once its scene has loaded; null before.
    static InGameMgr* Game();
    static platform::Vector2 ScreenCentre(const platform::GameObject& widget);
    static platform::Vector2 CardOnScreen(const CardCtr& card);
    // The first shown object named `name` under `root` that carries a button
    // (itself or a shown child); null when none shows.
    static const platform::GameObject* ShownButton(const platform::Transform& root, std::string_view name);
    // The button a player passing the open message box taps ("no"/"later",
    // else close, else OK); null with no box open.
    static const platform::GameObject* MessageBoxAnswer();
    // The HUD's texts as shown (the member of each list that is up).
    static std::string HudLevelText();
    static std::string HudScoreText();
    // The level of the game in play (0 with none).
    static int PlayingLevel();

private:
    void OnFrame();
    void PassPanels();
    void Finish(int code, std::string message);

    platform::Engine& engine_;
    TapFn tap_;
    QuitFn quit_;
    KeyFn key_ = [](platform::KeyCode key) { platform::Input::InjectKeyPress(key); };
    std::string goalName_;
    int stepFrames_;
    Script script_;
    size_t step_ = 0;
    int frame_ = 0;
    int stepFrame_ = 0;
    int lookFrom_ = 0;
    int panelFrames_ = 0;  // frames a passable panel has shown
    bool consentShown_ = false;
    bool done_ = false;
    int exitCode_ = 1;  // a run that never reached its goal failed
    std::string message_;
};

// The shared steps the goals are made of.
namespace autotest {

// Title scene: waits for the consent panel (when it comes) and taps its
// agree-to-all button; done once the game scene is up with both consents
// stored.
void AgreeOnConsent(AutoTest::Script& script);
// The exact solver's clearing path of the board as it stands on the screen;
// false (with `error`) when the board cannot be read or does not clear.
bool ClearingPath(const InGameMgr& game, std::vector<Logic::ExactSolver::Move>& path, std::string& error);
// No card of the player's board is in flight.
bool BoardIsAtRest(const InGameMgr& game);
// The card a person taps for `move` of a clearing path: the stock's top for a
// draw, else the board card it plays; null when the board has none.
const CardCtr* CardForMove(const InGameMgr& game, const Logic::ExactSolver::Move& move);
// After `next` moves of `path` were tapped: empty when the last one's card
// tops the waste, else what a person saw go wrong.
std::string MissedTap(const InGameMgr& game, const std::vector<Logic::ExactSolver::Move>& path, size_t next);
// Waits for the game scene's load to settle.
void WaitForGameScene(AutoTest::Script& script);
// Plays the tutorial by tapping the card it points at, until the result
// screen is up.
void PlayTutorial(AutoTest::Script& script);
// Waits for the result screen's presentation to end and taps the button
// picked by `button` (the screen's controller in, the widget out).
void TapResultButton(AutoTest::Script& script, std::string what,
                     std::function<const platform::GameObject*(InGameMgr&)> button);
// Waits for a game of `level` in play on a full board.
void WaitForLevel(AutoTest::Script& script, int level);
// A new player's first minutes: consent agreed, the tutorial played and its
// result's next button tapped, then level 1 waited for.
void NewPlayerToLevelOne(AutoTest::Script& script);
// Plays the deal on the board on the exact solver's clearing path, by taps,
// `share` of the path (1: to the end, then waits for the result screen).
void PlayPath(AutoTest::Script& script, float share);
// Drives the deal on the board to a dead end as a careless player would (the
// whole stock drawn, then any card that fits played until none does), takes
// the extra-card button that comes, closes the offer and answers the
// new-game question with "New Game"; done once a fresh deal is in play.
void DriveStuckDealToItsEnd(AutoTest::Script& script);
// Opens the game menu with the HUD's Games button and taps its New Game
// (`replay` false) or Replay; done once the deal it starts is in play (for
// Replay: the same cards as the deal left).
void StartFromTheGameMenu(AutoTest::Script& script, bool replay);
// Opens the game menu with the HUD's Games button (done at once when the
// menu is already up, as after the result screen's close).
void OpenGameMenu(AutoTest::Script& script);
// From the open game menu: opens the level list, pages one chapter right,
// comes back with the return button and starts the current level; done once
// that level (`level`) is in play.
void PageLevelsAndStartCurrent(AutoTest::Script& script, int level);

// Opens the options panel with the HUD's Options button; done once it shows.
void OpenOptions(AutoTest::Script& script);
// Closes the shown options panel with its close button; done once it is gone.
void CloseOptions(AutoTest::Script& script);
// The options panel when it shows; null otherwise.
Ctr_OptionUi* ShownOptions();

}  // namespace autotest

}  // namespace Lumo

// Registers a goal from its own file:
//   LUMO_AUTOTEST_GOAL(resume, "summary") { script.Then(...); }
#define LUMO_AUTOTEST_GOAL(NAME, SUMMARY)                                                                  \
    static void AutoTestGoal_##NAME(::Lumo::AutoTest::Script& script);                                   \
    static const bool kAutoTestGoal_##NAME = ::Lumo::AutoTest::RegisterGoal(#NAME, SUMMARY, &AutoTestGoal_##NAME); \
    static void AutoTestGoal_##NAME(::Lumo::AutoTest::Script& script)
