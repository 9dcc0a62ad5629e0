#pragma once
// One channel of the sound device as a scene component: a clip, a loop flag,
// a volume and a mute, as the audio manager's music, loop and effect channels
// need them. The state is kept here even when no device is set, and applied
// to the device channel whenever it changes.

#include <memory>

#include "platform/scene/Component.h"

namespace platform::audio {
class AudioClip;
}

class AudioSource : public platform::ComponentOf<AudioSource> {
public:
    AudioSource() = default;

    // The device channel this source plays on (-1: none).
    int channel = -1;
    bool loop = false;
    const platform::audio::AudioClip* clip = nullptr;

    // Plays `clip` from its start (repeating when `loop`).
    void Play();
    // Plays another clip once at a volume scale, without changing `clip`.
    void PlayOneShot(const platform::audio::AudioClip& oneShot, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // A factor over the volume for the whole game (0 while a full-screen ad
    // covers the screen); the device channel gets volume x master.
    float master() const { return master_; }
    void SetMaster(float master);

    // What the source played last (tests and the self-check read it).
    const platform::audio::AudioClip* lastPlayed() const { return lastPlayed_; }
    float lastVolumeScale() const { return lastScale_; }

private:
    float volume_ = 1.0f;
    float master_ = 1.0f;
    bool mute_ = false;
    const platform::audio::AudioClip* lastPlayed_ = nullptr;
    float lastScale_ = 0;
};
