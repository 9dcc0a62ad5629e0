/*
 * Runs one coroutine per wait and keeps its handle and callback in a map by id; whichever comes
 * first, the end of the wait or a kill, takes the record out.
 */
#include "battle/SimpleWaitTimer.h"

int32_t SimpleWaitTimer::AddTimer(float sec, std::function<void()> OnFinished) {
    const int32_t id = _timerID++;
    // The record first: a wait of 0 s still ends in a later frame.
    dicWaitTimer[id].handlerFinish = std::move(OnFinished);
    platform::TaskHandle handle = StartTask(Wait(id, sec));
    auto it = dicWaitTimer.find(id);
    if (it != dicWaitTimer.end()) it->second.task = handle;
    return id;
}

platform::Task SimpleWaitTimer::Wait(int32_t id, float sec) {
    co_await platform::WaitSeconds(sec);
    auto it = dicWaitTimer.find(id);
    if (it == dicWaitTimer.end()) co_return;
    // A copy runs, and the erase below goes by id, because the callback may kill its own timer and
    // so destroy the stored function and the iterator.
    std::function<void()> handler = it->second.handlerFinish;
    it->second.task.Reset();  // finishing: nothing left to stop
    if (handler) handler();
    dicWaitTimer.erase(id);
}

void SimpleWaitTimer::KillTimer(int32_t id) {
    auto it = dicWaitTimer.find(id);
    if (it == dicWaitTimer.end()) return;
    platform::TaskHandle task = it->second.task;
    dicWaitTimer.erase(it);
    if (task.IsRunning()) StopTask(task);
}

void SimpleWaitTimer::KillAllTimer() {
    std::map<int32_t, TimerData> all;
    all.swap(dicWaitTimer);
    for (auto& [id, data] : all) {
        if (data.task.IsRunning()) StopTask(data.task);
    }
}
