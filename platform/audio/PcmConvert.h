#pragma once
// Turning a clip into what a sound card plays: another sample rate (linear
// interpolation), another channel count, 16-bit integers.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <vector>

namespace platform::audio {

// Interleaved float frames at `rate` with `channels` channels. A mono clip
// feeds every channel; several channels into one are averaged; output channels
// the clip lacks (beyond its left and right) stay silent. Empty for an empty
// clip or a rate or channel count below 1.
std::vector<float> ConvertPcm(const AudioClip& clip, int rate, int channels);

// Signed 16-bit samples, clamped to full scale.
std::vector<std::int16_t> ToS16(const std::vector<float>& samples);

}  // namespace platform::audio
