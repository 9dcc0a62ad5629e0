/*
 * Keeps the bookkeeping that sound devices share and leaves the actual output to virtual hooks. A
 * public call checks the channel number, drives the hook, updates the channel's state and then
 * reports through OnCall. Whether a clip has ended is worked out from the clock when asked, so no
 * update call is needed. Opening a device tries the mixer first and falls back to silence.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/MixerAudio.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace platform::audio {

// The extra slot is the music channel, so it exists even for a zero or negative count; 9 effect
// channels give 10 slots, with music at index 9.
AudioDevice::AudioDevice(int effectChannels) : m_channels(static_cast<std::size_t>(std::max(0, effectChannels)) + 1) {}

AudioDevice::~AudioDevice() = default;

bool AudioDevice::Play(int channel, const AudioClip& clip, float volumeScale) {
    return Begin(channel, clip, volumeScale, false);
}

bool AudioDevice::Loop(int channel, const AudioClip& clip, float volumeScale) {
    return Begin(channel, clip, volumeScale, true);
}

bool AudioDevice::Begin(int channel, const AudioClip& clip, float volumeScale, bool loop) {
    if (!Valid(channel) || clip.empty()) return false;
    Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    // Work on a copy, so that a refusal by Start leaves the channel's record as it was. The copy
    // carries over volume and mute, which outlive a single play.
    Channel next = ch;
    next.scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    if (!Start(channel, clip, loop, Gain(next))) return false;
    next.active = true;
    next.loop = loop;
    // Read after Start returns, so time spent preparing the clip does not count as playing time.
    next.startTime = Now();
    next.length = clip.length();
    ch = next;
    OnCall({loop ? AudioCall::Kind::Loop : AudioCall::Kind::Play, channel, clip.name(), next.scale, next.startTime});
    return true;
}

void AudioDevice::Stop(int channel) {
    if (!Valid(channel)) return;
    Halt(channel);
    m_channels[static_cast<std::size_t>(channel)].active = false;
    OnCall({AudioCall::Kind::Stop, channel, {}, 0.0f, Now()});
}

void AudioDevice::SetVolume(int channel, float volume) {
    if (!Valid(channel)) return;
    Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    // The finite test comes first because clamp would let NaN through.
    ch.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    ApplyGain(channel, Gain(ch));
    OnCall({AudioCall::Kind::Volume, channel, {}, ch.volume, Now()});
}

float AudioDevice::Volume(int channel) const {
    return Valid(channel) ? m_channels[static_cast<std::size_t>(channel)].volume : 0.0f;
}

void AudioDevice::SetMute(int channel, bool mute) {
    if (!Valid(channel)) return;
    Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    ch.muted = mute;
    ApplyGain(channel, Gain(ch));
    OnCall({AudioCall::Kind::Mute, channel, {}, mute ? 1.0f : 0.0f, Now()});
}

bool AudioDevice::IsMuted(int channel) const {
    return Valid(channel) && m_channels[static_cast<std::size_t>(channel)].muted;
}

bool AudioDevice::IsPlaying(int channel) const {
    if (!Valid(channel)) return false;
    const Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    if (!ch.active) return false;
    // active stays true after a one-shot runs out; the clock decides here, before the device is
    // asked.
    if (!ch.loop && Now() - ch.startTime >= ch.length) return false;
    return DeviceIsPlaying(channel);
}

float AudioDevice::Position(int channel) const {
    if (!IsPlaying(channel)) return 0.0f;
    const Channel& ch = m_channels[static_cast<std::size_t>(channel)];
    const double elapsed = std::max(0.0, Now() - ch.startTime);
    // A 2 second loop started 5 seconds ago is at 1 second. The length test keeps fmod from a zero
    // divisor.
    return static_cast<float>(ch.loop && ch.length > 0 ? std::fmod(elapsed, ch.length) : elapsed);
}

bool AudioDevice::DeviceIsPlaying(int) const { return true; }

void AudioDevice::OnCall(const AudioCall&) {}

float AudioDevice::Gain(const Channel& channel) {
    // Volume 0.8 with scale 1.5 gives 1.2, capped to 1. Mute overrides the product without
    // altering the stored volume, so unmuting restores it.
    return channel.muted ? 0.0f : std::min(1.0f, channel.volume * channel.scale);
}

std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioSettings& settings) {
    // Checked before the mixer is opened, so asking for silence never touches the sound card.
    const char* choice = std::getenv("LUMO_AUDIO");
    if (choice && std::string_view(choice) == "silent") {
        LUMO_LOG_INFO("audio: LUMO_AUDIO=silent, playing silently");
        return std::make_unique<SilentAudio>(settings.effectChannels);
    }
    if (auto mixer = MixerAudio::Open(settings)) return mixer;
    LUMO_LOG_INFO("audio: no sound device, playing silently");
    return std::make_unique<SilentAudio>(settings.effectChannels);
}

}  // namespace platform::audio
