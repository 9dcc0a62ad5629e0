// The support mail: its link goes to the configured address only, with the
// subject and body encoded so that spaces travel as "%20".

#include <gtest/gtest.h>

#include <string>

#include "platform/device/UrlOpener.h"
#include "tests/services/StartedFacade.h"
#include "support/EnvGuard.h"
#include "support/LogCapture.h"

using services_test::StartedFacade;
using platform::device::UrlOpener;

// Escaping works byte by byte: the three UTF-8 bytes E2 80 BB become three separate escapes with
// upper-case digits. A literal plus turns into "%2B", so it can't be mistaken for a space.
TEST(SupportMail, EscapeUrlWritesSpacesAsPercentTwentyNeverPlus) {
    struct Case {
        const char* name;
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"spaces", "Lumo Solitaire v1", "Lumo%20Solitaire%20v1"},
        {"a plus sign", "a+b", "a%2Bb"},
        {"brackets and line break", "[x]\n", "%5Bx%5D%0A"},
        {"kept as they are", "A-z_0.9*", "A-z_0.9*"},
        {"utf-8 bytes", "\xE2\x80\xBB", "%E2%80%BB"},
        {"query characters", "a&b=c?d", "a%26b%3Dc%3Fd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vexa_AppHelper::EscapeURL(c.text), c.escaped);
    }
}

// Needs a suite name of its own, since GoogleTest does not allow TEST and TEST_F to share one and
// SupportMail is already used with TEST.
class SupportMailFacade : public StartedFacade {};

TEST_F(SupportMailFacade, MailGoesToTheSupportAddressWithTheTitleAndIds) {
    EnvGuard env;
    env.Set("LUMO_HEADLESS", std::string("1"));
    UrlOpener::Reset();
    auto settings = Configured();
    settings.SupportMail = "help@lumo.example";
    auto& helper = Start(settings);
    helper.Send_MailCS("Lumo Solitaire", "user 7", "1.2.3");
    ASSERT_EQ(UrlOpener::Instance().opened().size(), 1u);
    const std::string& link = UrlOpener::Instance().opened()[0];
    // rfind with position 0 looks at the start only, so this is a prefix test. The title arrives
    // in brackets, followed by the user id.
    EXPECT_EQ(link.rfind("mailto:help@lumo.example?subject=%5BLumo%20Solitaire%5D%20user%207&body=", 0), 0u) << link;
    EXPECT_EQ(link.find('+'), std::string::npos);
    // Because each byte is escaped on its own, an escaped piece of the body is also a piece of the
    // escaped body and can be searched for directly.
    EXPECT_NE(link.find(Vexa_AppHelper::EscapeURL("-vn: 1.2.3\n-UserID: user 7\n")), std::string::npos);
    EXPECT_NE(link.find(Vexa_AppHelper::EscapeURL("-AmplitudeID: " + helper.ev_uuid() + "\n")), std::string::npos);
    const std::string body = helper.MailBody("u", "v");
    EXPECT_EQ(body.rfind("\u203b If you edit the title and Device Info", 0), 0u);
    EXPECT_NE(body.find("E.Payment E-mail: \n\n*Device Info.\n-model: "), std::string::npos);
    UrlOpener::Reset();
}

TEST_F(SupportMailFacade, WithoutASupportAddressNoMailIsOpened) {
    EnvGuard env;
    env.Set("LUMO_HEADLESS", std::string("1"));
    UrlOpener::Reset();
    LogCapture log;
    auto& helper = Start(Configured());
    int answers = 0;
    // Starts as true so that the final check passes only if the callback really wrote false.
    bool opened = true;
    helper.Send_MailCS("Lumo", "u", "1", [&](bool ok) { ++answers, opened = ok; });
    EXPECT_TRUE(UrlOpener::Instance().opened().empty());
    EXPECT_TRUE(log.HasError("no support address"));
    EXPECT_EQ(answers, 1) << "the caller hears that no mail went, so it can tell the player";
    EXPECT_FALSE(opened);
    UrlOpener::Reset();
}
