// The consent panel: the button states of both layouts, what each answer
// stores, the delayed finish with its dated toast, double presses and the
// policy links.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

#include "app/define/PlayerPrefsKey.h"
#include "app/title/Ctr_TermUi.h"
#include "app/title/TitleScene.h"
#include "app/ui/CommonUi.h"
#include "app/ui/CommonUiBuilder.h"
#include "app/ui/UiFactory.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/device/UrlOpener.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using platform::Preferences;

// Builds the panel on a fixed clock and fresh settings. A test calls Show first, then presses
// buttons by calling their handlers and steps frames to let the delayed finish come due.
class TermUiTest : public ui_test::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        platform::Clock::SetTestNow(1'615'766'400'000);  // 2021-03-15 00:00 UTC
        // The second path lies in the test's own folder, so the policy host does not depend on
        // settings kept elsewhere on the machine.
        platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                            dir.path() / "settings.json");
        // The opener is shared by the process; its list of opened pages must start empty for the
        // page count to hold.
        platform::device::UrlOpener::Reset();
    }
    void TearDown() override {
        // The clock and the settings are process-wide, so they are put back before the base takes
        // down the rest.
        platform::Clock::SetTestNow(std::nullopt);
        platform::Settings::Reset();
        UiSceneTest::TearDown();
    }
    // The panel shown on a device of that language.
    void Show(const char* locale) {
        // Set before the panel is built and activated, because the choice between the two layouts
        // follows the locale.
        env.Set("LANG", locale);
        Build([this] {
            auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
            ui = &TitleScene::BuildTermPanel(canvas);
            CommonUiBuilder::Build();
        });
        ui->gameObject().SetActive(true);
        // Counts instead of setting a flag, so that a second finish shows up as 2.
        ui->CallBack_AllAgree = [this] { ++finished; };
        Frames(1);
    }
    void SetToggles(bool term, bool privacy, bool push) {
        ui->tg_Term->SetIsOn(term);
        ui->tg_Privacy->SetIsOn(privacy);
        ui->tg_Push->SetIsOn(push);
    }
    // Agree-to-all unchecked, agree-to-all enabled, agree without
    // notifications, agree disabled.
    std::tuple<bool, bool, bool, bool> KoreanButtons() const {
        return {ui->Obj_BtnAllAgreeUnCheck_KOR->activeSelf(), ui->Obj_BtnAllAgreeEnable_KOR->activeSelf(),
                ui->Obj_BtnAgreeEnable_KOR->activeSelf(), ui->Obj_BtnAgreeUnCheck_KOR->activeSelf()};
    }
    // Empty while the popup is hidden, even if its label still holds a text.
    std::string UpperToast() const {
        const CommonUi* common = CommonUi::Instance();
        return common->Pan_UpperToastPopup->activeSelf() ? common->lbl_UpperToastMsg->text() : "";
    }

    // Belongs to the scene; null until Show has built it.
    Ctr_TermUi* ui = nullptr;
    int finished = 0;
};

TEST_F(TermUiTest, KoreanButtonsFollowTheThreeToggles) {
    Show("ko_KR.UTF-8");
    ASSERT_TRUE(ui->IsKorea);
    EXPECT_TRUE(ui->Object_PushNotification->activeSelf());
    EXPECT_TRUE(ui->Obj_AllAgreeBtnKor->activeSelf());
    EXPECT_FALSE(ui->Obj_AllAgreeBtn->activeSelf());
    EXPECT_EQ(KoreanButtons(), std::make_tuple(true, false, false, false));
    struct Case { bool term, privacy, push; std::tuple<bool, bool, bool, bool> buttons; };
    // All off shows agree-to-all unchecked, all on shows it enabled, and both required consents
    // without notifications show the plain agree. The rest is disabled: terms and notifications
    // without privacy are two of three, yet not enough. The rows share one panel, each starting
    // from the toggles the row before left.
    const Case cases[] = {
        {false, true, false, {false, false, false, true}},
        {false, false, true, {false, false, false, true}},
        {true, false, true, {false, false, false, true}},
        {true, true, true, {false, true, false, false}},
        {true, true, false, {false, false, true, false}},
        {false, false, false, {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.term) + std::to_string(c.privacy) + std::to_string(c.push));
        SetToggles(c.term, c.privacy, c.push);
        EXPECT_EQ(KoreanButtons(), c.buttons);
        EXPECT_EQ(Preferences::GetInt(Key::AgreeTerm), c.term ? 1 : 0);
        EXPECT_EQ(Preferences::GetInt(Key::AgreePrivacy), c.privacy ? 1 : 0);
        EXPECT_EQ(Preferences::GetInt(Key::OptPush_Use), c.push ? 1 : 0);
    }
    // Privacy on, terms turned on and off again.
    SetToggles(false, true, false);
    // Withdrawing a consent must store 0 over the 1 just written, and privacy alone must bring
    // back the disabled button.
    ui->tg_Term->SetIsOn(true);
    ui->tg_Term->SetIsOn(false);
    EXPECT_EQ(Preferences::GetInt(Key::AgreeTerm), 0);
    EXPECT_EQ(KoreanButtons(), std::make_tuple(false, false, false, true));
}

