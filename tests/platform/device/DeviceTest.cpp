/*
 * Checks the device helpers: country and language name read from the locale environment, and the
 * rules by which UrlOpener accepts or refuses a link. The locale test rewrites LC_ALL and LANG for
 * each row and asks again. The link tests share one UrlOpener instance, which keeps a list of the
 * links it opened; they set LUMO_HEADLESS where a link may be accepted and call Reset so that list
 * starts empty.
 */
#include "platform/device/Locale.h"
#include "platform/device/UrlOpener.h"

#include <gtest/gtest.h>

#include "support/EnvGuard.h"
#include "support/LogCapture.h"

using platform::device::UrlOpener;

TEST(DeviceLocale, CountryAndLanguageComeFromTheEnvironment) {
    struct Case {
        const char* name;
        const char* lcAll;
        const char* lang;
        const char* country;
        const char* language;
    };
    // Country and language fall back separately. "es_419" has a three-character territory, so the
    // country becomes US while the language is still Spanish; "fi_FI" keeps FI although its
    // language is Unknown.
    const Case cases[] = {
        {"korean locale", nullptr, "ko_KR.UTF-8", "KR", "Korean"},
        {"lc_all wins over lang", "en_GB.UTF-8", "ko_KR.UTF-8", "GB", "English"},
        {"empty lc_all is unset", "", "ko_KR", "KR", "Korean"},
        {"modifier after territory", nullptr, "de_DE@euro", "DE", "German"},
        {"language only", nullptr, "fr", "US", "French"},
        {"posix locale", nullptr, "C.UTF-8", "US", "English"},
        {"nothing set", nullptr, nullptr, "US", "English"},
        {"territory not two letters", nullptr, "es_419.UTF-8", "US", "Spanish"},
        {"language not in the table", nullptr, "fi_FI", "FI", "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        // A null entry becomes nullopt, meaning the variable is absent, while "" stays a variable
        // that is set but empty. The third row depends on that difference.
        env.Set("LC_ALL", c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
        env.Set("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
        EXPECT_EQ(platform::device::CountryCode(), c.country);
        EXPECT_EQ(platform::device::SystemLanguageName(), c.language);
    }
}

TEST(DeviceUrl, OnlySecureWebAndStoreLinksAreOpened) {
    EnvGuard env;
    env.Set("LUMO_HEADLESS", "1");  // record, never start a browser
    UrlOpener::Reset();
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://x", true},
        {"HTTPS://example.com/terms?lang=ko", true},
        {"market://details?id=com.example.game", true},
        {"itms-apps://apps.example.com/app/id1", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"http://x", false},
        {"https://", false},
        {"", false},
        {"/etc/passwd", false},
        {" https://x", false},
        {"https://x y", false},
        {"https://x\n--help", false},
        {"httpsx://x", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh capture for each row keeps the error of an earlier refusal from counting against
        // a later accepted link.
        LogCapture log;
        EXPECT_EQ(UrlOpener::Instance().Open(c.url), c.accepted);
        EXPECT_EQ(log.errors.empty(), c.accepted) << log.All();
        if (c.accepted) expected.emplace_back(c.url);
    }
    // The comparison covers text and order, so an accepted link must be recorded exactly as given
    // and a refused one must leave no entry.
    EXPECT_EQ(UrlOpener::Instance().opened(), expected);
}

TEST(DeviceUrl, RefusalLogNamesTheSchemeButNotTheRest) {
    LogCapture log;
    EXPECT_FALSE(UrlOpener::Instance().Open("javascript:fetch('/?session=abc123')"));
    EXPECT_TRUE(log.HasError("\"javascript\"")) << log.All();
    EXPECT_FALSE(log.HasError("abc123")) << log.All();
}

TEST(DeviceUrl, MailLinksOpenOnlyForTheOneAllowedAddress) {
    struct Case {
        const char* name;
        const char* url;
        const char* allowed;
        bool opens;
    };
    const Case cases[] = {
        {"the address with a query", "mailto:help@lumo.example?subject=a%20b&body=c", "help@lumo.example", true},
        {"the address alone", "mailto:help@lumo.example", "help@lumo.example", true},
        {"another address", "mailto:evil@lumo.example?subject=a", "help@lumo.example", false},
        {"the address as a prefix", "mailto:help@lumo.example.evil?x", "help@lumo.example", false},
        {"a second recipient", "mailto:help@lumo.example,evil@x.example", "help@lumo.example", false},
        {"a space in the query", "mailto:help@lumo.example?subject=a b", "help@lumo.example", false},
        {"a line break in the query", "mailto:help@lumo.example?body=a\nb", "help@lumo.example", false},
        {"no address configured", "mailto:?subject=a", "", false},
        {"a configured text that is no address", "mailto:x?y", "x?y", false},
        {"not a mail link", "https://help@lumo.example", "help@lumo.example", false},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each row with an empty record lets the size check below expect exactly 1 or 0.
        UrlOpener::Reset();
        EnvGuard env;
        env.Set("LUMO_HEADLESS", std::string("1"));
        EXPECT_EQ(UrlOpener::Instance().OpenMail(c.url, c.allowed), c.opens);
        EXPECT_EQ(UrlOpener::Instance().opened().size(), c.opens ? 1u : 0u);
        // The last row is an https link, which the general opener judges by other rules, so it is
        // left out here.
        if (std::string_view(c.url).substr(0, 7) == "mailto:") {
            EXPECT_FALSE(UrlOpener::Instance().Open(c.url)) << "the general opener never takes mail links";
        }
    }
    UrlOpener::Reset();
}
