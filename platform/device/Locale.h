#pragma once
// The device's locale as the environment gives it (LC_ALL, else LANG), e.g.
// "ko_KR.UTF-8": the language "ko", the country "KR". Read on every call, so a
// test can change the environment in between.

#include <string>
#include <string_view>

namespace platform::device {

struct LocaleParts {
    std::string languageCode;  // lower case, "" when the text names none
    std::string countryCode;   // upper case two letters, "" when the text names none
};

// Splits "language[_TERRITORY][.codeset][@modifier]". "C" and "POSIX" name no
// language; a territory that is not two letters is ignored.
LocaleParts ParseLocale(std::string_view text);

// The territory of the locale, else "US".
std::string CountryCode();
// The two-letter language code of the locale, else "en".
std::string LanguageCode();
// The language's English name ("English", "Korean", ...), "Unknown" for a
// language not in the table, "English" when the locale names no language.
std::string SystemLanguageName();

}  // namespace platform::device
