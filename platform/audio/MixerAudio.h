#pragma once
// The sound card through SDL_mixer. Every channel, music included, is a mixer
// channel playing an in-memory chunk made from our PCM; all of them are
// reserved so nothing else takes them. A clip is converted to the card's
// format the first time it plays and kept for the device's lifetime.
// Only one MixerAudio can be open at a time (the mixer is process-wide).

#include "platform/audio/AudioDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform::audio {

class MixerAudio final : public AudioDevice {
public:
    // Opens the card; null when it cannot (no device, the audio driver failed,
    // another MixerAudio is open), after an info log.
    static std::unique_ptr<MixerAudio> Open(const AudioSettings& settings);
    ~MixerAudio() override;

    const char* Name() const override { return "mixer"; }
    // What the card accepted.
    int DeviceFrequency() const { return m_frequency; }
    int DeviceChannels() const { return m_deviceChannels; }

protected:
    double Now() const override;
    bool Start(int channel, const AudioClip& clip, bool loop, float gain) override;
    void Halt(int channel) override;
    void ApplyGain(int channel, float gain) override;
    bool DeviceIsPlaying(int channel) const override;

private:
    struct Chunk;
    MixerAudio(int effectChannels, int frequency, int deviceChannels, bool floatSamples);
    Chunk* ChunkFor(const AudioClip& clip);

    int m_frequency;
    int m_deviceChannels;
    bool m_floatSamples;  // the card mixes 32-bit floats rather than 16-bit integers
    std::chrono::steady_clock::time_point m_epoch;
    std::unordered_map<std::uint64_t, std::unique_ptr<Chunk>> m_chunks;  // by clip id
};

}  // namespace platform::audio
