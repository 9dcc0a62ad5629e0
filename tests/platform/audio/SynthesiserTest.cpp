/*
 * Generates the synthesiser's clips and measures the samples themselves: peak level, silence at
 * the edges, length, channel count and pitch. The fixture makes the clips once into a shared map,
 * which its tests read through `Clip`, while two helpers measure a window of frames. The plain
 * tests at the end call the synthesiser directly to check how names are resolved and that
 * generation is repeatable.
 */
#include "platform/audio/Synthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

using platform::audio::AudioClip;
using platform::audio::Synthesiser;

namespace {

// Every clip, made once for the whole suite.
class SynthesiserClips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = new std::map<std::string, AudioClip>();
        for (const auto& info : Synthesiser::Clips()) {
            // A clip that cannot be made is left out of the map here. The test over the whole list
            // then reports it by name.
            if (auto clip = Synthesiser::Make(info.name)) clips->emplace(info.name, std::move(*clip));
        }
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }
    // `at` throws for a missing name, so a test that uses an absent clip fails instead of
    // measuring an empty one.
    static const AudioClip& Clip(const std::string& name) { return clips->at(name); }
    static std::map<std::string, AudioClip>* clips;
};
std::map<std::string, AudioClip>* SynthesiserClips::clips = nullptr;

float MaxAbs(const AudioClip& clip, std::size_t firstFrame, std::size_t frameCount) {
    const auto channels = static_cast<std::size_t>(clip.channels());
    // The window is cut at the end of the clip, so a request that runs past it reads no sample
    // beyond the buffer. An empty window gives a peak of 0.
    const std::size_t end = std::min(clip.frames(), firstFrame + frameCount);
    float peak = 0;
    for (std::size_t i = firstFrame * channels; i < end * channels; ++i) {
        peak = std::max(peak, std::abs(clip.samples()[i]));
    }
    return peak;
}

// Pitch from the rate of sign changes of the first channel over a window.
double ZeroCrossingHz(const AudioClip& clip, double from, double to) {
    // Times are turned into frame numbers and the end is limited to the clip's length. Stepping by
    // `channels` stays on the first channel of the interleaved data. The window must hold at least
    // one frame, as its length is the divisor of the result.
    const auto channels = static_cast<std::size_t>(clip.channels());
    const auto first = static_cast<std::size_t>(from * clip.sampleRate());
    const auto last = std::min(clip.frames(), static_cast<std::size_t>(to * clip.sampleRate()));
    int crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        const float a = clip.samples()[(i - 1) * channels];
        const float b = clip.samples()[i * channels];
        if ((a < 0) != (b < 0)) ++crossings;
    }
    // A cycle changes sign twice, hence the division by 2. From 0.01 s to 0.15 s at 44100 Hz the
    // window is 6174 frames or 0.14 s, so 146 crossings give 73 cycles and about 521 Hz. One
    // crossing more or less moves the result by about 3.6 Hz.
    return crossings / 2.0 / (static_cast<double>(last - first) / clip.sampleRate());
}

}  // namespace

