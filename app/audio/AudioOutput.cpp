/*
 * Holds the one device pointer shared by the program and a clip library built on the first Clips
 * call, which Reset leaves in place.
 */
#include "app/audio/AudioOutput.h"

#include "platform/audio/ClipLibrary.h"

namespace {

platform::audio::AudioDevice* g_device = nullptr;

}  // namespace

void AudioOutput::SetDevice(platform::audio::AudioDevice* device) { g_device = device; }

platform::audio::AudioDevice* AudioOutput::Device() { return g_device; }

platform::audio::ClipLibrary& AudioOutput::Clips() {
    static platform::audio::ClipLibrary clips = platform::audio::ClipLibrary::Synthesised();
    return clips;
}

void AudioOutput::Reset() { g_device = nullptr; }
