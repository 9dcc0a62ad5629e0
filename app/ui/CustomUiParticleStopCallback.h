#pragma once
// Raises StopEvent when its particle effect stops (the effect reports it
// through OnParticleSystemStopped) or, when Time_Disable is above 0, that
// many seconds after its first frame and after every later showing.

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

class CustomUiParticleStopCallback : public platform::Component {
public:
    CustomUiParticleStopCallback() = default;

    static constexpr const char* kTimerName = "ParticleStop_Invoke";

    float Time_Disable = 0;  // seconds
    platform::Event<> StopEvent;
    bool isStart = false;
    // Set on the first frame: the effect reports its stop.
    bool reportsStop = false;

    void OnParticleSystemStopped();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartTimer();
};
