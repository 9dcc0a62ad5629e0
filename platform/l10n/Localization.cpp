/*
 * Builds tables of texts per language from JSON files and answers lookups from them, falling back
 * to the term itself. Load reads the language list first, because each name in it both keys a
 * table and picks the folder to scan. Lookups then go from the language name to its table and from
 * the term to the text, with parameters filled in last. The languages, the tables and the current
 * name belong together, so Load swaps in the first two before it settles the third and tells
 * listeners.
 */
#include "platform/l10n/Localization.h"
#include "platform/core/JsonFile.h"

#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Resources.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fs = std::filesystem;
using nlohmann::json;

namespace platform {
namespace {

std::unique_ptr<Localization> g_instance;

constexpr const char* kLanguagesFile = "languages.json";
constexpr std::string_view kParamOpen = "{[";
constexpr std::string_view kParamClose = "]}";

void LogError(const std::string& text) { LUMO_LOG_ERROR("Localization: " + text); }

// A language's name is also the name of its folder, so it must be one plain
// folder name.
bool IsPlainFolderName(std::string_view name) {
    // Keeps the joined path inside the l10n folder: "../x" fails on its slash, ".." by itself on
    // the direct comparison.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Failures are logged here with the file's name, so callers only need to skip the file or give up.
std::optional<json> ParseFile(const fs::path& file) {
    JsonLimits limits;
    limits.comments = true;
    auto read = ReadJsonFile(file, limits);
    if (!read) {
        LogError("'" + file.string() + "' " + read.reason);
        return std::nullopt;
    }
    return std::move(read.value);
}

// A folder that cannot be opened gives an end iterator, so the loop is skipped and the result is
// an empty list plus a log line.
std::vector<fs::path> TermFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    if (ec) LogError("cannot list '" + folder.string() + "': " + ec.message());
    // Directory order is unspecified; sorting makes it predictable which file wins when two define
    // the same term.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

Localization& Localization::Instance() {
    if (!g_instance) {
        g_instance = std::make_unique<Localization>();
        // The result is not checked: after a failed load the instance stays, without languages,
        // and lookups return the raw terms. Later calls do not try again until ResetInstance.
        g_instance->Load(Resources::Root() / "l10n");
    }
    return *g_instance;
}

// References obtained from Instance() dangle after this, and the registered listeners are gone
// with the object.
void Localization::ResetInstance() { g_instance.reset(); }

bool Localization::Load(const fs::path& folder) {
    // Everything is read into a temporary, so a bad language list leaves the present languages and
    // terms untouched.
    Localization loaded;
    if (!loaded.LoadLanguages(folder / kLanguagesFile)) return false;
    for (const auto& language : loaded.m_languages) loaded.LoadTerms(language, folder / language.name);

    m_languages = std::move(loaded.m_languages);
    m_terms = std::move(loaded.m_terms);
    // When the current language survives, listeners are not called, even though its texts may have
    // changed. On a first load m_current is empty, which matches no language because empty names
    // are rejected, so the first listed one is chosen.
    if (FindLanguage(m_current)) return true;
    // With no languages left the empty name is passed, which SetCurrentLanguage accepts only in
    // that case. The new tables are already in place, so listeners can look up texts.
    SetCurrentLanguage(m_languages.empty() ? std::string_view() : m_languages.front().name);
    return true;
}

bool Localization::LoadLanguages(const fs::path& file) {
    auto doc = ParseFile(file);
    if (!doc) return false;
    if (!doc->is_array()) {
        LogError("'" + file.string() + "' is not a list of languages");
        return false;
    }
    // A bad entry costs only itself; the list still loads, possibly empty.
    for (const auto& entry : *doc) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("code") ||
            !entry["code"].is_string()) {
            LogError("'" + file.string() + "': ignored an entry without a name and a code");
            continue;
        }
        Language language{entry["name"].get<std::string>(), entry["code"].get<std::string>()};
        // FindLanguage searches the entries accepted so far, so of two with the same name the
        // first is kept.
        if (!IsPlainFolderName(language.name) || FindLanguage(language.name)) {
            LogError("'" + file.string() + "': ignored language '" + language.name + "'");
            continue;
        }
        m_languages.push_back(std::move(language));
    }
    return true;
}

void Localization::LoadTerms(const Language& language, const fs::path& folder) {
    Terms& terms = m_terms[language.name];
    for (const auto& file : TermFilesIn(folder)) {
        auto doc = ParseFile(file);
        if (!doc) continue;
        if (!doc->is_object()) {
            LogError("'" + file.string() + "' is not an object of terms");
            continue;
        }
        for (const auto& [term, text] : doc->items()) {
            if (!text.is_string()) {
                LogError("'" + file.string() + "': term '" + term + "' is not a text");
                continue;
            }
            // `added` is false when the term already had a text, which has then been overwritten.
            auto [it, added] = terms.insert_or_assign(term, text.get<std::string>());
            if (!added) LogError("'" + file.string() + "' replaces term '" + term + "' of " + language.name);
        }
    }
}

// The pointer refers to an element of m_languages and is valid only until that vector changes, as
// it does in Load.
const Language* Localization::FindLanguage(std::string_view name) const {
    auto it = std::find_if(m_languages.begin(), m_languages.end(),
                           [&](const Language& language) { return language.name == name; });
    return it == m_languages.end() ? nullptr : &*it;
}

bool Localization::HasLanguage(std::string_view name) const { return FindLanguage(name) != nullptr; }

std::string Localization::LanguageCode(std::string_view name) const {
    const Language* language = FindLanguage(name);
    return language ? language->code : std::string();
}

std::string Localization::LanguageNameForCode(std::string_view code) const {
    // If several languages share a code, the first in list order is returned.
    for (const auto& language : m_languages) {
        if (language.code == code) return language.name;
    }
    return {};
}

bool Localization::SetCurrentLanguage(std::string_view name) {
    if (!name.empty() && !FindLanguage(name)) {
        LogError("unknown language '" + std::string(name) + "'");
        return false;
    }
    if (name.empty() && !m_languages.empty()) {
        LogError("a language must be chosen");
        return false;
    }
    // Choosing the current language again succeeds without calling listeners.
    if (m_current == name) return true;
    m_current = std::string(name);
    // A copy, so a listener may add or remove listeners while being told.
    auto listeners = m_listeners;
    // A listener removed during this round is still called, since the copy holds it. If a handler
    // switches the language again, the remaining handlers of this round receive the newer name,
    // because m_current is read at each call.
    for (const auto& [id, handler] : listeners) handler(m_current);
    return true;
}

std::optional<std::string> Localization::FindTranslation(std::string_view term, std::string_view language) const {
    // The maps compare with std::less<>, so a string_view is looked up without building a string.
    auto terms = m_terms.find(language);
    if (terms == m_terms.end()) return std::nullopt;
    auto it = terms->second.find(term);
    if (it == terms->second.end()) return std::nullopt;
    return it->second;
}

std::string Localization::GetTranslation(std::string_view term) const { return GetTranslation(term, m_current); }

std::string Localization::GetTranslation(std::string_view term, std::string_view language) const {
    auto text = FindTranslation(term, language);
    return text && !text->empty() ? *text : std::string(term);
}

std::string Localization::Translate(std::string_view term, const TranslationParams& params) const {
    return ApplyParameters(GetTranslation(term), params);
}

// Copies the text piece by piece. For "Hi {[NAME]}!" with NAME = "Ann", open is 3 and close is 9,
// the name is the 4 characters from 5, and scanning resumes at 11, giving "Hi Ann!".
std::string Localization::ApplyParameters(std::string_view text, const TranslationParams& params) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find(kParamOpen, at);
        if (open == std::string_view::npos) break;
        size_t close = text.find(kParamClose, open + kParamOpen.size());
        // An opener without a closer ends the scan, and the rest is copied unchanged after the
        // loop.
        if (close == std::string_view::npos) break;
        out.append(text, at, open - at);
        std::string_view name = text.substr(open + kParamOpen.size(), close - open - kParamOpen.size());
        auto value = params.find(name);
        if (value != params.end()) {
            out += value->second;
        } else {
            out.append(text, open, close + kParamClose.size() - open);
        }
        at = close + kParamClose.size();
    }
    out.append(text.substr(at));
    return out;
}

Localization::ListenerId Localization::AddLanguageChangedListener(LanguageChangedHandler handler) {
    // Ids count upward and are not reused after a removal, so an old id cannot remove a newer
    // listener.
    ListenerId id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(handler));
    return id;
}

void Localization::RemoveLanguageChangedListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& listener) { return listener.first == id; });
}

}  // namespace platform
