// Hints. The automatic hint and the hint button come with the hint work;
// until then no hint is shown, and stopping the timer only ends its task.

#include "play/InGameMgr.h"

void InGameMgr::StartAutoHintTimer() {}

void InGameMgr::KillAutoHintTimer() {
    StopTask(handleAutoHintTimer);
    handleAutoHintTimer.Reset();
}

void InGameMgr::KillHint() {
    StopTask(handleHint);
    handleHint.Reset();
    isHintShowing = false;
}
