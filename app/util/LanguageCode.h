#pragma once
// The device's system language as a two-letter code, for the cross promotion's
// language targets.

#include <string_view>

// The platform's language numbers, in its order.
enum class SystemLanguage : int {
    Afrikaans = 0, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
    Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian,
    Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
    ChineseSimplified, ChineseTraditional, Unknown,
};

// "af" ... "vi" for the numbers 0..39; "en" for anything else (the two
// written forms of Chinese and unknown languages included).
std::string_view LanguageCodeOf(SystemLanguage language);
// The language the device reports, from the environment's locale (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG: "ko_KR.UTF-8" is Korean); Unknown when unset.
SystemLanguage DeviceSystemLanguage();
