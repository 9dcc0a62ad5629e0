// The timers stage: delayed and repeating calls by name.
#include <algorithm>
#include <limits>

#include "platform/core/Dispatch.h"

#include "platform/core/Time.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {
// Same tolerance as timed task waits, so both end on the same frame.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

void Engine::AddTimer(Component& owner, std::string name, std::function<void()> fn, float delay,
                      float rate) {
    if (!fn) return;
    timers_.push_back(Timer{&owner, std::move(name), std::move(fn), std::max(0.0f, delay), 0.0,
                            rate, frame_, false});
    ++owner.timers_;
}

void Engine::CancelTimers(const Component& owner, const std::string_view* name) {
    for (Timer& t : timers_) {
        if (t.cancelled || t.owner != &owner) continue;
        if (name != nullptr && t.name != *name) continue;
        t.cancelled = true;
        --t.owner->timers_;
        timersDirty_ = true;
    }
}

bool Engine::HasTimer(const Component& owner, const std::string_view* name) const {
    for (const Timer& t : timers_) {
        if (t.cancelled || t.owner != &owner) continue;
        if (name == nullptr || t.name == *name) return true;
    }
    return false;
}

void Engine::RunTimers() {
    // A deque keeps each timer in place while callbacks add new ones; those
    // start counting next frame. Ended timers are removed after the loop.
    const std::size_t count = timers_.size();
    const double delta = Time::deltaTime();
    for (std::size_t i = 0; i < count; ++i) {
        Timer& t = timers_[i];
        if (t.cancelled || t.setFrame == frame_) continue;
        t.elapsed += delta;
        if (t.elapsed + kTimeTolerance < t.target) continue;
        if (t.rate > 0) {
            t.target += t.rate;
        } else {
            // Over before its call, so the callback sees IsInvoking false.
            t.cancelled = true;
            --t.owner->timers_;
            timersDirty_ = true;
        }
        NoteChange();
        t.fn();
    }
    if (!timersDirty_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
    timersDirty_ = false;
}

double Engine::SecondsUntilNextChange() const {
    if (frameRequested_ || !pendingStarts_.empty() || !pendingDestroys_.empty() || scenes_.IsLoadPending() ||
        Dispatch::Pending() > 0) {
        return 0;
    }
    const float scale = Time::timeScale();
    double wake = std::numeric_limits<double>::infinity();
    for (const auto& run : tasks_) {
        if (!run->running) continue;
        wake = std::min(wake, run->task.SecondsToWake(scale, changed_));
        if (wake <= 0) return 0;
    }
    for (const Timer& t : timers_) {
        if (t.cancelled) continue;
        if (scale <= 0) continue;
        wake = std::min(wake, std::max(0.0, t.target - t.elapsed) / scale);
        if (wake <= 0) return 0;
    }
    return wake;
}

}  // namespace platform
