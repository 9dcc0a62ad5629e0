/*
 * Cuts incoming samples to whole frames and derives frame count and duration from what is stored.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>

namespace platform::audio {
namespace {

// Relaxed ordering is enough because only the uniqueness of the number matters, not its order
// against other memory.
std::uint64_t NextClipId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
    : m_name(std::move(name)), m_id(NextClipId()) {
    // Rate and channels stay 0 here, which frames() and length() test before dividing.
    if (sampleRate < 1 || channels < 1) return;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_samples = std::move(samples);
    // With 7 stereo samples, 7 % 2 = 1, so 6 remain.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<std::size_t>(channels));
}

std::size_t AudioClip::frames() const {
    return m_channels > 0 ? m_samples.size() / static_cast<std::size_t>(m_channels) : 0;
}

float AudioClip::length() const {
    return m_sampleRate > 0 ? static_cast<float>(static_cast<double>(frames()) / m_sampleRate) : 0.0f;
}

}  // namespace platform::audio
