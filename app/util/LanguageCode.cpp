/*
 * Turns the locale named in the environment into a language number, and a language number into a
 * two-letter code. One table serves both ways: it is indexed by the number in one direction and
 * searched for the code in the other.
 */
#include "app/util/LanguageCode.h"

#include <array>
#include <cstdlib>
#include <string>

namespace {

// The order must match SystemLanguage from Afrikaans (0) to Vietnamese (39); an entry moved in one
// list alone gives languages the wrong code.
constexpr std::array<std::string_view, 40> kCodes = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
    "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "sr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};

}  // namespace

std::string_view LanguageCodeOf(SystemLanguage language) {
    const int index = static_cast<int>(language);
    if (index < 0 || index >= static_cast<int>(kCodes.size())) return "en";
    return kCodes[static_cast<std::size_t>(index)];
}

SystemLanguage DeviceSystemLanguage() {
    std::string locale;
    // The first non-empty variable wins, so LANGUAGE hides LC_ALL when both are set.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    if (locale.size() < 2 || locale == "C" || locale == "POSIX") return SystemLanguage::Unknown;
    // Simplified and traditional Chinese are told apart by region.
    if (locale.rfind("zh", 0) == 0) {
        if (locale.find("TW") != std::string::npos || locale.find("HK") != std::string::npos ||
            locale.find("Hant") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    // "ko_KR.UTF-8" is cut to "ko", found at index 23, which is Korean.
    const std::string_view code(locale.data(), 2);
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        if (kCodes[i] == code) return static_cast<SystemLanguage>(i);
    if (code == "nb" || code == "nn") return SystemLanguage::Norwegian;
    if (code == "hr" || code == "bs") return SystemLanguage::SerboCroatian;
    return SystemLanguage::Unknown;
}
