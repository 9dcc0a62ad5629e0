/*
 * Runs Localization against small JSON trees written to a temporary directory, and in the last
 * test against the shipped assets. The fixture writes a languages.json and one folder per
 * language, loads them, and keeps the log text of that load for tests that check what was
 * reported. Each fixture test thus starts with English current, and a language switch in one
 * cannot leak into the next because gtest builds a new fixture object per test. Lookups,
 * placeholder filling and change events are checked on that state, while the placeholder table
 * needs no loaded data since ApplyParameters is static.
 */
#include "platform/l10n/Localization.h"

#include "platform/core/Log.h"
#include "platform/storage/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::Localization;
using platform::TranslationParams;

namespace {


// Creates missing parent folders first, as ofstream does not make them. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of the statement, so the file is
// complete before Load reads it.
void WriteRaw(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Two languages; English terms split over two topic files that both define KEY_DUP.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path l10n = dir.path() / "l10n";
        WriteRaw(l10n / "languages.json", R"([{"name":"English","code":"en"},{"name":"Korean","code":"ko"}])");
        WriteRaw(l10n / "English/a_common.json",
                 R"({"KEY_YES": "Yes", "KEY_DUP": "from a", "KEY_EMPTY": "",
                     "KEY_SCORE": "Score: <color=#ff0000>{[SCORE]}</color>"})");
        WriteRaw(l10n / "English/b_ingame.json", R"({"KEY_DUP": "from b", "KEY_LEVEL": "Level {[LEVEL]}"})");
        // Cut off after the colon, so parsing fails; the good files beside it must still load.
        WriteRaw(l10n / "English/c_broken.json", R"({"KEY_LOST": )");
        // Valid JSON on purpose: the extension alone has to keep it out.
        WriteRaw(l10n / "English/notes.txt", R"({"KEY_TXT": "not a terms file"})");
        WriteRaw(l10n / "Korean/common.json", R"({"KEY_YES": "예", "KEY_LEVEL": "레벨 {[LEVEL]}"})");
        // The capture must exist before Load runs. It ends with SetUp, so its text is copied to a
        // member for the tests.
        LogCapture log;
        ASSERT_TRUE(loc.Load(l10n));
        loadErrors = log.All();
    }

    testing_support::TempDir dir;
    Localization loc;
    std::string loadErrors;
};

}  // namespace

TEST_F(LocalizationTest, LanguagesInFileOrderFirstIsCurrent) {
    ASSERT_EQ(loc.Languages().size(), 2u);
    EXPECT_EQ(loc.Languages()[0].name, "English");
    EXPECT_EQ(loc.Languages()[1].code, "ko");
    EXPECT_EQ(loc.CurrentLanguage(), "English");
    EXPECT_EQ(loc.CurrentLanguageCode(), "en");
    EXPECT_EQ(loc.LanguageCode("Korean"), "ko");
    EXPECT_EQ(loc.LanguageCode("Russian"), "");
    EXPECT_EQ(loc.LanguageNameForCode("ko"), "Korean");
    EXPECT_EQ(loc.LanguageNameForCode("ru"), "");
}

TEST_F(LocalizationTest, FilesOfALanguageMergeLaterFileWins) {
    EXPECT_EQ(loc.GetTranslation("KEY_YES"), "Yes");
    EXPECT_EQ(loc.GetTranslation("KEY_LEVEL"), "Level {[LEVEL]}");
    EXPECT_EQ(loc.GetTranslation("KEY_DUP"), "from b");
    // The later value wins, but the clash is still reported in the log with its key.
    EXPECT_NE(loadErrors.find("KEY_DUP"), std::string::npos);
    EXPECT_NE(loadErrors.find("c_broken.json"), std::string::npos);  // skipped, reported
    EXPECT_EQ(loc.GetTranslation("KEY_TXT"), "KEY_TXT");             // only .json files are terms
}

