#pragma once
// Tasks: work that spans frames, written as C++20 coroutines.
//
//   platform::Task Banner::Show() {
//       co_await platform::WaitSeconds(0.5f);
//       co_await platform::WaitUntil([this] { return closed; });
//       co_await FadeOut();              // a nested task runs to its end first
//   }
//   handle = StartTask(Show());           // Component::StartTask
//
// A Task does nothing until it is started (by Component::StartTask, or by
// being awaited inside another task). Started, it runs at once up to its first
// wait, then the engine polls that wait once per frame in the tasks stage and
// resumes the task when the wait is over. A wait never ends in the frame it
// began, so every wait takes at least one frame.
//
// Timed waits add up each frame's delta (scaled for WaitSeconds, unscaled for
// WaitSecondsRealtime) from the frame after the wait began, and end on the
// first frame where the sum reaches the wait (within 1e-5 s, so that float
// frame steps such as 1/60 s land on exact frame counts). At 1/60 s per frame,
// WaitSeconds(0.5f) begun during frame N ends in the tasks stage of frame N+30.
// WaitUntil and WaitWhile test their condition at once (no wait when it already
// holds) and then once per frame. A window at rest steps no frames, so a
// condition must read state that changes on the main thread in a frame or
// through Dispatch: see Engine::SecondsUntilNextChange.
//
// Only the awaitables of this file (and other Tasks) may be awaited inside a
// Task; a layer with its own "wait for X" builds it from WaitUntil.

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace platform {

class Component;
class Engine;

// What a suspended task waits for. Plain data, polled once per frame.
struct TaskWait {
    enum class Kind : unsigned char { None, NextFrame, Seconds, SecondsRealtime, Until, While };
    Kind kind = Kind::None;
    double seconds = 0;                        // Seconds / SecondsRealtime: length of the wait
    double elapsed = 0;                        // time added up so far
    bool (*test)(const void*) = nullptr;       // Until / While: the condition...
    const void* subject = nullptr;             // ...and what it is tested on

    // Called once per frame after the frame the wait began; true when it is over.
    bool Poll();
    // Seconds of real time before Poll can answer true at the given time
    // scale: 0 when it must be polled next frame (a frame wait), infinity for
    // scaled time that stands still. A condition can only turn when something
    // changes: 0 when something has changed since it was last tested
    // (`changed`), else infinity.
    double SecondsToWake(float timeScale, bool changed) const;
};

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        TaskWait wait;                       // set while suspended on a wait
        promise_type* child = nullptr;       // the nested task this one awaits
        promise_type* parent = nullptr;      // the task awaiting this one
        std::exception_ptr exception;        // ends the task; rethrown in the awaiting task
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task runs it inside the awaiting one: it starts at once, and
    // the awaiting task continues in the same frame as soon as it ends.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const;

private:
    friend class Engine;
    explicit Task(Handle handle) : handle_(handle) {}

    // Runs the task up to its first wait (or its end).
    void Begin();
    // Polls the innermost wait and resumes the task if the wait is over;
    // true when it resumed.
    bool Step();
    // The exception that ended the task, if any.
    std::exception_ptr Failure() const;
    // The innermost wait's TaskWait::SecondsToWake.
    double SecondsToWake(float timeScale, bool changed) const;

    Handle handle_;
};

// Awaitables. Each stores its wait in the awaiting task's promise.
struct WaitAwaiter {
    TaskWait wait;
    bool await_ready() const noexcept;
    void await_suspend(Task::Handle awaiting) const noexcept { awaiting.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// The condition object lives in this awaiter, which the language keeps alive
// until the task resumes; the wait points at it, so no allocation is needed.
template <class Predicate>
struct ConditionAwaiter {
    Predicate predicate;
    bool untilTrue;

    static bool Test(const void* self) {
        auto* me = static_cast<const ConditionAwaiter*>(self);
        return static_cast<bool>(const_cast<Predicate&>(me->predicate)()) == me->untilTrue;
    }
    bool await_ready() const { return Test(this); }
    void await_suspend(Task::Handle awaiting) const noexcept {
        TaskWait& w = awaiting.promise().wait;
        w = TaskWait{};
        w.kind = untilTrue ? TaskWait::Kind::Until : TaskWait::Kind::While;
        w.test = &Test;
        w.subject = this;
    }
    void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter WaitSeconds(float seconds);          // scaled time
WaitAwaiter WaitSecondsRealtime(float seconds);  // unscaled time

template <class Predicate>
ConditionAwaiter<Predicate> WaitUntil(Predicate predicate) {
    return {std::move(predicate), true};
}
template <class Predicate>
ConditionAwaiter<Predicate> WaitWhile(Predicate predicate) {
    return {std::move(predicate), false};
}

namespace detail {
// One started task, shared by the engine's task list and the handles to it.
struct TaskRun {
    Task task;                   // owns the coroutine frames
    Component* owner = nullptr;
    long long suspendedFrame = 0;  // engine frame of the last suspension
    bool running = true;         // false once ended or stopped
    bool resuming = false;       // its code is executing: destroying waits for it to suspend
};
}  // namespace detail

// Refers to a started task. Stays valid after the task ends; an empty handle
// refers to nothing and is never running.
class TaskHandle {
public:
    TaskHandle() = default;
    bool IsRunning() const { return run_ && run_->running; }
    void Reset() { run_.reset(); }
    bool operator==(const TaskHandle& other) const { return run_ == other.run_; }

private:
    friend class Engine;
    friend class Component;
    explicit TaskHandle(std::shared_ptr<detail::TaskRun> run) : run_(std::move(run)) {}
    std::shared_ptr<detail::TaskRun> run_;
};

}  // namespace platform
