#pragma once
// Owns every running tween and plays them once per frame, in the frame's
// tween stage. Rules every tween keeps:
//  - in the frame it is created (Time::frameCount()) it does not advance;
//  - each later frame it advances by the frame's delta, scaled by the time
//    scale unless it was made independent of it (SetUpdate(true));
//  - its value is taken at elapsed / duration, clamped, through its ease, and
//    OnComplete fires in the frame the elapsed time reaches the duration,
//    followed by OnKill;
//  - a tween whose object was destroyed (its liveness token expired) ends
//    quietly: no setter call and no callback at all, not even OnKill, since
//    those would reach into the destroyed object.

#include <memory>
#include <vector>

namespace platform {
class Engine;
}

namespace platform::tween {

namespace detail {
class TweenCore;
}

class Manager {
public:
    // The manager new tweens go to: that of the engine being stepped (or
    // current) once Install gave it one, else a standalone manager that only
    // updates when told to (tests of tweens without an engine).
    static Manager& Instance();
    // Ends every tween of the standalone manager quietly (no callbacks) and
    // starts it empty. Not to be called from a tween callback.
    static void ResetInstance();

    Manager() = default;
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // One frame: `deltaTime` is scaled game time, `unscaledDeltaTime` real time.
    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every running tween, or those whose target is `target`; with
    // `complete` each jumps to its end first. Tweens inside sequences are
    // reached through their sequence. Returns how many were killed.
    int KillAll(bool complete = false);
    int KillAll(const void* target, bool complete = false);

    // Tweens not yet ended, sequences counted once.
    int ActiveCount() const;
    // True while a tween not ended and not paused will move next frame.
    bool AnyMoving() const;

    // Takes a new tween (from the tween factories).
    void Add(std::shared_ptr<detail::TweenCore> core);

private:
    void Sweep();
    void Clear();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    bool updating_ = false;
};

// Gives `engine` its own manager, updated in the engine's tweens stage with
// the frame's scaled and unscaled delta; it lives as long as the engine (or
// the hook). Installing twice keeps the first. Returns the frame hook's id.
int Install(Engine& engine);

// Manager::Instance().KillAll(target, complete), for game code.
int KillAll(const void* target, bool complete = false);

}  // namespace platform::tween
