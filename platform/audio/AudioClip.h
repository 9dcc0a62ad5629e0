#pragma once
// A sound held in memory: interleaved float PCM in [-1, 1] with its sample rate
// and channel count. Clips are immutable once made; devices convert them to
// their own format when first played and cache the result under id().

#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio {

class AudioClip {
public:
    // samples are interleaved frames (channels values per frame); a trailing
    // partial frame is dropped. A rate or channel count below 1 makes an empty clip.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels);

    const std::string& name() const { return m_name; }
    const std::vector<float>& samples() const { return m_samples; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::size_t frames() const;
    // Seconds.
    float length() const;
    bool empty() const { return m_samples.empty(); }
    // Unique per made clip (copies share it, as they share the content).
    std::uint64_t id() const { return m_id; }

private:
    std::string m_name;
    std::vector<float> m_samples;
    int m_sampleRate = 0;
    int m_channels = 0;
    std::uint64_t m_id = 0;
};

}  // namespace platform::audio
