/*
 * Plays clips through SDL_mixer's channels. Open starts SDL audio and the mixer, then reads back
 * the format the card really uses and hands it to the object. Start gets its samples from
 * ChunkFor, which converts a clip to that format on first use and keeps the result by clip id. The
 * mixer reads those stored bytes directly, so they must stay alive and unmoved while a channel
 * plays. s_open marks the mixer as taken from a successful Open until the destructor runs.
 */
#include "platform/audio/MixerAudio.h"

#include "platform/audio/PcmConvert.h"
#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace platform::audio {
namespace {

bool s_open = false;

int MixerVolume(float gain) {
    // MIX_MAX_VOLUME is 128, so a gain of 0.5 gives 64. Clamping matters below zero too:
    // Mix_Volume takes -1 as a query and would leave the volume unchanged.
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// The converted samples and the mixer's chunk that points into them.
struct MixerAudio::Chunk {
    std::vector<std::uint8_t> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);  // frees the header only: the bytes are ours
    }
};

std::unique_ptr<MixerAudio> MixerAudio::Open(const AudioSettings& settings) {
    if (s_open) {
        LUMO_LOG_INFO("audio: the mixer is already open");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LUMO_LOG_INFO(std::string("audio: SDL audio did not start: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(settings.frequency, AUDIO_S16SYS, 2, std::max(256, settings.chunkFrames)) != 0) {
        LUMO_LOG_INFO(std::string("audio: no sound device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The request above is only a wish. Clips must match what was actually opened, because
    // Mix_QuickLoad_RAW converts nothing.
    Mix_QuerySpec(&frequency, &format, &channels);
    if ((format != AUDIO_S16SYS && format != AUDIO_F32SYS) || frequency < 1 || channels < 1) {
        LUMO_LOG_INFO("audio: the sound device chose a sample format we do not write");
        // No object exists yet whose destructor could do this, so each failure undoes the earlier
        // steps by hand.
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const int effectChannels = std::max(0, settings.effectChannels);
    // One channel beyond the effects, so a count of 0 still leaves one.
    Mix_AllocateChannels(effectChannels + 1);
    Mix_ReserveChannels(effectChannels + 1);
    s_open = true;
    LUMO_LOG_INFO("audio: playing through the sound card at " + std::to_string(frequency) + " Hz, " +
                  std::to_string(channels) + " channels");
    return std::unique_ptr<MixerAudio>(new MixerAudio(effectChannels, frequency, channels, format == AUDIO_F32SYS));
}

MixerAudio::MixerAudio(int effectChannels, int frequency, int deviceChannels, bool floatSamples)
    : AudioDevice(effectChannels),
      m_frequency(frequency),
      m_deviceChannels(deviceChannels),
      m_floatSamples(floatSamples),
      m_epoch(std::chrono::steady_clock::now()) {}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);  // no channel may read a chunk once it is freed
    // Members would otherwise be destroyed after this body, freeing chunks when the mixer is
    // already closed.
    m_chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = false;
}

double MixerAudio::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_epoch).count();
}

MixerAudio::Chunk* MixerAudio::ChunkFor(const AudioClip& clip) {
    auto found = m_chunks.find(clip.id());
    if (found != m_chunks.end()) return found->second.get();
    auto made = std::make_unique<Chunk>();
    const std::vector<float> pcm = ConvertPcm(clip, m_frequency, m_deviceChannels);
    if (m_floatSamples) {
        made->bytes.resize(pcm.size() * sizeof(float));
        std::memcpy(made->bytes.data(), pcm.data(), made->bytes.size());
    } else {
        const std::vector<std::int16_t> s16 = ToS16(pcm);
        made->bytes.resize(s16.size() * sizeof(std::int16_t));
        std::memcpy(made->bytes.data(), s16.data(), made->bytes.size());
    }
    // Empty or refused clips are not stored, so a later Start converts them again.
    if (made->bytes.empty()) return nullptr;
    made->chunk = Mix_QuickLoad_RAW(made->bytes.data(), static_cast<Uint32>(made->bytes.size()));
    if (!made->chunk) {
        LUMO_LOG_ERROR(std::string("audio: the mixer refused the clip \"") + clip.name() + "\": " + Mix_GetError());
        return nullptr;
    }
    // The map holds pointers, so a rehash moves neither the Chunk nor its bytes.
    return m_chunks.emplace(clip.id(), std::move(made)).first->second.get();
}

bool MixerAudio::Start(int channel, const AudioClip& clip, bool loop, float gain) {
    Chunk* chunk = ChunkFor(clip);
    if (!chunk) return false;
    // Set before playing, so the clip doesn't begin at the channel's previous volume.
    Mix_Volume(channel, MixerVolume(gain));
    if (Mix_PlayChannel(channel, chunk->chunk, loop ? -1 : 0) < 0) {
        LUMO_LOG_ERROR(std::string("audio: could not play \"") + clip.name() + "\": " + Mix_GetError());
        return false;
    }
    return true;
}

void MixerAudio::Halt(int channel) { Mix_HaltChannel(channel); }

void MixerAudio::ApplyGain(int channel, float gain) { Mix_Volume(channel, MixerVolume(gain)); }

bool MixerAudio::DeviceIsPlaying(int channel) const { return Mix_Playing(channel) != 0; }

}  // namespace platform::audio
