// The overlay layer as the game builds it: message-box routing and the back
// key, dropped and follow-up requests, the localisation rule, toasts,
// loading and fade.

#include <string>
#include <vector>

#include "app/ui/CommonUi.h"
#include "app/ui/CommonUiBuilder.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

using Type = CommonUi::MsgButtonType;

// Exercises the overlay by calling its public show, press, toast, loading and fade methods and
// reading back which panels are active and which texts they hold. SetUp() builds the overlay in a
// scene and checks that CommonUi::Instance() is the same object. Button callbacks made by Note()
// append their name to ran, so a test sees which callback ran and in what order. One message box
// can be open at a time, so a test has to close a box before it can show the next.
class CommonUiTest : public ui_test::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        Build([this] { ui = &CommonUiBuilder::Build(); });
        // Stops here if the singleton is another object, since the tests press buttons through ui
        // while game code goes through Instance().
        ASSERT_EQ(CommonUi::Instance(), ui);
        AudioMgr::Instance().SetDefaultClickSound(AudioOutput::Clips().Find("button_click"));
    }

    // Callbacks that write their name into `ran`.
    CommonUi::Callback Note(const char* name) {
        // Keeps the bare pointer until the button is pressed, so name must outlive the box; the
        // callers pass string literals, which do.
        return [this, name] { ran.push_back(name); };
    }
    // The order matters: tests compare a position in this list with the number of the button type,
    // so it has to follow the order of the enum values.
    std::vector<platform::GameObject*> Rows() const {
        return {ui->Pan_OkBtn, ui->Pan_OkNoBtn, ui->Pan_OkCloseBtn, ui->Pan_OkNoCloseBtn};
    }
    // Gives the position of the one visible row, -1 when none is visible and -2 when several are.
    // With rows 1 and 3 both active, count ends at 2 and the answer is -2, so a leftover row can't
    // pass for the right one.
    int ShownRow() const {
        int shown = -1, count = 0;
        const auto rows = Rows();
        for (int i = 0; i < 4; ++i)
            if (rows[i]->activeSelf()) shown = i, ++count;
        return count > 1 ? -2 : shown;
    }
    // Counts the play calls recorded so far, whatever the clip, so callers take the number before
    // and after an action and compare the two.
    size_t ClickSounds() const {
        size_t plays = 0;
        for (const auto& call : window->audio().Calls())
            plays += call.kind == platform::audio::AudioCall::Kind::Play ? 1 : 0;
        return plays;
    }

    CommonUi* ui = nullptr;
    std::vector<std::string> ran;
};

