#pragma once
// Numbered one-shot waits of one battle mode. Ids are handed out 0, 1, 2 ...
// and never reused during a run (-1 means no timer). A wait's callback runs
// before its record goes, so it may kill or add timers itself.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

class SimpleWaitTimer : public platform::ComponentOf<SimpleWaitTimer> {
public:
    struct TimerData {
        platform::TaskHandle task;
        std::function<void()> handlerFinish;
    };

    int32_t AddTimer(float sec, std::function<void()> OnFinished);
    // Unknown ids (and -1) are ignored; the callback never runs.
    void KillTimer(int32_t id);
    void KillAllTimer();
    int32_t NewTimerID() { return _timerID++; }
    bool Has(int32_t id) const { return dicWaitTimer.count(id) != 0; }

private:
    platform::Task Wait(int32_t id, float sec);

    int32_t _timerID = 0;
    std::map<int32_t, TimerData> dicWaitTimer;
};
