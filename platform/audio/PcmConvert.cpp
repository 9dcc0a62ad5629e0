/*
 * Resamples and remaps clips as floats, with 16-bit output as a separate last step. For each
 * output frame ConvertPcm finds the matching source position and blends the two frames around it.
 * SourceValue picks or mixes the source channels for each of those reads.
 */
#include "platform/audio/PcmConvert.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {
namespace {

// The clip's value for output channel `c` at source frame `frame`.
float SourceValue(const AudioClip& clip, std::size_t frame, int c, int outChannels) {
    const auto& s = clip.samples();
    const int inChannels = clip.channels();
    const std::size_t base = frame * static_cast<std::size_t>(inChannels);
    if (inChannels == 1) return s[base];
    if (outChannels == 1) {
        float sum = 0;
        for (int i = 0; i < inChannels; ++i) sum += s[base + static_cast<std::size_t>(i)];
        return sum / static_cast<float>(inChannels);
    }
    return c < inChannels ? s[base + static_cast<std::size_t>(c)] : 0.0f;
}

}  // namespace

std::vector<float> ConvertPcm(const AudioClip& clip, int rate, int channels) {
    if (clip.empty() || rate < 1 || channels < 1) return {};
    const std::size_t inFrames = clip.frames();
    const double step = static_cast<double>(clip.sampleRate()) / rate;  // source frames per output frame
    // 100 frames at 22050 Hz played at 44100 give a step of 0.5 and 200 output frames.
    const auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) / step));
    std::vector<float> out(outFrames * static_cast<std::size_t>(channels));
    for (std::size_t j = 0; j < outFrames; ++j) {
        const double position = static_cast<double>(j) * step;
        const std::size_t i0 = std::min(static_cast<std::size_t>(position), inFrames - 1);
        // At the clip's end both indexes are the last frame, so it is held: with those 100 frames,
        // position 99.5 blends frame 99 with itself.
        const std::size_t i1 = std::min(i0 + 1, inFrames - 1);
        const auto fraction = static_cast<float>(position - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = SourceValue(clip, i0, c, channels);
            const float b = SourceValue(clip, i1, c, channels);
            out[j * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = a + (b - a) * fraction;
        }
    }
    return out;
}

std::vector<std::int16_t> ToS16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
        // NaN would pass through clamp and has no valid integer value, so non-finite samples
        // become silence. Scaling by 32767 keeps both sides equal: -1 gives -32767.
        const float clamped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    });
    return out;
}

}  // namespace platform::audio
