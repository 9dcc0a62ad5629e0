/*
 * Checks the conversion of a clip's float samples to another rate and channel count, the step from
 * float to 16-bit samples, and the format rules AudioClip applies on construction. Samples are
 * interleaved, so a frame holds one value per channel and buffer sizes are frames times channels.
 */
#include "platform/audio/PcmConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using platform::audio::AudioClip;
using platform::audio::ConvertPcm;
using platform::audio::ToS16;

TEST(PcmConvert, MonoAtHalfRateBecomesStereoAtTheCardsRate) {
    // 0.1 s of a 441 Hz sine at 22050 Hz.
    std::vector<float> mono(2205);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 22050.0));
    }
    const AudioClip clip("sine", mono, 22050, 1);
    const auto out = ConvertPcm(clip, 44100, 2);
    // 2205 frames at 22050 Hz last 0.1 s, which is 4410 frames at 44100 Hz, each with two samples.
    ASSERT_EQ(out.size(), 4410u * 2);
    // The odd stride visits even and odd output frames, so both source positions and the points
    // halfway between them are compared.
    for (std::size_t j = 0; j < 4410; j += 37) {
        SCOPED_TRACE(j);
        const double expected = 0.5 * std::sin(2 * std::numbers::pi * 441.0 * j / 44100.0);
        EXPECT_NEAR(out[j * 2], expected, 0.01);
        EXPECT_EQ(out[j * 2], out[j * 2 + 1]) << "mono feeds both sides";
    }
}

TEST(PcmConvert, ChannelsAreAveragedOrLeftSilent) {
    const AudioClip stereo("lr", {0.2f, 0.6f, -0.4f, 0.0f}, 44100, 2);
    // Each frame is averaged: (0.2 + 0.6) / 2 = 0.4 and (-0.4 + 0.0) / 2 = -0.2.
    EXPECT_EQ(ConvertPcm(stereo, 44100, 1), (std::vector<float>{0.4f, -0.2f}));
    EXPECT_EQ(ConvertPcm(stereo, 44100, 4),
              (std::vector<float>{0.2f, 0.6f, 0.0f, 0.0f, -0.4f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(ConvertPcm(AudioClip("none", {}, 44100, 1), 44100, 2).empty());
    EXPECT_TRUE(ConvertPcm(stereo, 0, 2).empty());
}

TEST(PcmConvert, SixteenBitSamplesClampAtFullScale) {
    // The scale is 32767 on both sides, so -1 gives -32767 and not -32768. 0.5 gives 16383.5,
    // which rounds to 16384, and NaN becomes silence.
    EXPECT_EQ(ToS16({0.0f, 1.0f, -1.0f, 0.5f, 3.0f, -3.0f, NAN}),
              (std::vector<std::int16_t>{0, 32767, -32767, 16384, 32767, -32767, 0}));
}

TEST(AudioClip, DropsAPartialFrameAndRefusesABadFormat) {
    const AudioClip odd("odd", {0.1f, 0.2f, 0.3f}, 44100, 2);
    EXPECT_EQ(odd.frames(), 1u);
    EXPECT_EQ(odd.samples().size(), 2u);
    const AudioClip second("second", std::vector<float>(44100, 0.0f), 44100, 1);
    EXPECT_FLOAT_EQ(second.length(), 1.0f);
    EXPECT_TRUE(AudioClip("bad", {0.1f}, 0, 1).empty());
    EXPECT_TRUE(AudioClip("bad", {0.1f}, 44100, 0).empty());
}