// Goes through the buttons of all four types. Pressing one must play one click, run its callback,
// close the box and leave nothing behind for the next.
TEST_F(CommonUiTest, EachButtonRunsItsOwnCallbackAndClosesTheBox) {
    struct Case {
        const char* name;
        Type type;
        std::function<void(CommonUi&)> press;
        std::vector<std::string> ran;
    };
    const auto ok = [](CommonUi& u) { u.BtnClick_MsgOK(); };
    const auto no = [](CommonUi& u) { u.BtnClick_MsgNo(); };
    const auto close = [](CommonUi& u) { u.BtnClick_MsgClose(); };
    const Case cases[] = {
        {"OK of OK only", Type::OK, ok, {"ok"}},
        {"No of OK_No", Type::OK_No, no, {"no"}},
        {"Close of OK_Close", Type::OK_Close, close, {"close"}},
        {"OK of OK_No_Close", Type::OK_No_Close, ok, {"ok"}},
        {"No of OK_No_Close", Type::OK_No_Close, no, {"no"}},
        {"Close of OK_No_Close", Type::OK_No_Close, close, {"close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        Frames(30);  // the last click has ended
        // All three callbacks are given even to a type with a single button, so a press that ran
        // the wrong one would show in ran.
        ui->ShowMsgTextPopup("Title", "Body", c.type, Note("ok"), Note("no"), Note("close"));
        ASSERT_TRUE(ui->isShowMgsPopup());
        EXPECT_EQ(ShownRow(), static_cast<int>(c.type));
        EXPECT_TRUE(ui->Pan_MsgContent->activeSelf());
        const size_t sounds = ClickSounds();
        c.press(*ui);
        EXPECT_EQ(ClickSounds(), sounds + 1) << "a button plays the click";
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(ui->isShowMgsPopup());
        EXPECT_EQ(ShownRow(), -1);
        // Cleared callbacks can't run again from a later box that sets none of its own.
        EXPECT_FALSE(ui->Callback_MsgOK || ui->Callback_MsgNo || ui->Callback_MsgClose);
    }
}

// The back key picks the mildest answer on offer: close if that callback was given, otherwise no.
// A box with nothing but OK closes without running anything, so leaving by the back key never
// counts as agreeing.
TEST_F(CommonUiTest, BackKeyRunsCloseElseNoAndNeverOk) {
    struct Case {
        const char* name;
        std::function<void()> show;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"OK only: nothing runs", [this] { ui->ShowMsgAlertPopup("m", Type::OK, Note("ok")); }, {}},
        {"OK and No: No", [this] { ui->ShowMsgAdsPopup("m", Type::OK_No, Note("ok"), Note("no")); }, {"no"}},
        {"OK, No and Close: Close",
         [this] { ui->ShowMsgTextPopup("t", "m", Type::OK_No_Close, Note("ok"), Note("no"), Note("close")); },
         {"close"}},
        {"gift arrived: not now", [this] { ui->ShowMsgGiftArrived("m", Note("go"), Note("notNow")); }, {"notNow"}},
        {"today's challenge without close: later",
         [this] { ui->ShowMsgTodaysChallenge("m", Note("go"), Note("later")); }, {"later"}},
        {"today's challenge with close: close",
         [this] { ui->ShowMsgTodaysChallenge("m", Note("go"), Note("later"), Note("close")); }, {"close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        c.show();
        ASSERT_TRUE(ui->isShowMgsPopup());
        // Read after the box is shown, so that the comparison covers the back key alone.
        const size_t sounds = ClickSounds();
        ui->BackBtnCloseMsgPopup();
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(ui->isShowMgsPopup());
        EXPECT_EQ(ClickSounds(), sounds) << "the back key plays no click";
    }
    ran.clear();
    ui->BackBtnCloseMsgPopup();  // no box: nothing happens
    EXPECT_TRUE(ran.empty());
}

// These two boxes take no button type from the caller and show the OK and No row.
TEST_F(CommonUiTest, FixedRowsOfTodaysChallengeAndGiftArrived) {
    ui->ShowMsgTodaysChallenge("KEY_CODE_BUTTON_OK", Note("go"), Note("later"));
    EXPECT_EQ(ShownRow(), static_cast<int>(Type::OK_No));
    EXPECT_TRUE(ui->Pan_TodaysChallengeContent->activeSelf());
    EXPECT_EQ(ui->lbl_TodaysChallengeMsg->text(), "OK");
    ui->BtnClick_MsgOK();
    ui->ShowMsgGiftArrived("gift", Note("go"), Note("notNow"));
    EXPECT_EQ(ShownRow(), static_cast<int>(Type::OK_No));
    EXPECT_TRUE(ui->Pan_GiftArrivedContent->activeSelf());
    // The row has no close button, yet the close handler runs notNow: for this box, closing and
    // declining share one callback.
    ui->BtnClick_MsgClose();
    EXPECT_EQ(ran, (std::vector<std::string>{"go", "notNow"}));
}

// A second request is lost, not queued: it leaves the first box's texts and callbacks alone, and
// closing the first opens nothing. A caller that needs both boxes has to show the second from a
// callback of the first.
TEST_F(CommonUiTest, ARequestWhileABoxIsOpenIsDropped) {
    ui->ShowMsgTextPopup("first", "one", Type::OK, Note("first"));
    ui->ShowMsgAlertPopup("second", Type::OK, Note("second"));
    EXPECT_EQ(ui->lbl_msgTile->text(), "first");
    EXPECT_FALSE(ui->Pan_AlertContent->activeSelf());
    ui->BtnClick_MsgOK();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(ui->isShowMgsPopup());
}

// Checks the chain for a button and for the back key. If the callback ran while the box still
// counted as open, its request would be dropped like any other.
TEST_F(CommonUiTest, ACallbackMayOpenTheNextBox) {
    // The box closes before its callback runs, so the follow-up is shown.
    ui->ShowMsgTextPopup("first", "one", Type::OK_No, [this] {
        ui->ShowMsgAlertPopup("next", Type::OK, Note("next ok"));
    });
    ui->BtnClick_MsgOK();
    ASSERT_TRUE(ui->isShowMgsPopup());
    EXPECT_TRUE(ui->Pan_AlertContent->activeSelf());
    // The follow-up uses another content panel, so the first one's must be hidden or both would
    // show at once.
    EXPECT_FALSE(ui->Pan_MsgContent->activeSelf());
    EXPECT_EQ(ui->lbl_alertMsg->text(), "next");
    EXPECT_EQ(ShownRow(), static_cast<int>(Type::OK));
    ui->BtnClick_MsgOK();
    EXPECT_EQ(ran, (std::vector<std::string>{"next ok"}));

    ui->ShowMsgTextPopup("t", "m", Type::OK_No_Close, {}, {}, [this] {
        ui->ShowMsgAdsPopup("after back", Type::OK_Close);
    });
    ui->BackBtnCloseMsgPopup();
    EXPECT_TRUE(ui->isShowMgsPopup());
    EXPECT_EQ(ui->lbl_AdsMsg->text(), "after back");
}

// The four rows have positions 0 to 3, so 7 matches none and the box opens without a button. The
// back key goes by the callbacks and not by the row, which leaves the player a way out.
TEST_F(CommonUiTest, AButtonTypeOutsideTheRowsShowsNoButtons) {
    ui->ShowMsgAlertPopup("stuck", static_cast<Type>(7), Note("ok"), Note("no"));
    EXPECT_TRUE(ui->isShowMgsPopup());
    EXPECT_EQ(ShownRow(), -1);
    ui->BackBtnCloseMsgPopup();
    EXPECT_EQ(ran, (std::vector<std::string>{"no"}));
}

// The prefix is matched with its capitals, so key_lowercase passes through as plain text. A key
// without a translation comes back unchanged, which puts the key itself on screen instead of a
// blank.
TEST_F(CommonUiTest, TextsBeginningWithKeyAreTranslatedAndOthersShownAsTheyAre) {
    struct Case { const char* text; const char* shown; };
    const Case cases[] = {
        {"KEY_CODE_BUTTON_NO", "No"},
        {"KEY_NO_SUCH_TERM", "KEY_NO_SUCH_TERM"},
        {"Plain words", "Plain words"},
        {"key_lowercase", "key_lowercase"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommonUi::GetLocalizeTextCheckString(c.text), c.shown);
    }
    // The last argument is the caption of the OK button and is translated by the same rule, here
    // to "Start"; No keeps its default.
    ui->ShowMsgTextPopup("KEY_TERM_TITLE", "KEY_CODE_BUTTON_OK", Type::OK_No, {}, {}, {}, "KEY_TERM_START");
    EXPECT_EQ(ui->lbl_msgTile->text(), "Terms and privacy");
    EXPECT_EQ(ui->lbl_msgText->text(), "OK");
    // Captions go to every row, shown or not.
    for (platform::Text* ok : {ui->lbl_OkBtnTextOk, ui->lbl_OkNoBtnOK, ui->lbl_OkCloseBtnOk, ui->lbl_OkNoCloseBtnOk})
        EXPECT_EQ(ok->text(), "Start");
    for (platform::Text* no : {ui->lbl_OkNoBtnNo, ui->lbl_OkNoCloseBtnNo}) EXPECT_EQ(no->text(), "No");
}

// Taps the button on screen instead of calling the handler, so it also proves that the builder
// connected the button.
TEST_F(CommonUiTest, TappingTheShownOkButtonRunsItsCallback) {
    ui->ShowMsgTextPopup("t", "m", Type::OK_No, Note("ok"), Note("no"));
    Frames(1);
    const platform::GameObject& ok = ui->Pan_OkNoBtn->transform().GetChild(0).gameObject();
    // Guards the choice of the first child: if the builder changed the order, the tap would land
    // on another button.
    ASSERT_EQ(ok.name(), "BtnOk");
    Tap(ok);
    EXPECT_EQ(ran, (std::vector<std::string>{"ok"}));
    EXPECT_FALSE(ui->isShowMgsPopup());
}

// All three kinds follow the same rule: a new toast takes over the panel and gets a full showing
// time.
TEST_F(CommonUiTest, AToastShownAgainReplacesTheTextAndStartsOver) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> show;
        platform::GameObject* panel;
        platform::Text* label;
    };
    const Case cases[] = {
        {"plain", [this](const std::string& m) { ui->ShowToastMSG(m); }, ui->Pan_ToastPopup, ui->lbl_ToastMsg},
        {"middle", [this](const std::string& m) { ui->ShowMiddleToastMSG(m); }, ui->Pan_MiddleToastPopup,
         ui->lbl_MiddleToastMsg},
        {"upper", [this](const std::string& m) { ui->ShowUpperToastMSG(m); }, ui->Pan_UpperToastPopup,
         ui->lbl_UpperToastMsg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GameObject& panel = *c.panel;
        EXPECT_FALSE(panel.activeSelf());
        c.show("KEY_CODE_BUTTON_NO first");  // shown unchanged, not translated
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(c.label->text(), "KEY_CODE_BUTTON_NO first");
        Frames(90);  // 1.5 s: the first toast is near its end
        c.show("second");
        EXPECT_EQ(c.label->text(), "second");
        Frames(90);  // 1.5 s after the second: it shows for its whole time again
        // Now 3 s after the first toast and 1.5 s after the second. A toast is gone 2.5 s after
        // its call, as the end of this case checks, so without a restart the panel would already
        // be hidden.
        EXPECT_TRUE(panel.activeSelf());
        Frames(60);
        EXPECT_FALSE(panel.activeSelf()) << "the panel hides itself";
    }
}

// Showing sets a state and does not count, so nested users of the overlay can't each rely on their
// own hide: the first one to hide takes it away for all.
TEST_F(CommonUiTest, OneHideRemovesTheLoadingOverlayHoweverOftenItWasShown) {
    ui->SetVisibleLoading(true);
    ui->SetVisibleLoading(true);
    EXPECT_TRUE(ui->Pan_SystemLoading->activeSelf());
    ui->SetVisibleLoading(false);
    EXPECT_FALSE(ui->Pan_SystemLoading->activeSelf());
}

// Going by the checks, isFadeIn() is true while the fade image is in use, from the start of
// PlayFadeOut() to the end of PlayFadeIn(), and isFadeOut() is true when it is hidden.
TEST_F(CommonUiTest, FadeOutCoversThenFadeInUncoversAndHides) {
    int done = 0;
    EXPECT_TRUE(ui->isFadeOut());
    ui->PlayFadeOut(0.5f, [&] { ++done; });
    EXPECT_TRUE(ui->isFadeIn());
    // Half a second is 30 frames; the extra one makes sure the fade has finished and its callback
    // has run.
    Frames(31);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(ui->img_Fade->color().a, 1.0f);
    // The callback sees the image already hidden, so it may start another fade without the end of
    // this one hiding it afterwards.
    ui->PlayFadeIn(0.5f, [&] {
        ++done;
        EXPECT_FALSE(ui->isFadeIn()) << "the image is hidden before the callback";
    });
    EXPECT_TRUE(ui->isFadeIn());
    Frames(31);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(ui->isFadeOut());
}

}  // namespace

// The default OK caption depends on the row: a lone button reads as an acknowledgement, while
// beside No it answers a question with yes. A caption passed by the caller wins over both.
TEST_F(CommonUiTest, ALoneButtonAcknowledgesWithOkInEveryLanguage) {
    struct Case { const char* language; const char* ok; const char* yes; };
    const Case cases[] = {{"English", "OK", "Yes"}, {"Korean", "확인", "예"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language must be set before the box is shown, because the captions are translated at
        // that point.
        platform::Localization::Instance().SetCurrentLanguage(c.language);

        // A message with its one button and the default caption.
        ui->ShowMsgTextPopup("KEY_TUTORIAL_TITLE", "KEY_TUTORIAL_AFTER_COMPLETE", Type::OK);
        ASSERT_TRUE(ui->Pan_OkBtn->activeSelf());
        EXPECT_EQ(ui->lbl_OkBtnTextOk->text(), c.ok);
        // Nothing was pressed, so the box is closed by hand; left open, it would make the next
        // request be dropped.
        ui->HideMsgPopup();

        // A question keeps its answers; a lone button with its own caption keeps it.
        ui->ShowMsgTextPopup("t", "m", Type::OK_No);
        EXPECT_EQ(ui->lbl_OkNoBtnOK->text(), c.yes);
        ui->HideMsgPopup();
        ui->ShowMsgAlertPopup("m", Type::OK, {}, {}, {}, "KEY_CODE_BUTTON_NO");
        EXPECT_NE(ui->lbl_OkBtnTextOk->text(), c.ok);
        ui->HideMsgPopup();
    }
    // The localisation object is shared and outlives this test, and other tests compare English
    // texts.
    platform::Localization::Instance().SetCurrentLanguage("English");
}