TEST_F(TermUiTest, ElsewhereNotificationsAreNeverAskedAndCountAsAgreed) {
    Show("en_GB.UTF-8");
    EXPECT_FALSE(ui->IsKorea);
    EXPECT_FALSE(ui->Object_PushNotification->activeSelf());
    EXPECT_TRUE(ui->Obj_AllAgreeBtn->activeSelf());
    ui->tg_Term->SetIsOn(true);
    // The notification choice is stored as agreed with the first toggle already, while privacy is
    // still missing.
    EXPECT_EQ(Preferences::GetInt(Key::OptPush_Use), 1);
    EXPECT_TRUE(ui->Obj_BtnAllAgreeUnCheck->activeSelf());
    ui->tg_Privacy->SetIsOn(true);
    EXPECT_FALSE(ui->Obj_BtnAllAgreeUnCheck->activeSelf());
    EXPECT_TRUE(ui->Obj_BtnAllAgreeEnable->activeSelf());
    // Turned on by hand: the enabled button finishes at once, toggles stay free.
    ui->BtnClick_AllAgreeEnable();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_TRUE(ui->tg_Term->interactable());
    EXPECT_EQ(UpperToast(), "") << "no toast outside Korea";
}

TEST_F(TermUiTest, AgreeToAllFreezesTheTogglesAndClosesHalfASecondLater) {
    Show("ko_KR.UTF-8");
    ui->BtnClick_AllAgreeUnCheck();
    EXPECT_TRUE(ui->tg_Term->isOn() && ui->tg_Privacy->isOn() && ui->tg_Push->isOn());
    // The OR makes this fail if even one toggle can still be changed.
    EXPECT_FALSE(ui->tg_Term->interactable() || ui->tg_Privacy->interactable() || ui->tg_Push->interactable());
    // The answers are stored by the press itself, before the half second has passed.
    EXPECT_EQ(Preferences::GetInt(Key::AgreeTerm), 1);
    EXPECT_EQ(Preferences::GetInt(Key::AgreePrivacy), 1);
    EXPECT_EQ(Preferences::GetInt(Key::OptPush_Use), 1);
    EXPECT_EQ(KoreanButtons(), std::make_tuple(false, true, false, false));
    // Half a second is 30 frames at 60 a second: after 29 the panel is still up, and the next one
    // closes it.
    Frames(29);
    EXPECT_TRUE(ui->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_EQ(finished, 1);
    // The device's local date, in the Korean consent text.
    const platform::DateTime today = platform::Clock::Now();
    EXPECT_EQ(UpperToast(), Ctr_TermUi::PushToastText(today.Year(), today.Month(), today.Day(), true));
}

TEST_F(TermUiTest, KoreanAgreeWithoutNotificationsKeepsThemOffAndToastsTheRefusal) {
    // The locale picks the panel's layout, while this language picks the toast's text; the refusal
    // is expected in Korean, so both are set.
    platform::Localization::Instance().SetCurrentLanguage("Korean");
    Show("ko_KR.UTF-8");
    SetToggles(true, true, false);
    ui->BtnClick_AgreeExceptPush();
    Frames(30);
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_EQ(Preferences::GetInt(Key::OptPush_Use), 0);
    EXPECT_EQ(Preferences::GetInt(Key::AgreeTerm), 1);
    EXPECT_EQ(UpperToast(), "2021년 03월 15일 광고성 정보가\n수신 거부 처리되었습니다.");
    // The localization is one instance for the whole process; left on Korean, it would change the
    // texts later tests read.
    platform::Localization::Instance().SetCurrentLanguage("English");
}

TEST_F(TermUiTest, PressingAgreeAgainOrTheEnabledButtonFinishesOnce) {
    Show("ko_KR.UTF-8");
    // The first press starts the timer. The two after it must neither finish the panel nor start
    // another finish.
    ui->BtnClick_AllAgreeUnCheck();
    ui->BtnClick_AllAgreeUnCheck();
    ui->BtnClick_AgreeExceptPush();
    Frames(10);
    ui->BtnClick_AllAgreeEnable();  // the enabled button during the half second
    EXPECT_EQ(finished, 1);
    // 10 frames have passed and 40 follow, so the timer's 30th frame falls within these, after the
    // panel has already finished.
    Frames(40);
    EXPECT_EQ(finished, 1) << "the timer finds the panel done";
    ui->BtnClick_AllAgreeEnable();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ui->gameObject().activeSelf());
}

