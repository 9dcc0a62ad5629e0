#pragma once
// Handles to tweens and sequences. A handle is a small shared reference: it
// stays safe to query and to Kill after its tween has ended, and copies of it
// name the same tween. Setters chain:
//     tween::LocalMoveY(t, 5, 0.5f).SetEase(Ease::OutQuad).SetDelay(0.1f).OnComplete(fn);
//
// Defaults: ease OutQuad for tweens, Linear for sequences; one loop; game time.
// Callbacks: OnStart when the first loop begins (after the delay), OnUpdate
// after each step, OnStepComplete at the end of every loop, OnComplete at the
// end of the last loop, OnKill whenever the tween ends (after OnComplete at a
// natural end, alone when killed without completing). A tween inside a
// sequence gets every callback but OnKill, which belongs to its sequence, and
// is controlled only through that sequence.

#include <functional>
#include <memory>

#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"

namespace platform::tween {

class AnimationCurve;
class Sequence;
namespace detail {
class TweenCore;
}

// What every handle can ask and do. An empty handle answers false and
// ignores every call.
class TweenBase {
public:
    // Not ended (neither completed, killed, nor its object destroyed).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Reached its end (a tween killed without completing never does).
    bool IsComplete() const;
    // Ends the tween; with `complete` it first jumps to its end value and fires
    // OnComplete (a sequence plays every tween and callback left on its
    // timeline). OnKill fires either way. Called from one of the tween's own
    // callbacks, completing waits for the step to finish.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    // Holds a tween (which may have ended since).
    explicit operator bool() const { return core_ != nullptr; }
    bool operator==(const TweenBase& other) const { return core_ == other.core_; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    TweenBase() = default;
    explicit TweenBase(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    void ApplyEase(Ease ease, float overshootOrAmplitude, float period);
    void ApplyCurve(const AnimationCurve& curve);
    void ApplyDelay(float seconds);
    void ApplyLoops(int loops, LoopType type);
    void ApplyUpdate(bool independentOfTimeScale);
    void ApplyTarget(const void* target);
    void ApplyLink(std::weak_ptr<const bool> alive);
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    void ApplyCallback(Callback which, std::function<void()> fn);

    std::shared_ptr<detail::TweenCore> core_;
};

// The setters shared by tweens and sequences, returning the handle's own type.
template <class Self>
class Chainable : public TweenBase {
public:
    Self& SetEase(Ease ease) { ApplyEase(ease, 0, 0); return self(); }
    // Back: overshoot (1.70158 standard); Elastic: amplitude and period.
    Self& SetEase(Ease ease, float overshootOrAmplitude, float period = 0) {
        ApplyEase(ease, overshootOrAmplitude, period);
        return self();
    }
    Self& SetEase(const AnimationCurve& curve) { ApplyCurve(curve); return self(); }
    // Timing setters are refused (logged) once the tween has started or has
    // been placed in a sequence.
    Self& SetDelay(float seconds) { ApplyDelay(seconds); return self(); }
    // `loops` -1 plays forever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { ApplyLoops(loops, type); return self(); }
    // true: advances by real time, whatever the time scale.
    Self& SetUpdate(bool independentOfTimeScale) { ApplyUpdate(independentOfTimeScale); return self(); }
    Self& SetTarget(const void* target) { ApplyTarget(target); return self(); }
    // The object's liveness token: once it expires the tween ends quietly.
    Self& SetLink(std::weak_ptr<const bool> alive) { ApplyLink(std::move(alive)); return self(); }
    Self& OnStart(std::function<void()> fn) { ApplyCallback(Callback::Start, std::move(fn)); return self(); }
    Self& OnUpdate(std::function<void()> fn) { ApplyCallback(Callback::Update, std::move(fn)); return self(); }
    Self& OnStepComplete(std::function<void()> fn) {
        ApplyCallback(Callback::StepComplete, std::move(fn));
        return self();
    }
    Self& OnComplete(std::function<void()> fn) { ApplyCallback(Callback::Complete, std::move(fn)); return self(); }
    Self& OnKill(std::function<void()> fn) { ApplyCallback(Callback::Kill, std::move(fn)); return self(); }

protected:
    using TweenBase::TweenBase;

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween final : public Chainable<Tween> {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : Chainable(std::move(core)) {}
    // A sequence is a tween too (to nest it, await it or keep it in a Tween).
    Tween(const Sequence& sequence);

    // The end value is an offset from the value at the start.
    Tween& SetRelative(bool relative = true);
    // The duration given is a speed in units per second (degrees for
    // rotations); ignored inside a sequence.
    Tween& SetSpeedBased(bool speedBased = true);
    // Plays from the end value to the current one: the value jumps to the end
    // value (current + end value when `relative`) at once.
    Tween& From(bool relative = false);
};

class Sequence final : public Chainable<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Chainable(std::move(core)) {}

    // Placing takes a fresh tween (created this frame, not started, not in
    // another sequence) into the sequence, which then owns and plays it; its
    // delay and loops count in the room it takes. A sequence that has started
    // can no longer be changed.
    Sequence& Append(const Tween& tween);                 // at the current end
    Sequence& Join(const Tween& tween);                   // with the last appended, joined or inserted
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);             // shifts everything later
    // Callbacks on the timeline fire each time the play head reaches them.
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

// A new empty sequence, run by the shared manager.
Sequence NewSequence();

}  // namespace platform::tween
