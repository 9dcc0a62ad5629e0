#pragma once
// Where the game's sound goes: the sound device of the window (or the silent
// one of a headless run) and the library of synthesised clips the sound
// asset names. The program sets the device once its window is open; without
// one every audio source keeps its state but nothing is heard.

namespace platform::audio {
class AudioDevice;
class ClipLibrary;
}  // namespace platform::audio

class AudioOutput {
public:
    // Not owned; must outlive the scenes that play sound. Null: no device.
    static void SetDevice(platform::audio::AudioDevice* device);
    static platform::audio::AudioDevice* Device();
    // The synthesised clips, made on first use.
    static platform::audio::ClipLibrary& Clips();
    // Forgets the device (tests).
    static void Reset();
};