TEST_F(TermUiTest, NothingFinishesWhileARequiredConsentIsMissing) {
    Show("en_US.UTF-8");
    ui->tg_Term->SetIsOn(true);
    // The handler is called directly, whatever button is on screen, so the handler itself has to
    // check that privacy is still off.
    ui->BtnClick_AllAgreeEnable();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(ui->gameObject().activeSelf());
}

TEST_F(TermUiTest, PolicyPagesOpenOnTheConfiguredHost) {
    Show("en_US.UTF-8");
    // Read from the settings rather than written out here, so the expected addresses follow a
    // change of the configured host.
    const std::string host = platform::Settings::Instance().GetString(Ctr_TermUi::kSettingPolicyHost);
    ASSERT_FALSE(host.empty());
    ui->BtnClick_ShowTerm();
    ui->BtnClick_ShowPrivacy();
    const auto& opened = platform::device::UrlOpener::Instance().opened();
    // Stops the test unless both pages were recorded, since the lines below index the list in the
    // order of the presses.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://" + host + "/zav/ko/game_terms.html");
    EXPECT_EQ(opened[1], "https://" + host + "/zav/ko/game_pp.html");
    EXPECT_TRUE(ui->gameObject().activeSelf()) << "the panel does not wait for the pages";
}

}  // namespace

// A machine whose browser cannot be reached: the player is told and the
// failure logged; a page that opens says nothing.
TEST_F(TermUiTest, APolicyPageThatCannotOpenIsToldByAToast) {
    Show("en_US.UTF-8");
    testing_support::TempDir bin;
    const std::filesystem::path opener = bin.path() / "xdg-open";
    auto writeOpener = [&](int exitStatus) {
        // The stream is a temporary, closed at the end of this statement; a script still open for
        // writing could not be run. The execute permission is added next.
        std::ofstream(opener) << "#!/bin/sh\nexit " << exitStatus << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    };
    struct Case { const char* name; int exitStatus; bool told; };  // exitStatus -1: no xdg-open at all
    const Case cases[] = {{"no xdg-open", -1, true}, {"no browser behind it", 3, true}, {"a browser", 0, false}};
    // Out of headless mode the opener looks for a real xdg-open. With PATH cut down to the test's
    // folder it can only find the script written here, which needs nothing from PATH itself.
    env.Set("LUMO_HEADLESS", std::nullopt);
    env.Set("PATH", bin.path().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the script of the case before, so that -1 really means none is there.
        std::filesystem::remove(opener);
        if (c.exitStatus >= 0) writeOpener(c.exitStatus);
        // The wait below ends on a non-empty text, so a toast left from the case before would end
        // it at once.
        CommonUi::Instance()->lbl_ToastMsg->SetText("");
        LogCapture log;
        ui->BtnClick_ShowPrivacy();
        // The launcher's answer arrives through the dispatch queue once it exits.
        for (int i = 0; i < 500 && CommonUi::Instance()->lbl_ToastMsg->text().empty(); ++i) {
            // A page that opens gives no sign to wait for, so silence for 50 rounds of about a
            // millisecond counts as success; a failure gets up to 500.
            if (!c.told && i == 50) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Runs the queued answer on this thread; without it the toast would not appear however
            // long the loop waits.
            platform::Dispatch::Drain();
        }
        EXPECT_EQ(CommonUi::Instance()->lbl_ToastMsg->text().empty(), !c.told);
        EXPECT_EQ(CommonUi::Instance()->Pan_ToastPopup->activeSelf(), c.told);
        if (c.told) {
            // The expected text comes from the same kind of lookup, so the check does not depend
            // on the wording.
            EXPECT_EQ(CommonUi::Instance()->lbl_ToastMsg->text(),
                      CommonUi::GetLocalizeTextCheckString(Ctr_TermUi::kLinkFailedTerm));
            EXPECT_TRUE(log.HasError("privacy page could not be opened")) << log.All();
        }
        // Hidden by hand, or the last case would find the popup of the failed ones still active.
        CommonUi::Instance()->Pan_ToastPopup->SetActive(false);
    }
}
