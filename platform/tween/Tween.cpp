/*
 * Forwards calls on a handle to the shared core behind it, after checking that there is a core and
 * that the change is still allowed. Settings that affect timing pass through CanRetime and are
 * refused once the core is locked, while ease, target, link and callbacks may change later. The
 * sequence builders go through AsSequence and hand the placed tween's core to SequenceCore.
 * Pausing and killing act on root cores only, so a nested tween follows its sequence.
 */
#include "platform/tween/Tween.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Manager.h"
#include "platform/tween/SequenceCore.h"

namespace platform::tween {
namespace {

// Locked also holds once elapsed is above zero, so a tween still waiting out its delay already
// refuses these setters.
bool CanRetime(const detail::TweenCore* core, const char* setter) {
    if (!core->Locked()) return true;
    LUMO_LOG_ERROR(std::string("tween: ") + setter +
                   " ignored: the tween has already started or is inside a sequence");
    return false;
}

// Null for an empty handle or a plain tween's core, which turns the builder calls below into
// no-ops.
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    return core && core->IsSequence() ? static_cast<detail::SequenceCore*>(core.get()) : nullptr;
}

}  // namespace

bool TweenBase::IsActive() const { return core_ && core_->Active(); }

// Only the root's flag counts, since Pause and Play leave nested tweens alone.
bool TweenBase::IsPlaying() const { return IsActive() && !core_->Root()->paused; }

bool TweenBase::IsComplete() const { return core_ && core_->completed; }

void TweenBase::Kill(bool complete) const {
    if (!core_) return;
    if (core_->parent) {
        LUMO_LOG_WARNING("tween: Kill on a tween inside a sequence is ignored; kill the sequence");
        return;
    }
    // Kept alive for the call: a callback may drop the last other handle.
    std::shared_ptr<detail::TweenCore> keep = core_;
    keep->Kill(complete);
}

void TweenBase::Pause() const {
    if (core_ && !core_->parent) core_->paused = true;
}

void TweenBase::Play() const {
    if (core_ && !core_->parent) core_->paused = false;
}

void TweenBase::ApplyEase(Ease ease, float overshootOrAmplitude, float period) {
    if (!core_) return;
    // Replaces the whole spec: a curve left from ApplyCurve would otherwise win over the new ease
    // in EaseSpec::Apply.
    core_->ease = {ease, overshootOrAmplitude, period, nullptr};
}

void TweenBase::ApplyCurve(const AnimationCurve& curve) {
    if (!core_) return;
    core_->ease.curve = std::make_shared<const AnimationCurve>(curve);
}

void TweenBase::ApplyDelay(float seconds) {
    if (!core_ || !CanRetime(core_.get(), "SetDelay")) return;
    core_->delay = seconds > 0 ? seconds : 0;
}

void TweenBase::ApplyLoops(int loops, LoopType type) {
    if (!core_ || !CanRetime(core_.get(), "SetLoops")) return;
    // -3 is stored as -1; 0 is stored as it is, and EffectiveLoops plays it as one loop.
    core_->loops = loops < 0 ? -1 : loops;
    core_->loopType = type;
}

void TweenBase::ApplyUpdate(bool independentOfTimeScale) {
    if (core_) core_->independentOfTimeScale = independentOfTimeScale;
}

void TweenBase::ApplyTarget(const void* target) {
    if (core_) core_->target = target;
}

void TweenBase::ApplyLink(std::weak_ptr<const bool> alive) {
    if (!core_) return;
    core_->link = std::move(alive);
    // An empty weak_ptr also reports expired, so this flag tells a tween without a link from one
    // whose object is gone.
    core_->linked = true;
    core_->LinkChanged();
}

void TweenBase::ApplyCallback(Callback which, std::function<void()> fn) {
    // A killed core takes no new callback; fn is dropped here along with what it captured.
    if (!core_ || core_->killed) return;
    switch (which) {
        case Callback::Start: core_->onStart = std::move(fn); break;
        case Callback::Update: core_->onUpdate = std::move(fn); break;
        case Callback::StepComplete: core_->onStepComplete = std::move(fn); break;
        case Callback::Complete: core_->onComplete = std::move(fn); break;
        case Callback::Kill: core_->onKill = std::move(fn); break;
    }
}

Tween::Tween(const Sequence& sequence) : Chainable(sequence.core()) {}

Tween& Tween::SetRelative(bool relative) {
    // Tests startedUp rather than Locked: the flag is first read in Startup, so it may still
    // change during the delay or inside a sequence.
    if (core_ && !core_->startedUp) core_->SetRelative(relative);
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    if (core_ && CanRetime(core_.get(), "SetSpeedBased")) core_->speedBased = speedBased;
    return *this;
}

Tween& Tween::From(bool relative) {
    if (!core_ || !CanRetime(core_.get(), "From") || core_->killed) return *this;
    core_->ApplyFrom(relative);
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto* s = AsSequence(core_)) s->AddTween(s->duration, tween.core(), "Append");
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* s = AsSequence(core_)) s->AddTween(s->JoinTime(), tween.core(), "Join");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (auto* s = AsSequence(core_)) s->AddTween(atSeconds, tween.core(), "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = AsSequence(core_)) s->AddInterval(seconds, false);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* s = AsSequence(core_)) s->AddInterval(seconds, true);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = AsSequence(core_)) s->AddCallback(s->duration, std::move(fn), "AppendCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (auto* s = AsSequence(core_)) s->AddCallback(atSeconds, std::move(fn), "InsertCallback");
    return *this;
}

Sequence NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    // EaseSpec defaults to OutQuad, so the Linear default of sequences has to be set here.
    core->ease.ease = Ease::Linear;
    Manager::Instance().Add(core);
    return Sequence(std::move(core));
}

}  // namespace platform::tween
