#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

namespace platform::tween::detail {
namespace {
// Frame times are floats; sixty steps of 1/60 s may sum a hair short of 1 s.
// Times this close to a loop end count as reaching it, so a tween completes
// in the frame its duration is reached.
double TimeEpsilon(double duration) { return 1e-6 * std::max(1.0, duration); }
}  // namespace

float EaseSpec::Apply(float t) const {
    if (curve) return curve->Evaluate(std::clamp(t, 0.0f, 1.0f));
    return Evaluate(ease, t, overshootOrAmplitude, period);
}

TweenCore* TweenCore::Root() {
    TweenCore* core = this;
    while (core->parent) core = core->parent;
    return core;
}

const TweenCore* TweenCore::Root() const {
    const TweenCore* core = this;
    while (core->parent) core = core->parent;
    return core;
}

int TweenCore::EffectiveLoops() const {
    if (loops == 0) return 1;
    if (loops < 0 && parent) return 1;
    return loops;
}

double TweenCore::Span() const { return delay + static_cast<double>(duration) * EffectiveLoops(); }

double TweenCore::LoopProgress(std::int64_t loopIndex, double position) const {
    double t = duration > 0 ? position / duration : 1.0;
    if (loopType == LoopType::Yoyo && (loopIndex & 1)) t = 1 - t;
    return t;
}

bool TweenCore::Fire(std::function<void()>& callback) {
    if (callback) {
        // Moved out for the call so that a callback replacing itself (or its
        // tween's other callbacks) never destroys the function that is running.
        std::function<void()> running = std::move(callback);
        running();
        if (!callback) callback = std::move(running);
    }
    return !Root()->killed;
}

void TweenCore::Locate(double active, std::int64_t& targetLoop, double& position, bool& done) const {
    const int count = EffectiveLoops();
    if (duration <= 0) {
        targetLoop = count > 0 ? count - 1 : 0;
        position = 0;
        done = true;
        return;
    }
    const double eps = TimeEpsilon(duration);
    if (count > 0 && active + eps >= static_cast<double>(duration) * count) {
        targetLoop = count - 1;
        position = duration;
        done = true;
        return;
    }
    targetLoop = static_cast<std::int64_t>(std::floor((active + eps) / duration));
    position = std::clamp(active - static_cast<double>(targetLoop) * duration, 0.0, double(duration));
    done = false;
}

void TweenCore::EnsureStarted() {
    if (startedUp || !StillLinked()) return;
    startedUp = true;
    Startup();
    Fire(onStart);
}

void TweenCore::GotoTime(double t) {
    TweenCore* root = Root();
    if (t < delay) {
        Rewind();
        return;
    }
    EnsureStarted();
    if (root->killed) return;

    std::int64_t targetLoop = 0;
    double position = 0;
    bool done = false;
    Locate(t - delay, targetLoop, position, done);

    while (loop < targetLoop) {
        if (!StillLinked()) return;
        Render(loop, duration);
        if (root->killed || !Fire(onStepComplete)) return;
        ++loop;
        BeginLoop(loop);
        if (root->killed) return;
    }
    // Only a sequence playing backwards moves a nested tween to an earlier loop.
    if (loop > targetLoop) loop = targetLoop;

    if (!StillLinked()) return;
    Render(loop, position);
    if (root->killed || !Fire(onUpdate)) return;
    if (!done) {
        completed = false;
        return;
    }
    if (completed) return;
    completed = true;
    if (!Fire(onStepComplete)) return;
    Fire(onComplete);
}

void TweenCore::Rewind() {
    if (!startedUp || !StillLinked()) return;
    loop = 0;
    completed = false;
    Render(0, 0);
}

void TweenCore::Advance(double dt) {
    updating = true;
    elapsed += dt;
    GotoTime(elapsed);
    updating = false;
}

void TweenCore::CompleteNow() {
    updating = true;
    EnsureStarted();
    if (!killed && !completed) {
        const int count = EffectiveLoops();
        if (count > 0) {
            elapsed = delay + static_cast<double>(duration) * count;
            GotoTime(elapsed);
        } else {
            // An endless tween completes at the end of the loop it is in.
            Render(loop, duration);
            completed = true;
            if (Fire(onStepComplete)) Fire(onComplete);
        }
    }
    updating = false;
}

void TweenCore::Kill(bool complete) {
    if (killed || parent) return;
    if (!Alive()) {
        EndQuietly();
        return;
    }
    if (complete) {
        if (updating) {
            // Asked from one of this tween's own callbacks: finish the current
            // step first; the manager completes it right after.
            completeRequested = true;
            return;
        }
        CompleteNow();
        if (killed) return;
    }
    killed = true;
    Fire(onKill);
}

bool TweenCore::Alive() const {
    if (linked && link.expired()) return false;
    return ChildrenAlive();
}

void TweenCore::LinkChanged() {
    for (TweenCore* core = this; core != nullptr; core = core->parent) core->ForgetNestedLinks();
}

void TweenCore::EndQuietly() { Root()->killed = true; }

bool TweenCore::StillLinked() {
    // Checked before every write as well as once per frame: a callback earlier
    // in the same step may have destroyed the object at once.
    if (!linked || !link.expired()) return true;
    EndQuietly();
    return false;
}

void TweenCore::Release() {
    onStart = nullptr;
    onUpdate = nullptr;
    onStepComplete = nullptr;
    onComplete = nullptr;
    onKill = nullptr;
}

}  // namespace platform::tween::detail
