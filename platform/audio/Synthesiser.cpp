/*
 * Keeps one compile-time table that pairs each clip name and loop flag with the function that
 * makes it, and answers requests from that table. Clips() hands out the names and flags alone;
 * Make() searches the table by name and calls the maker it finds. Rows without a maker are
 * numbered clips, whose number is read out of the name itself. Nothing is kept between calls, so
 * asking twice for a clip synthesises it twice.
 */
#include "platform/audio/Synthesiser.h"

#include "platform/audio/SynthClips.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace platform::audio {
namespace {

using Maker = AudioClip (*)(std::string);

// The order of the rows is the order Clips() reports. A row may have a null maker only if its name
// starts with "match_" or "star_", since Make() sends every such row to one of those two.
struct Entry {
    Synthesiser::ClipInfo info;
    Maker make;  // null for the numbered clips (match notes, stars), made below
};

// clang-format off
constexpr std::array kEntries = {
    Entry{{"card_flip", false}, synth::CardFlip},
    Entry{{"card_deal", false}, synth::CardDeal},
    Entry{{"card_play", false}, synth::CardPlay},
    Entry{{"stock_draw", false}, synth::StockDraw},
    Entry{{"wrong_move", false}, synth::WrongMove},
    Entry{{"undo", false}, synth::Undo},
    Entry{{"hint", false}, synth::Hint},
    Entry{{"match_01", false}, nullptr},
    Entry{{"match_02", false}, nullptr},
    Entry{{"match_03", false}, nullptr},
    Entry{{"match_04", false}, nullptr},
    Entry{{"match_05", false}, nullptr},
    Entry{{"match_06", false}, nullptr},
    Entry{{"match_07", false}, nullptr},
    Entry{{"match_08", false}, nullptr},
    Entry{{"match_09", false}, nullptr},
    Entry{{"match_10", false}, nullptr},
    Entry{{"match_11", false}, nullptr},
    Entry{{"match_12", false}, nullptr},
    Entry{{"combo_single", false}, synth::ComboSingle},
    Entry{{"combo_mix", false}, synth::ComboMix},
    Entry{{"game_start", false}, synth::GameStart},
    Entry{{"star_1", false}, nullptr},
    Entry{{"star_2", false}, nullptr},
    Entry{{"star_3", false}, nullptr},
    Entry{{"stage_clear", false}, synth::StageClear},
    Entry{{"tier_up", false}, synth::TierUp},
    Entry{{"coin", false}, synth::Coin},
    Entry{{"battle_lose", false}, synth::BattleLose},
    Entry{{"gauge_up", false}, synth::GaugeUp},
    Entry{{"gauge_down", false}, synth::GaugeDown},
    Entry{{"button_click", false}, synth::ButtonClick},
    Entry{{"popup_open", false}, synth::PopupOpen},
    Entry{{"popup_close", false}, synth::PopupClose},
    Entry{{"countdown_tick", false}, synth::CountdownTick},
    Entry{{"alarm_loop", true}, synth::AlarmLoop},
    Entry{{"matching_loop", true}, synth::MatchingLoop},
    Entry{{"music_calm", true}, synth::MusicCalm},
    Entry{{"music_battle", true}, synth::MusicBattle},
};
// clang-format on

constexpr std::array<Synthesiser::ClipInfo, kEntries.size()> InfoTable() {
    std::array<Synthesiser::ClipInfo, kEntries.size()> infos{};
    // Clips() returns a span, which needs the infos side by side in memory; inside kEntries they
    // are separated by the makers.
    for (std::size_t i = 0; i < kEntries.size(); ++i) infos[i] = kEntries[i].info;
    return infos;
}
constexpr auto kInfos = InfoTable();

// The number after `prefix` in a numbered clip name, or 0.
int NumberAfter(std::string_view name, std::string_view prefix) {
    // 0 doubles as "no such prefix", so numbered clips have to count from 1.
    if (!name.starts_with(prefix)) return 0;
    int number = 0;
    // Digits are not checked: the names come from the table. "match_12" gives 1, then 1 * 10 + 2 =
    // 12; the leading zero of "match_07" adds nothing.
    for (char c : name.substr(prefix.size())) number = number * 10 + (c - '0');
    return number;
}

}  // namespace

std::span<const Synthesiser::ClipInfo> Synthesiser::Clips() { return kInfos; }

std::optional<AudioClip> Synthesiser::Make(std::string_view name) {
    const auto* entry = std::find_if(kEntries.begin(), kEntries.end(),
                                     [&](const Entry& e) { return name == e.info.name; });
    if (entry == kEntries.end()) return std::nullopt;
    std::string clipName(name);
    if (entry->make) return entry->make(std::move(clipName));
    if (const int number = NumberAfter(name, "match_")) return synth::Match(std::move(clipName), number);
    // "star_2" fails the "match_" test with 0 and arrives here, where it yields 2.
    return synth::Star(std::move(clipName), NumberAfter(name, "star_"));
}

std::string Synthesiser::MatchClipName(int comboNumber) {
    char text[16];
    // The two-digit padding has to match the table's spelling, or Make() would not find the clip.
    // A combo of 0 gives "match_01" and 15 gives "match_12".
    std::snprintf(text, sizeof text, "match_%02d", std::clamp(comboNumber, 1, kMatchNotes));
    return text;
}

}  // namespace platform::audio
