/*
 * Builds the strings and small display decisions of the game screens as static functions that keep
 * no state. Most pass a fixed pattern to platform::Format; PvpRemainTime writes its usual values
 * itself in stack buffers, and TranslateWithNumber takes its pattern from Localization. Undo
 * returns flags together with a text and leaves applying them to the caller.
 */
#include "ui/HudText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/define/PlayerPrefsKey.h"
#include "app/util/GameConst.h"
#include "platform/core/Format.h"

std::string HudText::PlayTime(int seconds) {
    if (seconds == 0) return "00:00";
    return ResultTime(seconds);
}

// 125 s gives 125 / 60 = 2 and 125 % 60 = 5, so "02:05"; 6000 s gives "100:00".
std::string HudText::ResultTime(int seconds) {
    return platform::Format("{0:00}:{1:00}", seconds / 60, seconds % 60);
}

std::string HudText::Score(int score) { return platform::Format("{0:#,##0}", score); }

// The battle clock is written every frame, so it is formatted here without
// the heap: the float's shortest decimal digits rounded half away from zero
// to hundredths, as the general "{0:00.00}" does (which allocates). Values
// outside a clock's range take the general way.
std::string HudText::PvpRemainTime(float remainSec) {
    // Written as a negated range so that NaN, which fails every comparison, also takes the general
    // way. The upper bound keeps the hundredths below at no more than ten million, well inside a
    // long.
    if (!(remainSec >= 0.0f && remainSec < 100000.0f)) return platform::Format("{0:00.00}", remainSec);
    char digits[48];
    const auto written = std::to_chars(digits, digits + sizeof digits, remainSec, std::chars_format::fixed);
    if (written.ec != std::errc()) return platform::Format("{0:00.00}", remainSec);
    const std::string_view shortest(digits, static_cast<size_t>(written.ptr - digits));
    // A whole number such as "7" has no point and find returns npos; the minimum turns that into
    // the length, so the full text is read as seconds.
    const size_t point = std::min(shortest.find('.'), shortest.size());
    long whole = 0;
    for (char c : shortest.substr(0, point)) whole = whole * 10 + (c - '0');
    // Digits beyond the end count as 0: "7.5" reads as 5, 0, 0.
    auto fraction = [&](size_t i) { return point + 1 + i < shortest.size() ? shortest[point + 1 + i] - '0' : 0; };
    long hundredths = whole * 100 + fraction(0) * 10 + fraction(1);
    // 7.456 gives 700 + 40 + 5 = 745, and the third digit 6 lifts it to 746, "07.46". Counting in
    // hundredths carries into the seconds: 9.996 becomes 999 + 1 = 1000, "10.00".
    if (fraction(2) >= 5) ++hundredths;
    char out[48];
    std::snprintf(out, sizeof out, "%02ld.%02ld", hundredths / 100, hundredths % 100);
    return out;
}

std::string HudText::BattleUndoPrice(int price) { return platform::Format("-{0}", price); }

std::string HudText::WinRate(int winRate) { return platform::Format("WIN % : {0}", winRate); }

std::string HudText::StarProgress(int have, int need) { return platform::Format("{0}/{1}", have, need); }

std::string HudText::StarRange(int first, int last) { return platform::Format("{0} ~ {1}", first, last); }

bool HudText::IsHardLevel(int level) { return level % GameConst::HARDLEVEL_MULTIPLE_VALUE == 0; }

platform::TranslationParams HudText::DateParams(const platform::DateTime& date) {
    return {{"YEAR", platform::Format("{0}", date.Year())},
            {"MONTH", platform::Format("{0}", date.Month())},
            {"DAY", platform::Format("{0}", date.Day())}};
}

HudText::UndoBadges HudText::Undo(AppDefine::GameMode mode, int remainUndo) {
    UndoBadges badges;
    // Both battle modes keep the default badges: nothing shown, nothing written.
    if (mode == AppDefine::GameMode::Battle_PVP || mode == AppDefine::GameMode::Battle_Survival) return badges;
    // A positive allowance shows the count and zero shows the ad badge, so the two never appear
    // together; a negative one shows neither. In mode None the count is still written but stays
    // hidden.
    badges.showCount = mode != AppDefine::GameMode::None && remainUndo > 0;
    badges.showAd = remainUndo == 0;
    badges.writeCount = remainUndo > 0;
    if (badges.writeCount) badges.countText = platform::Format("{0}", remainUndo);
    return badges;
}

std::string HudText::TodaysChallengeKey(const platform::DateTime& day) {
    return platform::Format("{0}_{1:0000}{2:00}{3:00}", AppDefine::PlayerPrefsKey::Daily_OpenAsked, day.Year(),
                            day.Month(), day.Day());
}

std::string HudText::DealInfo(int mapId, int seed, int difficulty, int userGroup) {
    return platform::Format("MapID:{0}\nSeed:{1}\nDifficulty:{2}\nA/B:{3}", mapId, seed, difficulty, userGroup);
}

std::string HudText::AiDealInfo(int aiDifficulty, const std::string& dealInfo) {
    return platform::Format("< AI PLAY >\nAI Difficulty :{0}\n{1}", aiDifficulty, dealInfo);
}

std::string HudText::TranslateWithNumber(const std::string& term, int number) {
    const std::string pattern = platform::Localization::Instance().GetTranslation(term);
    try {
        return platform::Format(pattern, number);
    } catch (const platform::FormatError&) {
        // The raw pattern is returned without the number, so a faulty translation costs the number
        // and not the whole text.
        return pattern;
    }
}
