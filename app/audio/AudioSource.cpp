/*
 * Drives one channel of the device that AudioOutput::Device() returns. Calls reach it through
 * DeviceFor, which gives null when there is no device or the channel number is outside its range;
 * the call then changes only the fields kept here.
 */
#include "app/audio/AudioSource.h"

#include "app/audio/AudioOutput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

namespace {

platform::audio::AudioDevice* DeviceFor(int channel) {
    platform::audio::AudioDevice* device = AudioOutput::Device();
    if (!device || channel < 0 || channel >= device->ChannelCount()) return nullptr;
    return device;
}

}  // namespace

void AudioSource::Play() {
    if (!clip) return;
    // Recorded before the device check, so lastPlayed() names the clip even when nothing can
    // sound.
    lastPlayed_ = clip;
    lastScale_ = 1.0f;
    auto* device = DeviceFor(channel);
    if (!device) return;
    if (loop)
        device->Loop(channel, *clip);
    else
        device->Play(channel, *clip);
}

void AudioSource::PlayOneShot(const platform::audio::AudioClip& oneShot, float volumeScale) {
    lastPlayed_ = &oneShot;
    lastScale_ = volumeScale;
    if (auto* device = DeviceFor(channel)) device->Play(channel, oneShot, volumeScale);
}

void AudioSource::Stop() {
    if (auto* device = DeviceFor(channel)) device->Stop(channel);
}

bool AudioSource::isPlaying() const {
    auto* device = DeviceFor(channel);
    return device && device->IsPlaying(channel);
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (auto* device = DeviceFor(channel)) device->SetVolume(channel, volume_ * master_);
}

// volume_ stays untouched: with volume 0.5, master 0 sends 0 and a later master 1 sends 0.5 again.
void AudioSource::SetMaster(float master) {
    master_ = master;
    if (auto* device = DeviceFor(channel)) device->SetVolume(channel, volume_ * master_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (auto* device = DeviceFor(channel)) device->SetMute(channel, mute);
}
