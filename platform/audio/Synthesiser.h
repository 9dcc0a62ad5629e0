#pragma once
// Makes every sound of the game from code: card handling, the rising match
// notes, chimes, fanfares, interface blips, the battle alarm and the music
// loops. Each clip is made on its own, in milliseconds for effects and well
// under a second for a music loop, so a library can make them on first use.
// Clips peak below 0.9 and fade in and out, so they never click or clip.

#include "platform/audio/AudioClip.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::audio {

class Synthesiser {
public:
    struct ClipInfo {
        const char* name;
        bool loop;   // made to repeat seamlessly (music, alarm)
    };

    // Every clip it can make, in a stable order.
    static std::span<const ClipInfo> Clips();
    // The clip of that name; none for a name it does not know.
    static std::optional<AudioClip> Make(std::string_view name);

    // The match notes climb a pentatonic scale with the combo count.
    static constexpr int kMatchNotes = 12;
    // "match_01" .. "match_12"; numbers outside the range are clamped to it.
    static std::string MatchClipName(int comboNumber);
};

}  // namespace platform::audio
