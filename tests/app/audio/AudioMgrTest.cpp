// The audio manager on a headless screen: eight effect channels, the 70 %
// repeat rule, volumes and mutes, the loop and the music, and the sound asset.

#include <cmath>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/audio/AudioOutput.h"
#include "app/audio/AudioSource.h"
#include "app/audio/GameSoundAssetData.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/SilentAudio.h"
#include "platform/input/Camera.h"
#include "platform/scene/Object.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

using platform::audio::AudioCall;
using platform::audio::AudioClip;

// A clip of `seconds` at 100 samples a second.
const AudioClip* TestClip(const std::string& name, float seconds) {
    // The clip library is static and outlives a single test, so a name is built once and then
    // reused. A later call with the same name but another length gets the first clip, which is why
    // tests give clips of different lengths different names.
    auto& clips = AudioOutput::Clips();
    // Rounding matters because seconds * 100 is a float product: one that lands just under a whole
    // number would lose a sample if it were cut off. 0.3 s gives 30 samples, which at 100 a second
    // last 0.3 s again.
    if (!clips.Contains(name))
        clips.Add(AudioClip(name, std::vector<float>(static_cast<size_t>(std::lround(seconds * 100)), 0.1f), 100, 1));
    return clips.Find(name);
}

// Fixture for tests that need a live manager in a scene. They drive it through mgr, let time pass
// with Frames (60 to the second), and read the results from the call log and channel state of
// window->audio().
class AudioMgrTest : public ui_test::UiSceneTest {
protected:
    // The base SetUp has to run first, since Build and window come from it. The manager is fetched
    // only after the scene has its Main Camera, the object it lives on.
    void SetUp() override {
        UiSceneTest::SetUp();
        Build([] {
            platform::CreateGameObject("Main Camera").AddComponent<platform::Camera>();
        });
        mgr = &AudioMgr::Instance();
        // Drops whatever the device logged while the scene was built, so that a test's counts and
        // indexes start at its own first call.
        window->audio().ClearCalls();
    }
    // Device plays of one-shots and loops, in order.
    std::vector<AudioCall> Plays(AudioCall::Kind kind = AudioCall::Kind::Play) const {
        // The log grows until ClearCalls, so the result covers everything since the last clear.
        // Tests either clear first or compare sizes before and after a call.
        std::vector<AudioCall> plays;
        for (const auto& call : window->audio().Calls())
            if (call.kind == kind) plays.push_back(call);
        return plays;
    }

    // Refers to the manager of the scene built in SetUp. A test that builds another scene must ask
    // Instance() again instead of going on with this pointer.
    AudioMgr* mgr = nullptr;
};

TEST_F(AudioMgrTest, LivesOnTheMainCameraWithItsTenChannels) {
    EXPECT_EQ(mgr->gameObject().name(), "Main Camera");
    // Asserted rather than expected, because the loop below indexes eight channels and must not
    // run past a shorter list.
    ASSERT_EQ(mgr->AudioChannel.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mgr->AudioChannel[i]->gameObject().name(), "AudioChannel0" + std::to_string(i));
        EXPECT_FALSE(mgr->AudioChannel[i]->loop);
    }
    EXPECT_EQ(mgr->BGMChannel->gameObject().name(), "BGMChannel");
    EXPECT_TRUE(mgr->BGMChannel->loop);
    EXPECT_EQ(mgr->LoopAudioChannel->gameObject().name(), "LoopAudioChannel");
    EXPECT_TRUE(mgr->LoopAudioChannel->loop);
    // A second request finds the manager already there and does not make another one.
    EXPECT_EQ(&AudioMgr::Instance(), mgr);
}

