#pragma once
// Where sound goes: a set of effect channels and one music channel, each
// playing one clip at a time, once or looping, at its own volume and mute.
// MixerAudio plays through the sound card; SilentAudio plays nothing, records
// every call and keeps time as if it played, for tests and machines without a
// card. OpenAudioDevice chooses. Main thread only.
//
// Channel numbers: 0 .. EffectChannels()-1 are the effect channels, and
// MusicChannel() (one past them) is the music's.

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

struct AudioSettings {
    // The game plays one-shots on eight channels and its looping effect on a ninth.
    int effectChannels = 9;
    int frequency = 44100;   // asked for; the device may choose another
    int chunkFrames = 1024;  // mixing buffer size
};

// One accepted call on a device, as SilentAudio records it.
struct AudioCall {
    enum class Kind { Play, Loop, Stop, Volume, Mute };
    Kind kind;
    int channel;
    std::string clip;   // Play and Loop: the clip's name
    float value;        // Play and Loop: volume scale; Volume: the volume; Mute: 1 muted, 0 not
    double time;        // the device's clock at the call, seconds
};

class AudioDevice {
public:
    explicit AudioDevice(int effectChannels);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int EffectChannels() const { return static_cast<int>(m_channels.size()) - 1; }
    int MusicChannel() const { return EffectChannels(); }
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }

    // Starts the clip from its beginning, replacing what the channel played.
    // volumeScale multiplies the channel's volume for this play; the result is
    // capped at full volume. False (nothing changes) for a channel out of
    // range, an empty clip, or a device that refused.
    bool Play(int channel, const AudioClip& clip, float volumeScale = 1.0f);
    // The same, repeating until stopped.
    bool Loop(int channel, const AudioClip& clip, float volumeScale = 1.0f);
    void Stop(int channel);

    // 0..1 (clamped), applied at once to what plays; 1 on a fresh device.
    void SetVolume(int channel, float volume);
    float Volume(int channel) const;
    // A muted channel keeps playing, silently: its clip still ends on time.
    void SetMute(int channel, bool mute);
    bool IsMuted(int channel) const;

    // True from Play until the clip's length has passed (a loop until Stop).
    bool IsPlaying(int channel) const;
    // Seconds into the playing clip (a loop's position wraps); 0 when idle.
    float Position(int channel) const;

    virtual const char* Name() const = 0;

protected:
    // Monotonic seconds; positions and ends are measured with it.
    virtual double Now() const = 0;
    // gain is the channel's effective level, 0..1 (0 when muted).
    virtual bool Start(int channel, const AudioClip& clip, bool loop, float gain) = 0;
    virtual void Halt(int channel) = 0;
    virtual void ApplyGain(int channel, float gain) = 0;
    // The device's own view, checked beside the clock (a card may finish late or early).
    virtual bool DeviceIsPlaying(int channel) const;
    virtual void OnCall(const AudioCall& call);

private:
    struct Channel {
        float volume = 1.0f;
        float scale = 1.0f;      // of the current play
        bool muted = false;
        bool active = false;     // started and not stopped
        bool loop = false;
        double startTime = 0;
        double length = 0;       // seconds
    };
    bool Begin(int channel, const AudioClip& clip, float volumeScale, bool loop);
    bool Valid(int channel) const { return channel >= 0 && channel < ChannelCount(); }
    static float Gain(const Channel& channel);

    std::vector<Channel> m_channels;
};

// The sound card when it opens, else (no card, CI, or env LUMO_AUDIO=silent) a
// SilentAudio timed by the frame clock. Never fails: the game runs either way.
std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioSettings& settings = {});

}  // namespace platform::audio
