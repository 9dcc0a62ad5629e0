#include "app/ui/CustomActiveEvent.h"

void CustomActiveEvent::Start() {
    isStart = true;
    EnableEvent.Invoke();
}

void CustomActiveEvent::OnEnable() {
    // The first showing precedes the first frame, which raises it instead.
    if (isStart) EnableEvent.Invoke();
}

void CustomActiveEvent::OnDisable() { DisableEvent.Invoke(); }