// Time is moved by frames between requests, and each request is judged against the copy that
// started last, not against the first one.
TEST_F(AudioMgrTest, ARepeatWaitsUntilThirtyPercentOfTheLatestCopyHasPlayed) {
    // The same 1 s effect asked for at 0, 0.2, 0.4, 0.6 and 0.8 s.
    struct Case { const char* name; bool allowDuplication; std::vector<bool> plays; };
    // Guarded, a copy of the 1 s clip blocks repeats for its first 0.3 s. The copy from 0 s
    // refuses the request at 0.2 s and lets 0.4 s through. That one is now the latest, so 0.6 s is
    // only 0.2 s into it and refused, while 0.8 s is 0.4 s into it and plays.
    const Case cases[] = {
        {"guarded", false, {true, false, true, false, true}},
        {"duplicates allowed", true, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own clip name, so copies left from one case cannot block the other.
        const AudioClip* clip = TestClip(std::string("repeat_") + c.name, 1.0f);
        for (size_t i = 0; i < c.plays.size(); ++i) {
            SCOPED_TRACE(i);
            // The log is not cleared between requests, so the growth in its size tells whether
            // this one request reached the device.
            const size_t before = Plays().size();
            mgr->PlaySFX(clip, -1, c.allowDuplication);
            EXPECT_EQ(Plays().size() - before, c.plays[i] ? 1u : 0u);
            Frames(12);  // 0.2 s
        }
        // The last copy starts at 0.8 s and ends at 1.8 s. The loop stops at 1.0 s and 90 frames
        // add 1.5 s, so the list must have been emptied by then.
        Frames(90);  // every copy has ended
        EXPECT_TRUE(mgr->PlayingSFX_List.empty());
    }
}

TEST_F(AudioMgrTest, AtMostEightEffectsOverlapAndAFreedChannelIsTakenFirst) {
    // Nine different names keep the repeat rule out of the way, so the only reason left for
    // refusing the ninth is that no channel is free.
    for (int i = 0; i < 9; ++i) mgr->PlaySFX(TestClip("overlap_" + std::to_string(i), 1.0f));
    const auto plays = Plays();
    ASSERT_EQ(plays.size(), 8u) << "the ninth effect is silent";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(plays[i].channel, i);
    EXPECT_EQ(mgr->PlayingSFX_List.size(), 8u);

    // 70 frames are about 1.17 s, just longer than the 1 s clips.
    Frames(70);  // all eight ended
    ASSERT_TRUE(mgr->PlayingSFX_List.empty());
    // Without this the eight earlier plays would stay in the log and after[4] would be one of
    // them.
    window->audio().ClearCalls();
    // Channels 0, 1 and 3 stay busy; 2 frees first.
    mgr->PlaySFX(TestClip("long_a", 2.0f));
    mgr->PlaySFX(TestClip("long_b", 2.0f));
    mgr->PlaySFX(TestClip("short", 0.2f));
    mgr->PlaySFX(TestClip("long_c", 2.0f));
    // 20 frames are about 0.33 s: the 0.2 s clip on channel 2 has ended, while the 2 s clips on 0,
    // 1 and 3 still play. The next effect must go to 2, although 4 to 7 are free as well.
    Frames(20);
    mgr->PlaySFX(TestClip("next", 0.5f));
    const auto after = Plays();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[4].clip, "next");
    EXPECT_EQ(after[4].channel, 2);
}

TEST_F(AudioMgrTest, EffectVolumeIsTheKeysVolumeTimesTheMultiplier) {
    GameSoundAssetData asset;
    asset.clips = &AudioOutput::Clips();
    TestClip("vol_clip", 0.3f);
    // The entries carry a null clip and only the name vol_clip, which is in the library that
    // asset.clips points to. Init comes after the list is filled, because it builds the lookup by
    // key from it.
    asset.data_list_ = {{"KEY_HALF", nullptr, "vol_clip", 0.5f},
                        {"KEY_ZERO", nullptr, "vol_clip", 0.0f},
                        {"KEY_QUARTER", nullptr, "vol_clip", 0.25f}};
    asset.Init();
    mgr->AssetData_GameSound = asset;
    struct Case { const char* key; float apm; float scale; };
    // The scale is the key's volume times the multiplier: 0.5 x 2 = 1.0, 0.25 x 2 = 0.5 and 0.25 x
    // 1 = 0.25. A stored 0 is not multiplied, as that would give silence; the clip plays at 1.0.
    const Case cases[] = {
        {"KEY_HALF", 2.0f, 1.0f},      // the shipped default: full scale
        {"KEY_QUARTER", 2.0f, 0.5f},
        {"KEY_ZERO", 2.0f, 1.0f},      // no volume: the clip's own
        {"KEY_QUARTER", 1.0f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " x " + std::to_string(c.apm));
        // The multiplier is read through a callback, which holds its own copy of apm and so does
        // not depend on the loop variable.
        AudioMgr::SetVolumeApmSource([apm = c.apm] { return apm; });
        window->audio().ClearCalls();
        // All four cases play the same vol_clip with no frame in between, which the repeat rule
        // would refuse; passing true lets the duplicates through.
        mgr->PlaySFX_Key(c.key, true);
        const auto plays = Plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_FLOAT_EQ(plays[0].value, c.scale);
    }
    window->audio().ClearCalls();
    // An empty key and an unknown one are both ignored: no call reaches the device and nothing
    // fails.
    mgr->PlaySFX_Key("");
    mgr->PlaySFX_Key("KEY_NOT_IN_THE_ASSET");
    EXPECT_TRUE(Plays().empty());
}

