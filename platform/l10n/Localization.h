#pragma once
// Terms and their translations per language, from assets/l10n/: languages.json
// lists the enabled languages ([{"name": "English", "code": "en"}, ...]) and
// every .json file in l10n/<name>/ is a flat object {"KEY_...": "text"}; the
// files of one language are merged in file-name order, a later file's term
// replacing an earlier one (logged).
//
// Texts may carry named parameters written "{[NAME]}", filled at display time by
// Translate; numbered placeholders ("{0}") and rich-text tags ("<color=#ff0000>")
// are left for the formatter and the text widget.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Language {
    std::string name;  // English name, also the folder of its terms ("Korean")
    std::string code;  // two-letter code ("ko")
};

// Parameter name -> value, as a localised text's parameter set holds them.
using TranslationParams = std::map<std::string, std::string, std::less<>>;

class Localization {
public:
    // The game's instance, loaded from the assets folder on first use.
    static Localization& Instance();
    // Drops the game's instance; the next Instance() loads afresh (tests).
    static void ResetInstance();

    // Replaces every language and term with those of an l10n folder. False
    // (logged) when languages.json is missing or malformed; terms files that do
    // not parse are skipped and logged. The current language becomes the first
    // enabled one, or stays when it is still enabled.
    bool Load(const std::filesystem::path& folder);

    const std::vector<Language>& Languages() const { return m_languages; }
    bool HasLanguage(std::string_view name) const;
    // The code of an enabled language, or "" for an unknown one.
    std::string LanguageCode(std::string_view name) const;
    // The name of the enabled language with this code, or "" when none has it.
    std::string LanguageNameForCode(std::string_view code) const;

    const std::string& CurrentLanguage() const { return m_current; }
    std::string CurrentLanguageCode() const { return LanguageCode(m_current); }
    // Switches to an enabled language and tells the listeners when it changed;
    // an unknown name is refused (logged) and changes nothing.
    bool SetCurrentLanguage(std::string_view name);

    // The translation, or nothing when the language lacks the term.
    std::optional<std::string> FindTranslation(std::string_view term, std::string_view language) const;
    // The translation in the current or a given language; the term itself when
    // the translation is missing or empty, so the raw term shows on screen.
    std::string GetTranslation(std::string_view term) const;
    std::string GetTranslation(std::string_view term, std::string_view language) const;
    // GetTranslation with the "{[NAME]}" parameters filled in.
    std::string Translate(std::string_view term, const TranslationParams& params) const;
    // Fills "{[NAME]}" placeholders of any text; a placeholder without a value
    // stays as written, and values are inserted as they are (not scanned again).
    static std::string ApplyParameters(std::string_view text, const TranslationParams& params);

    // Called with the new language's name after every change of language.
    using LanguageChangedHandler = std::function<void(const std::string& language)>;
    using ListenerId = std::size_t;
    ListenerId AddLanguageChangedListener(LanguageChangedHandler handler);
    void RemoveLanguageChangedListener(ListenerId id);

private:
    using Terms = std::map<std::string, std::string, std::less<>>;
    bool LoadLanguages(const std::filesystem::path& file);
    void LoadTerms(const Language& language, const std::filesystem::path& folder);
    const Language* FindLanguage(std::string_view name) const;

    std::vector<Language> m_languages;
    std::map<std::string, Terms, std::less<>> m_terms;  // by language name
    std::string m_current;
    std::vector<std::pair<ListenerId, LanguageChangedHandler>> m_listeners;
    ListenerId m_nextListener = 1;
};

}  // namespace platform
