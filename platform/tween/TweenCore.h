#pragma once
// The state behind every tween handle: timing, delay, loops, easing and
// callbacks shared by value tweens and sequences. Game code holds Tween and
// Sequence handles; only the tween factories (here and in the UI layer) and
// the manager work with cores directly.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"

namespace platform::tween::detail {

struct EaseSpec {
    Ease ease = Ease::OutQuad;
    float overshootOrAmplitude = 0;
    float period = 0;
    std::shared_ptr<const AnimationCurve> curve;   // replaces `ease` when set

    float Apply(float t) const;
};

class TweenCore {
public:
    virtual ~TweenCore() = default;
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings. Duration, delay and loops are fixed once the tween has started
    // or has been placed in a sequence (see Locked()).
    float duration = 0;          // seconds per loop; units per second while speedBased
    float delay = 0;             // seconds before the first loop
    int loops = 1;               // -1 loops forever
    LoopType loopType = LoopType::Restart;
    EaseSpec ease;
    bool independentOfTimeScale = false;
    bool speedBased = false;
    const void* target = nullptr;            // identity for KillAll(target)
    std::weak_ptr<const bool> link;          // the tween's object; expired = destroyed
    bool linked = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    TweenCore* parent = nullptr;   // the sequence that owns this tween, if any
    int bornFrame = 0;             // Time::frameCount() when created: that frame it does not advance
    bool paused = false;
    bool killed = false;           // ended (completed, killed, or its object destroyed)
    bool completed = false;
    bool startedUp = false;        // start values captured and OnStart fired
    bool updating = false;         // inside Advance or a completion: Kill(true) waits for it
    bool completeRequested = false;
    double elapsed = 0;            // root tweens: seconds advanced, delay included
    std::int64_t loop = 0;         // current loop index

    TweenCore* Root();
    const TweenCore* Root() const;
    bool Locked() const { return parent != nullptr || startedUp || elapsed > 0; }
    bool Active() const { return !Root()->killed; }
    virtual bool IsSequence() const { return false; }
    // Value tweens: the end is an offset from the start value.
    virtual void SetRelative(bool) {}
    // Value tweens: jump to the end value now and play back to the current one.
    virtual void ApplyFrom(bool /*relative*/) {}

    // Loops this tween plays; inside a sequence an endless loop plays once.
    int EffectiveLoops() const;
    // Delay plus every loop: the room a nested tween takes in its sequence.
    double Span() const;

    // One frame of a root tween.
    void Advance(double dt);
    // Plays to `t` seconds after this tween's start (delay included), firing
    // the callbacks passed on the way.
    void GotoTime(double t);
    // Back to the values at the start of the first loop (a rewinding sequence).
    virtual void Rewind();
    // Ends a root tween; nested tweens are controlled by their sequence.
    void Kill(bool complete);
    // False once the tween's object, or that of any tween nested in it, is destroyed.
    bool Alive() const;
    // The link of this tween changed: it and every sequence above it gather
    // their nested links again.
    void LinkChanged();
    // The object is gone: end without touching it and without callbacks.
    void EndQuietly();
    // This tween's own object is still there; if not, ends the whole tween quietly.
    bool StillLinked();
    // Drops getters, setters and callbacks so what they captured is freed.
    virtual void Release();

protected:
    virtual void Startup() {}
    // Shows the state `position` seconds into loop `loopIndex`.
    virtual void Render(std::int64_t loopIndex, double position) = 0;
    // A new loop begins (sequences rewind or turn round here).
    virtual void BeginLoop(std::int64_t) {}
    virtual bool ChildrenAlive() const { return true; }
    // Sequences: the links of the tweens nested below changed.
    virtual void ForgetNestedLinks() {}
    // Loop progress 0..1 after yoyo mirroring, before the ease.
    double LoopProgress(std::int64_t loopIndex, double position) const;
    // Runs a callback; false when the root was killed by it.
    bool Fire(std::function<void()>& callback);

private:
    void EnsureStarted();
    void CompleteNow();
    void Locate(double active, std::int64_t& targetLoop, double& position, bool& done) const;
};

}  // namespace platform::tween::detail