// Muting treats the two kinds differently: a loop that is already playing keeps its channel and is
// silenced there, while new loops and effects are not started at all.
TEST_F(AudioMgrTest, MutedEffectsSilenceTheLoopAndHoldNoChannel) {
    const AudioClip* loop = TestClip("loop", 1.0f);
    mgr->PlayLoopSFX(loop);
    ASSERT_EQ(Plays(AudioCall::Kind::Loop).size(), 1u);
    // The device's number for the loop source, needed because the device is asked about mutes by
    // channel number.
    const int loopChannel = mgr->LoopAudioChannel->channel;
    mgr->SetMuteSFX(true);
    EXPECT_TRUE(window->audio().IsMuted(loopChannel)) << "the playing loop goes silent at once";
    EXPECT_FALSE(window->audio().IsMuted(mgr->BGMChannel->channel));
    mgr->PlayLoopSFX(TestClip("other_loop", 1.0f));
    EXPECT_EQ(Plays(AudioCall::Kind::Loop).size(), 1u) << "no loop starts while muted";
    // A muted effect must not enter PlayingSFX_List either; an entry there would take up one of
    // the eight channels without a sound.
    mgr->PlaySFX(TestClip("muted_fx", 1.0f));
    EXPECT_TRUE(Plays().empty());
    EXPECT_TRUE(mgr->PlayingSFX_List.empty());
    mgr->SetMuteSFX(false);
    EXPECT_FALSE(window->audio().IsMuted(loopChannel));
}

// Unlike the loop effect, music asked for while muted does start, so its position runs on and only
// the sound is missing.
TEST_F(AudioMgrTest, MusicRestartsFromTheBeginningAndPlaysSilentlyWhenMuted) {
    const AudioClip* music = TestClip("music", 3.0f);
    mgr->SetMuteBGM(true);
    mgr->PlayBGM(music);
    // Half a second of a 3 s track. Had the second PlayBGM let the music run on, the position
    // would be near 0.5; the tolerance of 0.02 is a little more than one frame.
    Frames(30);
    mgr->PlayBGM(music);
    const auto loops = Plays(AudioCall::Kind::Loop);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[1].channel, mgr->BGMChannel->channel);
    EXPECT_NEAR(window->audio().Position(mgr->BGMChannel->channel), 0.0f, 0.02f);
    EXPECT_TRUE(window->audio().IsMuted(mgr->BGMChannel->channel));
}

