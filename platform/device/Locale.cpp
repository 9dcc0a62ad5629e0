/*
 * Derives the language, country and language name from the environment, keeping no state between
 * calls. EnvironmentLocale picks the variable and ParseLocale splits it, leaving a part empty when
 * it is not recognised; the public getters then fill empty parts with defaults. Each part falls
 * back on its own, so "ko" gives the language "ko" with the country "US".
 */
#include "platform/device/Locale.h"

#include <cctype>
#include <cstdlib>

namespace platform::device {
namespace {

// Empty text is refused too, so "_KR" names no language. The unsigned char matters because
// std::isalpha is undefined for negative values.
bool IsLetters(std::string_view text) {
    for (unsigned char c : text)
        if (!std::isalpha(c)) return false;
    return !text.empty();
}

std::string Cased(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// LC_ALL wins over LANG, as it does for every other program; an empty
// variable counts as unset.
LocaleParts EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set decides alone: with LC_ALL=C the defaults apply even if
        // LANG names a language.
        if (value && *value) return ParseLocale(value);
    }
    return {};
}

struct LanguageName {
    const char* code;
    const char* name;
};

// The languages a player's machine is likely to report; the game itself
// only tells English and Korean apart.
constexpr LanguageName kLanguageNames[] = {
    {"en", "English"},  {"ko", "Korean"},   {"ja", "Japanese"},   {"zh", "Chinese"},
    {"fr", "French"},   {"de", "German"},   {"es", "Spanish"},    {"it", "Italian"},
    {"pt", "Portuguese"}, {"ru", "Russian"}, {"nl", "Dutch"},     {"sv", "Swedish"},
    {"pl", "Polish"},   {"tr", "Turkish"},  {"th", "Thai"},       {"vi", "Vietnamese"},
    {"id", "Indonesian"}, {"ar", "Arabic"},
};

}  // namespace

LocaleParts ParseLocale(std::string_view text) {
    // The cut comes before the comparison so that "C.UTF-8" is recognised as "C".
    if (const auto cut = text.find_first_of(".@"); cut != std::string_view::npos) text = text.substr(0, cut);
    if (text == "C" || text == "POSIX") return {};
    std::string_view language = text;
    std::string_view territory;
    // Only the first separator splits: "zh-Hant-TW" gives the language "zh" and the rest
    // "Hant-TW", which is not two letters, so no country is set.
    if (const auto sep = text.find_first_of("_-"); sep != std::string_view::npos) {
        language = text.substr(0, sep);
        territory = text.substr(sep + 1);
    }
    LocaleParts parts;
    // Three-letter codes pass as well, so LanguageCode can return "fil", for which
    // SystemLanguageName answers "Unknown".
    if (IsLetters(language) && language.size() <= 3) parts.languageCode = Cased(language, false);
    if (IsLetters(territory) && territory.size() == 2) parts.countryCode = Cased(territory, true);
    return parts;
}

std::string CountryCode() {
    LocaleParts parts = EnvironmentLocale();
    return parts.countryCode.empty() ? "US" : parts.countryCode;
}

std::string LanguageCode() {
    LocaleParts parts = EnvironmentLocale();
    return parts.languageCode.empty() ? "en" : parts.languageCode;
}

std::string SystemLanguageName() {
    const std::string code = LanguageCode();
    for (const auto& entry : kLanguageNames)
        if (code == entry.code) return entry.name;
    return "Unknown";
}

}  // namespace platform::device
