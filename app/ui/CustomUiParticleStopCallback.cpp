/*
 * Turns a particle stop or a countdown into one event, ignoring stops reported before Start.
 */
#include "app/ui/CustomUiParticleStopCallback.h"

void CustomUiParticleStopCallback::Start() {
    reportsStop = true;
    isStart = true;
    StartTimer();
}

void CustomUiParticleStopCallback::OnEnable() {
    if (isStart) StartTimer();
}

void CustomUiParticleStopCallback::OnDisable() { CancelInvoke(kTimerName); }

void CustomUiParticleStopCallback::StartTimer() {
    if (Time_Disable <= 0) return;
    // Dropping a pending timer first keeps a single countdown, which starts again from the full
    // time.
    CancelInvoke(kTimerName);
    Invoke(kTimerName, [this] { StopEvent.Invoke(); }, Time_Disable);
}

void CustomUiParticleStopCallback::OnParticleSystemStopped() {
    if (reportsStop) StopEvent.Invoke();
}