// There are two values to keep apart: the volume the manager has recorded and the one its source
// plays at. SetVolume changes both for music and effects, SetBgmVolume only the one at the music
// source.
TEST_F(AudioMgrTest, VolumeSettersRecordAndSetBgmVolumeDoesNot) {
    mgr->SetVolume(0.6f);
    EXPECT_FLOAT_EQ(mgr->volumeBGM(), 0.6f);
    EXPECT_FLOAT_EQ(mgr->volumeSFX(), 0.6f);
    EXPECT_FLOAT_EQ(window->audio().Volume(mgr->BGMChannel->channel), 0.6f);
    EXPECT_FLOAT_EQ(window->audio().Volume(0), 0.6f);
    // The record stays at 0.6 while the source drops to 0.2. Setting 0.6 again therefore looks
    // like no change, and the source stays at 0.2.
    mgr->SetBgmVolume(0.2f);
    EXPECT_FLOAT_EQ(window->audio().Volume(mgr->BGMChannel->channel), 0.2f);
    mgr->SetVolumeBGM(0.6f);  // the recorded value: the source is not touched
    EXPECT_FLOAT_EQ(window->audio().Volume(mgr->BGMChannel->channel), 0.2f);
    mgr->SetMute(true);
    EXPECT_TRUE(mgr->muteBGM() && mgr->muteSFX());
    // Goes over the device's own channels, so the loop channel is covered along with the music and
    // the effects.
    for (int ch = 0; ch < window->audio().ChannelCount(); ++ch) EXPECT_TRUE(window->audio().IsMuted(ch)) << ch;
}

// Mute, default click and volume belong to one scene's manager, so settings made before a rebuild
// must not show up after it.
TEST_F(AudioMgrTest, ANewSceneGetsAFreshManager) {
    mgr->SetMuteSFX(true);
    mgr->SetDefaultClickSound(TestClip("click", 0.1f));
    // Replaces the scene from SetUp. From here on the test uses fresh and leaves mgr alone.
    Build([] { platform::CreateGameObject("Main Camera").AddComponent<platform::Camera>(); });
    AudioMgr& fresh = AudioMgr::Instance();
    EXPECT_FALSE(fresh.muteSFX());
    EXPECT_EQ(fresh.snd_defaultClick, nullptr);
    EXPECT_FLOAT_EQ(fresh.volume(), 1.0f);
}

// Services whose master volume the test sets.
class MasterVolumeServices : public AppServices {
public:
    // The test changes this between frames, and MasterVolume hands out the current value at each
    // call.
    float master = 1.0f;
    float MasterVolume() const override { return master; }
};

TEST_F(AudioMgrTest, EveryChannelFollowsTheMasterVolume) {
    MasterVolumeServices services;
    // AppServices gets the address of a local object, so it has to be unset again before the test
    // returns.
    AppServices::Set(&services);
    mgr->SetVolumeSFX(0.5f);
    services.master = 0.0f;  // a full-screen ad covers the screen
    // The manager picks up the new master volume as frames run, not at the moment it changes, so a
    // frame must pass before the check.
    Frames(1);
    for (int ch = 0; ch < window->audio().ChannelCount(); ++ch)
        EXPECT_FLOAT_EQ(window->audio().Volume(ch), 0.0f) << ch;
    services.master = 1.0f;
    Frames(1);
    // The master is a factor on top of the recorded volume and does not overwrite it: 0.5 x 0 is 0
    // during the ad, and 0.5 x 1 is 0.5 afterwards.
    EXPECT_FLOAT_EQ(window->audio().Volume(0), 0.5f) << "the effect volume comes back";
    EXPECT_FLOAT_EQ(window->audio().Volume(mgr->BGMChannel->channel), 1.0f);
    AppServices::Set(nullptr);
}

