/*
 * Checks the two audio devices behind one interface: a silent one that only keeps time and records
 * calls, and one that plays through SDL's mixer. The silent device reads a clock supplied by the
 * test, so positions and endings can be checked exactly by setting a variable. The mixer runs in
 * real time, so its test uses long clips and loose bounds. The choice between the two is driven by
 * environment variables, which a guard object sets for each case.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MixerAudio.h"
#include "platform/audio/SilentAudio.h"

#include "support/EnvGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::audio::AudioCall;
using platform::audio::AudioClip;
using platform::audio::AudioSettings;
using platform::audio::MixerAudio;
using platform::audio::OpenAudioDevice;
using platform::audio::SilentAudio;

namespace {

// The length of a clip is its sample count over the rate: 0.1 s gives 4410 samples on one channel.
// The samples are all zero, as only the length matters here.
AudioClip Silence(std::string name, double seconds) {
    return AudioClip(std::move(name), std::vector<float>(static_cast<std::size_t>(seconds * 44100), 0.0f), 44100, 1);
}

// A silent device on a clock the test moves by hand.
class SilentAudioTest : public ::testing::Test {
protected:
    // Declared before the device, whose clock function reads it through this; a test moves time by
    // assigning to it.
    double now = 0;
    SilentAudio audio{9, [this] { return now; }};
    AudioClip second = Silence("second", 1.0);
};

}  // namespace

TEST_F(SilentAudioTest, EightPlusOneEffectChannelsAndTheMusicChannelAfterThem) {
    EXPECT_EQ(audio.EffectChannels(), 9);
    // Channels count from 0, so the music channel has the same number as there are effect
    // channels: effects are 0 to 8 and music is 9.
    EXPECT_EQ(audio.MusicChannel(), 9);
    EXPECT_EQ(audio.ChannelCount(), 10);
    SilentAudio small(3, [] { return 0.0; });
    EXPECT_EQ(small.MusicChannel(), 3);
    // With three effect channels the valid numbers are 0 to 3, so 3 is the music channel and 4 is
    // refused.
    EXPECT_TRUE(small.Play(3, second));
    EXPECT_FALSE(small.Play(4, second));
}

TEST_F(SilentAudioTest, RecordsPlayLoopAndStopInOrder) {
    ASSERT_TRUE(audio.Play(2, second, 0.5f));
    now = 0.25;
    ASSERT_TRUE(audio.Loop(audio.MusicChannel(), second));
    now = 0.75;
    audio.Stop(audio.MusicChannel());

    const auto& calls = audio.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, AudioCall::Kind::Play);
    EXPECT_EQ(calls[0].channel, 2);
    EXPECT_EQ(calls[0].clip, "second");
    EXPECT_FLOAT_EQ(calls[0].value, 0.5f);
    EXPECT_DOUBLE_EQ(calls[0].time, 0.0);
    EXPECT_EQ(calls[1].kind, AudioCall::Kind::Loop);
    EXPECT_EQ(calls[1].channel, 9);
    EXPECT_DOUBLE_EQ(calls[1].time, 0.25);
    EXPECT_EQ(calls[2].kind, AudioCall::Kind::Stop);
    EXPECT_EQ(calls[2].channel, 9);
    EXPECT_DOUBLE_EQ(calls[2].time, 0.75);
    EXPECT_FALSE(audio.IsPlaying(9));
    // Stop touches one channel only: the one-second clip begun at 0 is still running at 0.75.
    EXPECT_TRUE(audio.IsPlaying(2));
}

TEST_F(SilentAudioTest, AClipPlaysUntilItsLengthHasPassed) {
    // Starts away from zero, so a position taken from the clock itself instead of the start time
    // would show. The end is exclusive: at 11.0 the clip is over and its position drops back to 0.
    now = 10;
    ASSERT_TRUE(audio.Play(0, second));
    struct Case { double at; bool playing; float position; };
    const Case cases[] = {{10.0, true, 0.0f}, {10.4, true, 0.4f}, {10.999, true, 0.999f},
                          {11.0, false, 0.0f}, {12.0, false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        now = c.at;
        EXPECT_EQ(audio.IsPlaying(0), c.playing);
        EXPECT_NEAR(audio.Position(0), c.position, 1e-4);
    }
}

TEST_F(SilentAudioTest, ALoopWrapsItsPositionUntilStopped) {
    ASSERT_TRUE(audio.Loop(8, second));
    now = 3.25;
    EXPECT_TRUE(audio.IsPlaying(8));
    // Three full rounds are dropped from 3.25 s, which leaves 0.25.
    EXPECT_NEAR(audio.Position(8), 0.25f, 1e-4);
    audio.Stop(8);
    EXPECT_FALSE(audio.IsPlaying(8));
    EXPECT_EQ(audio.Position(8), 0.0f);
}

TEST_F(SilentAudioTest, PlayingAgainRestartsTheClipAndAnotherClipReplacesIt) {
    ASSERT_TRUE(audio.Play(1, second));
    now = 0.8;
    ASSERT_TRUE(audio.Play(1, second));
    // The first start would have ended at 1.0; restarted at 0.8, the clip runs to 1.8 and stands
    // at 0.7 now.
    now = 1.5;
    EXPECT_TRUE(audio.IsPlaying(1)) << "the restart runs its full length";
    EXPECT_NEAR(audio.Position(1), 0.7f, 1e-4);
    ASSERT_TRUE(audio.Play(1, Silence("short", 0.1)));
    // The short clip began at 1.5 and ended at 1.6. The long one would have run until 1.8, so
    // silence at 1.7 proves it was replaced.
    now = 1.7;
    EXPECT_FALSE(audio.IsPlaying(1)) << "the short clip replaced the long one";
}

TEST_F(SilentAudioTest, MutedChannelsKeepTimeAndVolumesAreKeptInRange) {
    audio.SetMute(3, true);
    ASSERT_TRUE(audio.Play(3, second));
    EXPECT_TRUE(audio.IsMuted(3));
    now = 0.5;
    EXPECT_TRUE(audio.IsPlaying(3));
    // A muted clip still ends on time, one second after its start.
    now = 1.0;
    EXPECT_FALSE(audio.IsPlaying(3));
    audio.SetMute(3, false);
    EXPECT_FALSE(audio.IsMuted(3));

    struct Case { float set, kept; };
    // Volumes are limited to the range 0 to 1, and the call log holds the limited value, not the
    // one passed in.
    for (const Case c : {Case{0.25f, 0.25f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.set);
        audio.SetVolume(4, c.set);
        EXPECT_FLOAT_EQ(audio.Volume(4), c.kept);
        EXPECT_EQ(audio.Calls().back().kind, AudioCall::Kind::Volume);
        EXPECT_FLOAT_EQ(audio.Calls().back().value, c.kept);
    }
    EXPECT_FLOAT_EQ(audio.Volume(5), 1.0f) << "fresh channels play at full volume";
    // Muting is logged as a number, 1 for on.
    EXPECT_EQ(audio.Calls()[0].kind, AudioCall::Kind::Mute);
    EXPECT_EQ(audio.Calls()[0].value, 1.0f);
}

TEST_F(SilentAudioTest, RefusedCallsChangeAndRecordNothing) {
    EXPECT_FALSE(audio.Play(-1, second));
    // Ten channels end at number 9, so the count itself is the first number out of range.
    EXPECT_FALSE(audio.Play(audio.ChannelCount(), second));
    // The channel is valid here; the clip is refused because it has no samples.
    EXPECT_FALSE(audio.Loop(0, AudioClip("empty", {}, 44100, 1)));
    // These calls return nothing, so the empty call log below is what shows they were ignored.
    audio.Stop(42);
    audio.SetVolume(-3, 0.5f);
    audio.SetMute(10, true);
    EXPECT_TRUE(audio.Calls().empty());
    EXPECT_FALSE(audio.IsPlaying(0));
    EXPECT_FALSE(audio.IsPlaying(-1));
    EXPECT_EQ(audio.Position(99), 0.0f);
}

TEST(OpenAudioDevice, ForcedSilentOrWithoutACardIsSilentAndNeverFails) {
    struct Case { const char* name; std::optional<std::string> lumoAudio, driver; };
    const Case cases[] = {
        {"forced", std::string("silent"), std::string("dummy")},
        {"no such driver", std::nullopt, std::string("no-such-driver")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guard for each case, so one case's variables do not carry over into the next.
        EnvGuard env;
        env.Set("LUMO_AUDIO", c.lumoAudio);
        env.Set("SDL_AUDIODRIVER", c.driver);
        // In the first case the driver name is a real one, so the silence comes from LUMO_AUDIO.
        // In the second that variable has no value, and the device falls back because the driver
        // cannot open.
        const auto device = OpenAudioDevice(AudioSettings{4});
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->Name(), "silent");
        EXPECT_EQ(device->EffectChannels(), 4);
    }
}

TEST(MixerAudio, PlaysThroughTheDummyDriverAndIsOpenOnlyOnce) {
    EnvGuard env;
    env.Set("LUMO_AUDIO", std::nullopt);
    env.Set("SDL_AUDIODRIVER", "dummy");
    auto device = OpenAudioDevice();
    // An SDL build may lack the dummy driver. The device is then the silent one, and the checks
    // below would not apply.
    if (std::string(device->Name()) != "mixer") GTEST_SKIP() << "SDL's dummy audio driver did not open";
    EXPECT_EQ(device->EffectChannels(), 9);

    // While the first device is alive, a direct Open gives null, and OpenAudioDevice turns the
    // same refusal into a silent device.
    EXPECT_EQ(MixerAudio::Open(AudioSettings{}), nullptr) << "the mixer is process-wide";
    EXPECT_STREQ(OpenAudioDevice()->Name(), "silent");

    // Long clips, so that nothing can end while the test runs.
    const AudioClip music("long", std::vector<float>(44100 * 60 * 2, 0.0f), 44100, 2);
    // One channel against two for the music: 2,646,000 and 5,292,000 samples both last 60 s.
    const AudioClip mono = Silence("mono", 60);
    ASSERT_TRUE(device->Loop(device->MusicChannel(), music, 0.5f));
    ASSERT_TRUE(device->Play(0, mono));
    ASSERT_TRUE(device->Play(1, mono)) << "a clip already converted plays again";
    EXPECT_TRUE(device->IsPlaying(device->MusicChannel()));
    EXPECT_TRUE(device->IsPlaying(0));
    // Playback runs in real time, so only an upper bound can be checked.
    EXPECT_LT(device->Position(0), 60.0f);
    device->SetMute(0, true);
    device->SetVolume(1, 0.3f);
    EXPECT_TRUE(device->IsPlaying(0)) << "muting does not stop";
    device->Stop(0);
    device->Stop(device->MusicChannel());
    EXPECT_FALSE(device->IsPlaying(0));
    EXPECT_FALSE(device->IsPlaying(device->MusicChannel()));
    EXPECT_TRUE(device->IsPlaying(1));

    // The first device has to be destroyed before the next Open, or it would be refused as above.
    device.reset();
    auto again = MixerAudio::Open(AudioSettings{});
    EXPECT_NE(again, nullptr) << "closing frees the mixer for the next device";
}