TEST_F(SynthesiserClips, EveryNamedClipIsMadeAudibleBelowFullScaleAndSilentAtItsEdges) {
    std::set<std::string> seen;
    for (const auto& info : Synthesiser::Clips()) {
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(seen.insert(info.name).second) << "name listed twice";
        // This must stop the test before `Clip` is called, which would throw for the missing name.
        ASSERT_TRUE(clips->count(info.name)) << "not made";
        const AudioClip& clip = Clip(info.name);
        EXPECT_EQ(clip.name(), info.name);
        EXPECT_EQ(clip.sampleRate(), 44100);
        EXPECT_GT(clip.frames(), 0u);
        EXPECT_GT(clip.length(), 0.0f);
        float peak = 0;
        for (float s : clip.samples()) {
            // A NaN would pass unnoticed through `std::max`, because comparing with it is false
            // and the old peak is kept.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_LT(peak, 0.9f) << "would clip";
        EXPECT_GT(peak, 0.2f) << "barely audible";
        // Fades at both ends: a clip never starts or stops on a step.
        EXPECT_LT(MaxAbs(clip, 0, 1), 1e-3f);
        EXPECT_LT(MaxAbs(clip, clip.frames() - 1, 1), 1e-3f);
    }
    EXPECT_GE(seen.size(), 30u);
}

TEST_F(SynthesiserClips, LoopsJoinInSilenceAndHaveUsableLengths) {
    struct Case { const char* name; float minSeconds, maxSeconds; int channels; };
    const Case cases[] = {
        {"music_calm", 20, 30, 2},
        {"music_battle", 15, 30, 2},
        {"alarm_loop", 0.5f, 2, 1},
        {"matching_loop", 1, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClip& clip = Clip(c.name);
        EXPECT_GE(clip.length(), c.minSeconds);
        EXPECT_LE(clip.length(), c.maxSeconds);
        EXPECT_EQ(clip.channels(), c.channels);
        // Integer division makes this 220 frames.
        const std::size_t edge = 44100 * 5 / 1000;  // 5 ms either side of the join
        EXPECT_LT(MaxAbs(clip, 0, edge), 0.05f);
        EXPECT_LT(MaxAbs(clip, clip.frames() - edge, edge), 0.05f);
    }
    // The complete set of looping clips is compared, so a clip that gains or loses its loop flag
    // fails here even if it has no entry in the table above.
    std::set<std::string> loops;
    for (const auto& info : Synthesiser::Clips()) {
        if (info.loop) loops.insert(info.name);
    }
    EXPECT_EQ(loops, (std::set<std::string>{"music_calm", "music_battle", "alarm_loop", "matching_loop"}));
}

TEST_F(SynthesiserClips, MatchNotesClimbAPentatonicScale) {
    double previous = 0;
    for (int n = 1; n <= Synthesiser::kMatchNotes; ++n) {
        const std::string name = Synthesiser::MatchClipName(n);
        SCOPED_TRACE(name);
        // The first 10 ms are skipped, and the window ends at 0.15 s so that it covers the early
        // part of the note.
        const double hz = ZeroCrossingHz(Clip(name), 0.01, 0.15);
        if (n == 1) {
            EXPECT_NEAR(hz, 523.25, 523.25 * 0.02);  // C5
        } else {
            // A pentatonic step is two or three semitones: 12 % or 19 % higher.
            EXPECT_GT(hz / previous, 1.09);
            // The bounds leave out neighbouring intervals: one semitone is a ratio of about 1.06
            // and four are about 1.26, while two and three give 1.12 and 1.19.
            EXPECT_LT(hz / previous, 1.22);
        }
        previous = hz;
    }
}

TEST(Synthesiser, NamesMatchNotesAndRefusesUnknownClips) {
    EXPECT_EQ(Synthesiser::MatchClipName(1), "match_01");
    EXPECT_EQ(Synthesiser::MatchClipName(12), "match_12");
    // Note numbers outside 1 to 12 are clamped to the nearest end, so the result still names an
    // existing clip.
    EXPECT_EQ(Synthesiser::MatchClipName(0), "match_01");
    EXPECT_EQ(Synthesiser::MatchClipName(40), "match_12");
    EXPECT_FALSE(Synthesiser::Make("match_13"));
    EXPECT_FALSE(Synthesiser::Make(""));
    // Names are matched with their case.
    EXPECT_FALSE(Synthesiser::Make("Card_Flip"));
}

TEST(Synthesiser, MakesTheSameSamplesEveryTime) {
    // Noise is seeded per clip, so two runs of the game sound alike.
    const auto a = Synthesiser::Make("card_deal");
    const auto b = Synthesiser::Make("card_deal");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->samples(), b->samples());
    // Equal samples do not mean equal identity: each call to `Make` gives its clip a new id.
    EXPECT_NE(a->id(), b->id());
}