// Runs without a scene: it loads the game's asset and checks that each key listed here leads to an
// existing clip and a volume above zero.
TEST(GameSoundAsset, EverySoundKeyOfTheGameHasASynthesisedClip) {
    auto& clips = AudioOutput::Clips();
    const auto asset = GameSoundAssetData::Load(clips);
    ASSERT_TRUE(asset);
    // Init builds data_dict_, which the loaded asset is const and cannot do, so a copy is indexed.
    // Lookups by key need this step first.
    GameSoundAssetData indexed = *asset;
    indexed.Init();
    std::vector<std::string> keys = {
        "KEY_GAME_START", "KEY_CARD_PLAY_DEAL", "KEY_CARD_STOCK_START", "KEY_PLAY_CARD_MATCH",
        "KEY_CARD_STOCK_TO_WASTE", "KEY_PLAY_CARD_OPEN", "KEY_CARD_NOT_MOVE", "KEY_HINT_CLICK",
        "KEY_EXTRACARD_OPEN", "KEY_EXTRACARD_GET", "KEY_COMBO_FINISH_SINGLE", "KEY_COMBO_FINISH_MIX",
        "KEY_KESTRA_GAME_CLEAR", "KEY_RESULT_ALL_CLEAR", "KEY_RESULT_GAIN_STAR", "KEY_RESULT_DAILY_PROGRESS",
        "KEY_RESULT_SHOW_CROWN_MORVANE", "KEY_RESULT_GAIN_CROWN_MORVANE", "KEY_RESULT_GAIN_TROPY_MORVANE",
        "KEY_BATTLE_INGAME_START", "KEY_BATTLE_PVP_WIN", "KEY_BATTLE_PVP_LOSE", "KEY_BATTLE_SURVIVAL_OTHER_OUT",
        "KEY_BATTLE_SURVIVAL_1ST", "KEY_BATTLE_SURVIVAL_HIGH_RANK", "KEY_BATTLE_SURVIVAL_LOW_RANK",
        "KEY_BATTLE_PVP_ALARM", "KEY_BATTLE_SURVIVAL_ALARM", "KEY_BATTLE_POPUP_MATCHING", "KEY_BATTLE_POPUP_START",
        "KEY_BATTLE_POPUP_GAUGE_UP", "KEY_BATTLE_RESULT_POPUP_OPEN", "KEY_BATTLE_RESULT_GAUGE_UP",
        "KEY_BATTLE_RESULT_GAUGE_DOWN", "KEY_BATTLE_RESULT_RANK_UP", "KEY_BATTLE_RESULT_RANK_DOWN",
        "KEY_BATTLE_RESULT_REMATCH_SEND", "KEY_BATTLE_RESULT_REMATCH_RECV", "KEY_BATTLE_RESULT_RESTART",
        "KEY_BATTLE_RESULT_WEEK_END", "KEY_GAME_START_PROGRESS_MORVANE", "KEY_RESULT_TIER_UP_MORVANE",
        "KEY_RESULT_TIER_UP_KESDRA"};
    for (int n = 1; n <= 7; ++n) keys.push_back("KEY_TRASH_COMBO_SOUND_" + std::to_string(n));
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        // Asserted, because the next line dereferences the iterator and a missing key would give
        // end().
        ASSERT_NE(indexed.data_dict_.find(key), indexed.data_dict_.end());
        EXPECT_TRUE(clips.Contains(indexed.data_dict_.find(key)->second.assetName));
        EXPECT_GT(indexed.GetVolumeByKey(key), 0.0f);
    }
    // A lookup that finds nothing yields no clip but a volume of 1.0, so a caller that multiplies
    // by it leaves the sound unchanged.
    EXPECT_EQ(indexed.GetGameSoundByKey(""), nullptr);
    EXPECT_FLOAT_EQ(indexed.GetVolumeByKey(""), 1.0f);
    EXPECT_FLOAT_EQ(indexed.GetVolumeByKey("KEY_UNKNOWN"), 1.0f);
    EXPECT_NE(indexed.GetGameSoundByKey("KEY_PLAY_CARD_MATCH"), nullptr);
}

TEST(GameSoundAsset, UnreadableTextsAreRefused) {
    auto& clips = AudioOutput::Clips();
    // These fail at different depths: no JSON at all, an array at the top, an object without the
    // list, a list that is a number, and an entry whose volume is text. One bad field is enough to
    // refuse the whole text.
    for (const char* text : {"", "[]", "{}", R"({"data_list_": 3})", R"({"data_list_": [{"key_": "K", "volume": "x"}]})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(GameSoundAssetData::FromJson(text, clips));
    }
    // The counterpart to the refusals: an entry may leave out its volume and is then read with
    // 0.5.
    const auto ok = GameSoundAssetData::FromJson(R"({"data_list_": [{"key_": "K", "asset": "hint"}]})", clips);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(ok->data_list_.at(0).volume, 0.5f) << "the default volume";
}

}  // namespace
