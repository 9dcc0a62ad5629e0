#pragma once
// All sound of the game: one music channel, eight one-shot effect channels and
// one looping effect channel, effects addressed by sound key through the
// sound asset. At most eight effects overlap; a repeat of the same clip is
// ignored while the earlier copy still has more than 70 % of its length to
// run, unless duplicates are allowed.
//
// Every channel is also scaled by the services' master volume (silent while
// a full-screen ad covers the screen), followed once per frame.
//
// Lives on the scene's main camera (made there on first use of Instance) and
// goes with it: after a scene change the next Instance makes a new manager
// with default volumes, no mutes and no click sound.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/audio/GameSoundAssetData.h"
#include "platform/scene/Component.h"

namespace platform::audio {
class AudioClip;
}

class AudioSource;

class AudioMgr : public platform::Component {
public:
    using AudioClip = platform::audio::AudioClip;

    static constexpr int kEffectChannels = 8;
    // A repeat is refused while the latest copy has more than this share left.
    static constexpr float kRepeatGuard = 0.7f;

    struct PlayingClipInfo {
        int ch = -1;
        const AudioClip* clip = nullptr;
        float leftEndTime = 0;  // seconds until the effect ends
    };

    AudioMgr() = default;
    ~AudioMgr() override;

    // The live manager, made on the main camera's object when there is none
    // (on a new object "AudioMgr" when the scene has no camera).
    static AudioMgr& Instance();
    static AudioMgr* InstanceOrNull() { return _instance; }

    // The effect-volume multiplier (the game-scene controller's volumeApm);
    // the controller installs it. Default: 2, so an asset volume of 0.5
    // plays at full scale.
    static void SetVolumeApmSource(std::function<float()> source);
    static float volumeApm();

    // Effects.
    void PlaySFX_Key(std::string_view key, bool allowDuplication = false);
    void PlaySFX(const AudioClip* clip, float _vol = -1.0f, bool allowDuplication = false);
    void PlayClickSFX();
    void SetDefaultClickSound(const AudioClip* clip) { snd_defaultClick = clip; }

    // The looping effect (one at a time; a new one replaces it).
    void PlayLoopSFX_Key(std::string_view key, bool allowDuplication = false);
    void PlayLoopSFX(const AudioClip* clip);
    void StopLoopSFX();

    // Music.
    void PlayBGM_Key(std::string_view key);
    void PlayBGM(const AudioClip* clip);
    void StopBGM();
    // The music source's volume only, not recorded in volumeBGM.
    void SetBgmVolume(float volume);

    void InitAudioMgr(float _setVolum = 1.0f) { SetVolume(_setVolum); }

    float volume() const { return _volume; }
    void SetVolume(float value);
    float volumeBGM() const { return _bgmVolume; }
    void SetVolumeBGM(float value);
    float volumeSFX() const { return _sfxVolume; }
    void SetVolumeSFX(float value);
    bool mute() const { return isMute; }
    void SetMute(bool value);
    bool muteBGM() const { return isMuteBGM; }
    void SetMuteBGM(bool value);
    bool muteSFX() const { return isMuteSFX; }
    void SetMuteSFX(bool value);

    // Scene-wired or made at creation.
    std::vector<PlayingClipInfo> PlayingSFX_List;
    std::vector<AudioSource*> AudioChannel;
    AudioSource* BGMChannel = nullptr;
    AudioSource* LoopAudioChannel = nullptr;
    GameSoundAssetData AssetData_GameSound;
    const AudioClip* snd_defaultClick = nullptr;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    AudioSource& MakeChannel(const char* name, int deviceChannel, bool loop);
    // Calls fn on the eight effect channels and the loop channel.
    template <class Fn>
    void ForEachEffectSource(Fn fn);

    void ApplyMasterVolume();

    static inline AudioMgr* _instance = nullptr;
    float appliedMaster_ = 1.0f;

    float _volume = 1.0f;
    float _bgmVolume = 1.0f;
    float _sfxVolume = 1.0f;
    bool isMute = false;
    bool isMuteBGM = false;
    bool isMuteSFX = false;
};
