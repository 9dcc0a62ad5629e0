#pragma once
// The program's self-test (--autotest): it plays the game as a person would,
// tapping through the window's event queue. On the title scene it waits for
// the consent panel and taps its agree-to-all button, then waits for the game
// scene. With the goal PlayDeal it goes on: on the game menu it taps the
// winning deal, plays the deal on a clearing path card by card, waits for
// the result screen to finish its presentation and taps its next-deal
// button, and passes once the next deal is in play. A game scene that opens
// on a game in progress (the one the last run left) passes as resumed.
// It fails after maxFrames. Either way it asks the window to quit;
// exitCode() is 0 when it passed.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Engine;
class GameObject;
class Window;
}  // namespace platform

namespace Lumo {

class AutoTest {
public:
    enum class Goal {
        ReachGame,  // pass when the game scene has loaded
        PlayDeal,   // then clear a winning deal and start the next one
    };

    // Several minutes at 60 frames a second: a deal takes about a hundred taps.
    static constexpr int kMaxFrames = 12000;
    // Frames a panel shows before the tap, as a person would look first.
    static constexpr int kLookFrames = 20;
    // Frames between two taps on the board, time for a card's flight.
    static constexpr int kTapFrames = 9;

    using TapFn = std::function<void(platform::Vector2 screen)>;
    using QuitFn = std::function<void()>;

    AutoTest(platform::Engine& engine, TapFn tap, QuitFn quit, Goal goal = Goal::PlayDeal,
             int maxFrames = kMaxFrames);
    // Taps through the window's event queue and quits the window.
    AutoTest(platform::Window& window, Goal goal);

    // Watches the engine's frames from now on. For PlayDeal it first marks
    // the tutorial as played and the winning-deal mode as open, as for a
    // player who has reached its tier, and the pre-registration gift as
    // taken, so the script meets the screens it knows.
    void Install();
    int exitCode() const { return exitCode_; }
    bool done() const { return done_; }
    bool consentShown() const { return consentShown_; }
    bool resumed() const { return resumed_; }
    int clearedLevel() const { return clearedLevel_; }
    const std::string& message() const { return message_; }

private:
    enum class Step { Title, Arrive, Menu, Play, Result, NextDeal };
    struct Move {
        bool draw = false;
        int cardId = 0;
    };

    void OnFrame();
    void OnTitleFrame();
    void OnGameFrame();
    void OnArrive();
    void OnMenu();
    void OnPlay();
    void OnResult();
    void OnNextDeal();
    bool PlanPath();
    void TapWidget(const platform::GameObject& widget);
    void Finish(int code, std::string message);

    platform::Engine& engine_;
    TapFn tap_;
    QuitFn quit_;
    Goal goal_;
    int maxFrames_;
    Step step_ = Step::Title;
    int frame_ = 0;
    int waitFrames_ = 0;  // frames spent in the current wait
    bool consentShown_ = false;
    bool tapped_ = false;
    bool resumed_ = false;
    bool done_ = false;
    int exitCode_ = 1;  // a run that never reached its goal failed
    std::vector<Move> path_;
    size_t nextMove_ = 0;
    int clearedLevel_ = 0;
    std::string message_;
};

}  // namespace Lumo
