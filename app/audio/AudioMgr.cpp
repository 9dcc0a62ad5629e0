/*
 * Plays effects, one loop and music by turning a sound key into a clip and a volume and handing
 * them to an AudioSource. Awake fills in the channels and the sound asset, which the play calls
 * depend on. Effect channels are booked in PlayingSFX_List by clip length, and Update counts the
 * bookings down to free them again. Volume and mute setters push changes to the sources and
 * remember the value, while the services' master volume is applied separately.
 */
#include "app/audio/AudioMgr.h"

#include "app/AppServices.h"

#include "app/audio/AudioOutput.h"
#include "app/audio/AudioSource.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/input/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace {

// Device channels: the eight one-shot channels first, then the loop; the
// music has the device's own channel (one past the effect channels).
constexpr int kLoopDeviceChannel = AudioMgr::kEffectChannels;

// The static sits inside a function so that it exists by the time it is first used, whatever the
// start-up order. It belongs to no manager, so an installed source outlives a scene change.
std::function<float()>& VolumeApmSource() {
    static std::function<float()> source;
    return source;
}

int MusicDeviceChannel() {
    if (auto* device = AudioOutput::Device()) return device->MusicChannel();
    // Without a device the default settings' effect-channel count serves as the number, following
    // the rule that music comes one past the effects.
    return platform::audio::AudioSettings{}.effectChannels;
}

}  // namespace

AudioMgr::~AudioMgr() {
    // Only the registered manager clears the pointer; an older one dying late must not unregister
    // its successor.
    if (_instance == this) _instance = nullptr;
}

AudioMgr& AudioMgr::Instance() {
    if (_instance) return *_instance;
    platform::GameObject* host = nullptr;
    if (platform::Camera* camera = platform::Camera::main()) host = &camera->gameObject();
    if (!host) host = &platform::CreateGameObject("AudioMgr");
    AudioMgr& mgr = host->AddComponent<AudioMgr>();
    // On an object of a scene still being built, Awake comes later.
    if (!_instance) _instance = &mgr;
    return mgr;
}

void AudioMgr::SetVolumeApmSource(std::function<float()> source) { VolumeApmSource() = std::move(source); }

float AudioMgr::volumeApm() {
    const auto& source = VolumeApmSource();
    return source ? source() : 2.0f;
}

void AudioMgr::Awake() {
    _instance = this;
    // Channels already wired by the scene are kept, and only missing ones are made. All of them
    // must exist before ApplyMasterVolume below, which sets the master volume on each source it
    // finds.
    if (!BGMChannel) BGMChannel = &MakeChannel("BGMChannel", MusicDeviceChannel(), true);
    if (!LoopAudioChannel) LoopAudioChannel = &MakeChannel("LoopAudioChannel", kLoopDeviceChannel, true);
    if (AudioChannel.empty()) {
        // The list index and the device channel are the same number, so AudioChannel[3] plays on
        // device channel 3.
        for (int i = 0; i < kEffectChannels; ++i)
            AudioChannel.push_back(&MakeChannel(platform::Format("AudioChannel{0:00}", i).c_str(), i, false));
    }
    // If nothing can be loaded, the asset already held stays in use. Init follows the move so that
    // it works on the final contents.
    if (auto asset = GameSoundAssetData::Load(AudioOutput::Clips())) AssetData_GameSound = std::move(*asset);
    AssetData_GameSound.Init();
    ApplyMasterVolume();
}

void AudioMgr::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

AudioSource& AudioMgr::MakeChannel(const char* name, int deviceChannel, bool loop) {
    platform::GameObject& child = platform::CreateGameObject(name, &transform());
    AudioSource& source = child.AddComponent<AudioSource>();
    source.channel = deviceChannel;
    source.loop = loop;
    return source;
}

template <class Fn>
void AudioMgr::ForEachEffectSource(Fn fn) {
    // Unwired entries are skipped. The loop channel is included, so effect volume and mute govern
    // it as well.
    for (AudioSource* source : AudioChannel)
        if (source) fn(*source);
    if (LoopAudioChannel) fn(*LoopAudioChannel);
}

void AudioMgr::ApplyMasterVolume() {
    const float master = AppServices::Get().MasterVolume();
    // Remembered so that Update touches the sources only in a frame where the master volume
    // differs.
    appliedMaster_ = master;
    if (BGMChannel) BGMChannel->SetMaster(master);
    ForEachEffectSource([master](AudioSource& s) { s.SetMaster(master); });
}

void AudioMgr::Update() {
    if (AppServices::Get().MasterVolume() != appliedMaster_) ApplyMasterVolume();
    const float delta = platform::Time::deltaTime();
    // Walks backwards because erasing shifts later entries down: with three entries, erasing index
    // 1 moves index 2 into its place, and that one has already been counted down this frame.
    for (auto i = PlayingSFX_List.size(); i-- > 0;) {
        PlayingSFX_List[i].leftEndTime -= delta;
        if (PlayingSFX_List[i].leftEndTime <= 0) PlayingSFX_List.erase(PlayingSFX_List.begin() + static_cast<long>(i));
    }
}

// ---- effects ----

void AudioMgr::PlaySFX_Key(std::string_view key, bool allowDuplication) {
    const AudioClip* clip = AssetData_GameSound.GetGameSoundByKey(key);
    if (!clip) return;
    // An asset volume of 0.3 with the default multiplier of 2 is passed on as 0.6.
    PlaySFX(clip, AssetData_GameSound.GetVolumeByKey(key) * volumeApm(), allowDuplication);
}