TEST_F(LocalizationTest, MissingOrEmptyTranslationShowsTheTerm) {
    struct Case {
        const char* term;
        const char* language;
        const char* shown;
    };
    const Case cases[] = {
        {"KEY_NOT_THERE", "English", "KEY_NOT_THERE"},
        {"KEY_EMPTY", "English", "KEY_EMPTY"},
        {"KEY_SCORE", "Korean", "KEY_SCORE"},  // no fallback to another language
        {"KEY_YES", "Russian", "KEY_YES"},
        {"KEY_YES", "Korean", "예"},
        {"plain text", "English", "plain text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " in " + c.language);
        EXPECT_EQ(loc.GetTranslation(c.term, c.language), c.shown);
    }
    // FindTranslation tells apart what GetTranslation hides: an empty string for a term that
    // exists without text, nullopt for a term that does not exist. GetTranslation answers the term
    // itself in both cases.
    EXPECT_EQ(loc.FindTranslation("KEY_EMPTY", "English"), "");
    EXPECT_EQ(loc.FindTranslation("KEY_NOT_THERE", "English"), std::nullopt);
}

TEST(LocalizationParams, NamedPlaceholdersAreFilledOthersLeftAlone) {
    struct Case {
        const char* name;
        const char* text;
        TranslationParams params;
        const char* expected;
    };
    // Filling is one pass that does not look again at inserted text. In "value not expanded
    // again", {[A]} turns into the text {[B]} and stays so, while the {[B]} of the source turns
    // into b, giving "{[B]}b". An unclosed placeholder or one without a value is copied through
    // unchanged.
    const Case cases[] = {
        {"one", "Level {[LEVEL]}", {{"LEVEL", "12"}}, "Level 12"},
        {"several and repeated", "{[MONTH]} {[DAY]}, {[YEAR]} ({[DAY]})",
         {{"YEAR", "2024"}, {"MONTH", "May"}, {"DAY", "3"}}, "May 3, 2024 (3)"},
        {"no value stays", "{[COUNT]} of {[TOTAL_COUNT]}", {{"COUNT", "4"}}, "4 of {[TOTAL_COUNT]}"},
        {"names are exact", "{[level]}", {{"LEVEL", "1"}}, "{[level]}"},
        {"value not expanded again", "{[A]}{[B]}", {{"A", "{[B]}"}, {"B", "b"}}, "{[B]}b"},
        {"rich text and numbered placeholders pass", "{0}: <color='#4aefe9'>{[SCORE]}</color>",
         {{"SCORE", "1,200"}}, "{0}: <color='#4aefe9'>1,200</color>"},
        {"unclosed", "x {[A", {{"A", "1"}}, "x {[A"},
        {"empty name", "{[]}", {{"", "e"}}, "e"},
        {"multibyte around", "레벨 {[LEVEL]}단계", {{"LEVEL", "3"}}, "레벨 3단계"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Localization::ApplyParameters(c.text, c.params), c.expected);
    }
}

TEST_F(LocalizationTest, TranslateFillsParametersInTheCurrentLanguage) {
    EXPECT_EQ(loc.Translate("KEY_LEVEL", {{"LEVEL", "7"}}), "Level 7");
    EXPECT_EQ(loc.Translate("KEY_SCORE", {{"SCORE", "90"}}), "Score: <color=#ff0000>90</color>");
    ASSERT_TRUE(loc.SetCurrentLanguage("Korean"));
    EXPECT_EQ(loc.Translate("KEY_LEVEL", {{"LEVEL", "7"}}), "레벨 7");
}

TEST_F(LocalizationTest, ListenersHearEachRealChangeOnly) {
    std::vector<std::string> heard;
    // The listener appends to a local vector by reference, so the order of the events can be
    // compared as well as their number.
    auto id = loc.AddLanguageChangedListener([&](const std::string& language) { heard.push_back(language); });
    LogCapture log;

    EXPECT_TRUE(loc.SetCurrentLanguage("Korean"));
    EXPECT_EQ(loc.GetTranslation("KEY_YES"), "예");
    EXPECT_EQ(loc.GetTranslation("KEY_YES", "English"), "Yes");
    EXPECT_TRUE(loc.SetCurrentLanguage("Korean"));  // no change, no event
    EXPECT_FALSE(loc.SetCurrentLanguage("Klingon"));
    EXPECT_FALSE(loc.SetCurrentLanguage(""));
    EXPECT_EQ(loc.CurrentLanguage(), "Korean");
    EXPECT_NE(log.All().find("Klingon"), std::string::npos);
    EXPECT_TRUE(loc.SetCurrentLanguage("English"));
    // Five calls, two events: the repeated Korean, the unknown Klingon and the empty name add
    // nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"Korean", "English"}));

    loc.RemoveLanguageChangedListener(id);
    EXPECT_TRUE(loc.SetCurrentLanguage("Korean"));
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(LocalizationTest, ListenerMayRemoveItselfWhileTold) {
    int calls = 0;
    // Declared before the lambda and captured by reference, because the id is known only once
    // AddLanguageChangedListener has returned; a copy would hold 0.
    Localization::ListenerId id = 0;
    id = loc.AddLanguageChangedListener([&](const std::string&) {
        ++calls;
        loc.RemoveLanguageChangedListener(id);
    });
    // The first change makes the listener remove itself in the middle of the notification. The
    // second is a real change too, so a count of 1 shows that the removal took effect.
    loc.SetCurrentLanguage("Korean");
    loc.SetCurrentLanguage("English");
    EXPECT_EQ(calls, 1);
}

TEST_F(LocalizationTest, FailedReloadKeepsWhatWasLoaded) {
    // Korean is not the first language, so a failed load that fell back to the first one would
    // show up below.
    loc.SetCurrentLanguage("Korean");
    LogCapture log;
    EXPECT_FALSE(loc.Load(dir.path() / "nowhere"));
    EXPECT_EQ(loc.CurrentLanguage(), "Korean");
    EXPECT_EQ(loc.GetTranslation("KEY_YES"), "예");
    EXPECT_NE(log.All().find("languages.json"), std::string::npos);
}

TEST(LocalizationLanguages, UnusableEntriesAreSkipped) {
    testing_support::TempDir dir;
    // Six entries, two usable: the second English is a duplicate and the first keeps its code,
    // "../etc" is no plain folder name, one entry has no name and one is not an object. No
    // language folders exist here, and Load still succeeds.
    WriteRaw(dir.path() / "languages.json",
             R"([{"name":"English","code":"en"}, {"name":"English","code":"xx"}, {"name":"../etc","code":"e"},
                 {"code":"fr"}, "Korean", {"name":"Korean","code":"ko"}])");
    Localization loc;
    LogCapture log;
    ASSERT_TRUE(loc.Load(dir.path()));
    ASSERT_EQ(loc.Languages().size(), 2u);
    EXPECT_EQ(loc.LanguageCode("English"), "en");
    EXPECT_EQ(loc.Languages()[1].name, "Korean");
    EXPECT_FALSE(log.All().empty());
}

// The shipped terms: every start-up step text exists in every enabled language.
TEST(LocalizationAssets, TitleStepTermsAreTranslatedEverywhere) {
    platform::Resources::ResetRoot();
    Localization::ResetInstance();
    Localization& loc = Localization::Instance();
    // These two also guard the loop below, which would pass without checking anything if the
    // language list were empty.
    ASSERT_EQ(loc.LanguageNameForCode("en"), "English");
    ASSERT_EQ(loc.LanguageNameForCode("ko"), "Korean");
    const char* terms[] = {"KEY_CODE_INIT_HELPER",   "KEY_CODE_LOAD_SDK",    "KEY_CODE_CHECK_POLICY",
                           "KEY_CODE_INIT_GAME_DATA", "KEY_CODE_INIT_PLUGIN", "KEY_CODE_LOAD_GAME_DATA",
                           "KEY_CODE_BUTTON_YES",    "KEY_CODE_BUTTON_NO",   "KEY_CODE_BUTTON_OK"};
    for (const auto& language : loc.Languages()) {
        for (const char* term : terms) {
            SCOPED_TRACE(language.name + " " + term);
            // A missing or empty translation comes back as the term itself, so a different text
            // proves that the term exists and is not empty.
            EXPECT_NE(loc.GetTranslation(term, language.name), term);
        }
    }
    Localization::ResetInstance();
}
