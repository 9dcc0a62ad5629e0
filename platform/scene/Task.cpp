/*
 * Drives nested coroutines as one task. Begin runs to the first wait; each Step follows the child
 * links to the innermost promise, polls its wait and resumes that coroutine once the wait is over.
 * Awaiting a task links the two promises and jumps into the child, and FinalAwaiter unlinks them
 * and jumps back to the parent.
 */
#include "platform/scene/Task.h"

#include <algorithm>
#include <limits>

#include "platform/core/Time.h"

namespace platform {

namespace {
// Float frame steps (1/60 s is not exact) must still end a wait on the frame
// the arithmetic says; this tolerance is far below any frame length.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

bool TaskWait::Poll() {
    switch (kind) {
        case Kind::None:
        case Kind::NextFrame:
            return true;
        case Kind::Seconds:
            elapsed += static_cast<double>(Time::deltaTime());
            return elapsed + kTimeTolerance >= seconds;
        case Kind::SecondsRealtime:
            elapsed += static_cast<double>(Time::unscaledDeltaTime());
            return elapsed + kTimeTolerance >= seconds;
        case Kind::Until:
        case Kind::While:
            return test(subject);  // the awaiter already folds in which way round
    }
    return true;
}

double TaskWait::SecondsToWake(float timeScale, bool changed) const {
    switch (kind) {
        case Kind::Seconds:
            if (timeScale <= 0) return std::numeric_limits<double>::infinity();
            // Scaled time left is turned into real time: 2 s left at a scale of 0.5 takes 4 s. A
            // wait already passed gives 0, not a negative time.
            return std::max(0.0, seconds - elapsed) / timeScale;
        case Kind::SecondsRealtime:
            return std::max(0.0, seconds - elapsed);
        case Kind::Until:
        case Kind::While:
            return changed ? 0 : std::numeric_limits<double>::infinity();
        default:
            return 0;
    }
}

double Task::SecondsToWake(float timeScale, bool changed) const {
    if (done()) return 0;
    const promise_type* innermost = &handle_.promise();
    while (innermost->child != nullptr) innermost = innermost->child;
    return innermost->wait.SecondsToWake(timeScale, changed);
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& p = finished.promise();
    // With no awaiting task, control returns to whoever called resume. The frame stays suspended
    // at its end, so done() and Failure() can still read it.
    if (p.parent == nullptr) return std::noop_coroutine();
    // Without this, the next Step would follow the link to a finished child instead of polling the
    // parent's own wait.
    p.parent->child = nullptr;
    return Handle::from_promise(*p.parent);
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Task::await_suspend(Handle awaiting) noexcept {
    promise_type& child = handle_.promise();
    child.parent = &awaiting.promise();
    awaiting.promise().child = &child;
    // Returning the child's handle starts it by direct transfer, without a nested resume call on
    // the stack.
    return handle_;
}

void Task::await_resume() const {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

void Task::Begin() {
    if (handle_ && !handle_.done()) handle_.resume();
}

bool Task::Step() {
    if (done()) return false;
    promise_type* innermost = &handle_.promise();
    while (innermost->child != nullptr) innermost = innermost->child;
    if (!innermost->wait.Poll()) return false;
    // Cleared before the resume, because the task may store its next wait while it runs and a
    // later reset would wipe that out.
    innermost->wait = TaskWait{};
    Handle::from_promise(*innermost).resume();
    return true;
}

std::exception_ptr Task::Failure() const {
    return handle_ ? handle_.promise().exception : nullptr;
}

// Suspends even for a zero length, so WaitSeconds(0) still waits for a later poll.
bool WaitAwaiter::await_ready() const noexcept { return false; }

WaitAwaiter NextFrame() {
    WaitAwaiter a;
    a.wait.kind = TaskWait::Kind::NextFrame;
    return a;
}

WaitAwaiter WaitSeconds(float seconds) {
    WaitAwaiter a;
    a.wait.kind = TaskWait::Kind::Seconds;
    a.wait.seconds = seconds;
    return a;
}

WaitAwaiter WaitSecondsRealtime(float seconds) {
    WaitAwaiter a;
    a.wait.kind = TaskWait::Kind::SecondsRealtime;
    a.wait.seconds = seconds;
    return a;
}

}  // namespace platform
