/*
 * Turns changes of activity and of the enabled flag into lifecycle calls, and passes tasks and
 * timers on to the engine. The flags record which calls have run, so repeated notifications do
 * nothing more. The task and timer counts let the stop, cancel and query methods return without
 * searching the engine's lists when there is nothing to find.
 */
#include "platform/scene/Component.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {

Component::~Component() = default;

Engine& Component::engine() const { return gameObject_->engine(); }

void Component::NotifyActive() {
    if (destroyed_ || !gameObject_->activeInHierarchy()) return;
    if (!awoken_) {
        // Set before the call, so a notification raised inside Awake cannot run it twice.
        awoken_ = true;
        Awake();
        if (destroyed_ || !gameObject_->activeInHierarchy()) return;  // Awake deactivated it
    }
    // Such a nested notification may already have run OnEnable, which enableNotified_ shows here.
    if (!enabled_ || enableNotified_) return;
    enableNotified_ = true;
    engine().Wake(*this);
    if (!started_) engine().QueueStart(*this);
    OnEnable();
}

void Component::NotifyInactive() {
    if (enableNotified_) {
        enableNotified_ = false;
        OnDisable();
    }
    // Checks the object, not the enabled flag: tasks outlive a disabled component but not an
    // inactive object.
    if (runningTasks_ > 0 && !gameObject_->activeInHierarchy()) engine().StopTasksOf(*this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) {
        NotifyActive();
    } else if (enableNotified_) {
        // Cleared first, so a deactivation from within OnDisable does not call it again.
        enableNotified_ = false;
        OnDisable();
    }
}

TaskHandle Component::StartTask(Task task) { return engine().StartTask(std::move(task), *this); }

void Component::StopTask(const TaskHandle& handle) {
    if (handle.run_) engine().StopTask(*handle.run_);
}

void Component::StopAllTasks() {
    if (runningTasks_ > 0) engine().StopTasksOf(*this);
}

void Component::Invoke(std::string name, std::function<void()> fn, float delaySeconds) {
    engine().AddTimer(*this, std::move(name), std::move(fn), delaySeconds, 0);
}

void Component::InvokeRepeating(std::string name, std::function<void()> fn, float delaySeconds,
                                float rateSeconds) {
    // Written as a negation so NaN is refused too; a rate of 0 is what Invoke passes for a timer
    // that fires once.
    if (!(rateSeconds > 0)) {
        LUMO_LOG_ERROR("InvokeRepeating '" + name + "' on '" + gameObject_->name() +
                       "': the repeat rate must be above 0");
        return;
    }
    engine().AddTimer(*this, std::move(name), std::move(fn), delaySeconds, rateSeconds);
}

void Component::CancelInvoke(std::string_view name) {
    // A null name, as passed by the overload below, stands for every timer of this component.
    if (timers_ > 0) engine().CancelTimers(*this, &name);
}

void Component::CancelInvoke() {
    if (timers_ > 0) engine().CancelTimers(*this, nullptr);
}

bool Component::IsInvoking(std::string_view name) const {
    return timers_ > 0 && engine().HasTimer(*this, &name);
}

bool Component::IsInvoking() const { return timers_ > 0; }

}  // namespace platform
