#pragma once
// A device with no sound card: plays nothing, records every accepted call in
// order, and keeps each channel's clip "playing" for the clip's length on the
// clock it is given, so a headless game hears clips end when they would.

#include "platform/audio/AudioDevice.h"

#include <functional>
#include <vector>

namespace platform::audio {

class SilentAudio final : public AudioDevice {
public:
    // Seconds, never going back. Empty: the frame clock's unscaled real time.
    using TimeSource = std::function<double()>;

    explicit SilentAudio(int effectChannels = AudioSettings{}.effectChannels, TimeSource now = {});

    const char* Name() const override { return "silent"; }
    const std::vector<AudioCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

protected:
    double Now() const override { return m_now(); }
    bool Start(int, const AudioClip&, bool, float) override { return true; }
    void Halt(int) override {}
    void ApplyGain(int, float) override {}
    void OnCall(const AudioCall& call) override { m_calls.push_back(call); }

private:
    TimeSource m_now;
    std::vector<AudioCall> m_calls;
};

}  // namespace platform::audio
