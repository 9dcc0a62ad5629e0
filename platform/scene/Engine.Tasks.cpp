// The tasks stage: starting, stepping and stopping coroutine tasks.
#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

std::string Describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

TaskHandle Engine::StartTask(Task task, Component& owner) {
    if (!task.valid() || task.done()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        LUMO_LOG_ERROR("StartTask: '" + owner.gameObject().name() +
                       "' is inactive, so the task was not started");
        return {};
    }
    auto run = std::make_shared<detail::TaskRun>();
    run->task = std::move(task);
    run->owner = &owner;
    ++owner.runningTasks_;
    tasks_.push_back(run);
    Resume(*run, true);
    return TaskHandle(std::move(run));
}

void Engine::StopTask(detail::TaskRun& run) {
    if (!run.running) return;
    NoteChange();
    run.running = false;
    if (run.owner != nullptr) --run.owner->runningTasks_;
    run.owner = nullptr;
    tasksDirty_ = true;
    // A task stopping itself (say, by deactivating its own object) keeps its
    // frames until it next suspends; Resume frees them then.
    if (run.resuming) return;
    Task dying = std::move(run.task);
}

void Engine::StopTasksOf(Component& owner) {
    // Index loop: freeing a task's frames may start or stop others.
    for (std::size_t i = 0; i < tasks_.size() && owner.runningTasks_ > 0; ++i) {
        detail::TaskRun* run = tasks_[i].get();
        if (run->running && run->owner == &owner) StopTask(*run);
    }
}

void Engine::Resume(detail::TaskRun& run, bool first) {
    run.resuming = true;
    bool resumed = true;
    if (first) run.task.Begin();
    else resumed = run.task.Step();
    run.resuming = false;
    if (resumed) NoteChange();  // a wait polled and not over changes nothing

    if (!run.running) {  // stopped while it ran
        Task dying = std::move(run.task);
        return;
    }
    if (!run.task.done()) {
        run.suspendedFrame = frame_;
        return;
    }
    if (std::exception_ptr failure = run.task.Failure()) {
        std::string where = run.owner ? run.owner->gameObject().name() : std::string("?");
        LUMO_LOG_ERROR("Task on '" + where + "' ended by an exception: " + Describe(failure));
    }
    StopTask(run);
}

void Engine::RunTasks() {
    // Tasks started during this stage already ran up to their first wait.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::TaskRun* run = tasks_[i].get();
        if (!run->running || run->suspendedFrame == frame_) continue;
        Resume(*run, false);
    }
    if (!tasksDirty_) return;
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const auto& run) { return !run->running; }),
                 tasks_.end());
    tasksDirty_ = false;
}

}  // namespace platform