void AudioMgr::PlaySFX(const AudioClip* clip, float _vol, bool allowDuplication) {
    // A muted effect is dropped before it is booked, so it takes no channel and does not start on
    // unmuting.
    if (!clip || isMuteSFX) return;
    if (_vol < 0) _vol = volumeApm();
    // The length drives both the repeat guard and the booking. For a 2-second clip the guard is
    // 1.4 seconds, so a repeat is refused during the first 0.6 seconds after the latest start.
    const float length = clip->length();
    bool busy[kEffectChannels] = {};
    for (const PlayingClipInfo& info : PlayingSFX_List) {
        // A repeat waits until the latest copy has played 30 % of its length.
        if (info.clip == clip && info.leftEndTime > kRepeatGuard * length && !allowDuplication) return;
        if (info.ch >= 0 && info.ch < kEffectChannels) busy[info.ch] = true;
    }
    // The lowest free channel is taken. With all eight booked this stays -1 and the new effect is
    // dropped, leaving the running ones uninterrupted.
    int channel = -1;
    for (int i = 0; i < kEffectChannels; ++i) {
        if (!busy[i]) {
            channel = i;
            break;
        }
    }
    // The size and null tests also cover a scene-wired list that is shorter than eight or has
    // gaps.
    if (channel < 0 || channel >= static_cast<int>(AudioChannel.size()) || !AudioChannel[channel]) return;
    PlayingSFX_List.push_back({channel, clip, length});
    AudioChannel[channel]->PlayOneShot(*clip, _vol > 0 ? _vol : 1.0f);
}

void AudioMgr::PlayClickSFX() {
    // The -1 selects the volumeApm multiplier as the volume, and rapid clicks fall under the
    // repeat guard.
    if (snd_defaultClick) PlaySFX(snd_defaultClick, -1, false);
}

// ---- loop ----

void AudioMgr::PlayLoopSFX_Key(std::string_view key, bool allowDuplication) {
    (void)allowDuplication;  // one loop at a time: a new one always replaces it
    // A key without a clip passes null, which leaves the current loop running.
    PlayLoopSFX(AssetData_GameSound.GetGameSoundByKey(key));
}

void AudioMgr::PlayLoopSFX(const AudioClip* clip) {
    // Unlike music, a loop requested while effects are muted is not started, so unmuting later
    // does not bring it in.
    if (!clip || isMuteSFX || !LoopAudioChannel) return;
    LoopAudioChannel->clip = clip;
    LoopAudioChannel->Play();
}

void AudioMgr::StopLoopSFX() {
    if (LoopAudioChannel) LoopAudioChannel->Stop();
}

// ---- music ----

void AudioMgr::PlayBGM_Key(std::string_view key) {
    const AudioClip* clip = AssetData_GameSound.GetGameSoundByKey(key);
    if (!clip) return;
    // Set before playing so the track starts at its own volume. The return above comes first, so a
    // key without a clip leaves the current music's volume alone.
    SetVolumeBGM(AssetData_GameSound.GetVolumeByKey(key));
    PlayBGM(clip);
}

void AudioMgr::PlayBGM(const AudioClip* clip) {
    if (!clip || !BGMChannel) return;
    // A muted music source still plays, silently.
    BGMChannel->clip = clip;
    BGMChannel->Play();
}

void AudioMgr::StopBGM() {
    if (BGMChannel) BGMChannel->Stop();
}

void AudioMgr::SetBgmVolume(float volume) {
    if (BGMChannel) BGMChannel->SetVolume(volume);
}

// ---- volumes and mutes: sources are touched only on a change ----

void AudioMgr::SetVolume(float value) {
    if (value != _volume) {
        if (BGMChannel) BGMChannel->SetVolume(value);
        ForEachEffectSource([value](AudioSource& s) { s.SetVolume(value); });
    }
    // The overall value replaces any separate music and effect volumes set earlier.
    _volume = _bgmVolume = _sfxVolume = value;
}

void AudioMgr::SetVolumeBGM(float value) {
    if (value != _bgmVolume && BGMChannel) BGMChannel->SetVolume(value);
    _bgmVolume = value;
}

void AudioMgr::SetVolumeSFX(float value) {
    if (value != _sfxVolume) ForEachEffectSource([value](AudioSource& s) { s.SetVolume(value); });
    _sfxVolume = value;
}

void AudioMgr::SetMute(bool value) {
    if (value != isMute) {
        if (BGMChannel) BGMChannel->SetMute(value);
        ForEachEffectSource([value](AudioSource& s) { s.SetMute(value); });
    }
    isMute = isMuteBGM = isMuteSFX = value;
}

void AudioMgr::SetMuteBGM(bool value) {
    if (value != isMuteBGM && BGMChannel) BGMChannel->SetMute(value);
    isMuteBGM = value;
}

void AudioMgr::SetMuteSFX(bool value) {
    // The sources are muted to silence what is already playing; the flag stored below stops
    // PlaySFX and PlayLoopSFX from starting more.
    if (value != isMuteSFX) ForEachEffectSource([value](AudioSource& s) { s.SetMute(value); });
    isMuteSFX = value;
}
