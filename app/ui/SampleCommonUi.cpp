/*
 * Forwards button presses to the shared CommonUi, with fixed sample texts and times. Each handler
 * looks the overlay up when pressed and does nothing when there is none. The message boxes report
 * back through callbacks that capture this component and write to its log label.
 */
#include "app/ui/SampleCommonUi.h"

#include "app/ui/CommonUi.h"
#include "platform/ui/Text.h"

namespace {

CommonUi* Ui() { return CommonUi::Instance(); }

}  // namespace

void SampleCommonUi::Log(const char* text) {
    if (lbl_log) lbl_log->SetText(text);
}

void SampleCommonUi::BtnClick_TestToast() {
    if (Ui()) Ui()->ShowToastMSG("Test Toast!");
}

void SampleCommonUi::BtnClick_TestFadeInOut() {
    // The fade in is handed over as the fade out's callback, which chains the two.
    if (Ui()) Ui()->PlayFadeOut(1.0f, [this] { TestFadeOut(); });
}

void SampleCommonUi::TestFadeOut() {
    if (Ui()) Ui()->PlayFadeIn(1.0f);
}

void SampleCommonUi::BtnClick_ShowLoading() {
    if (!Ui()) return;
    Ui()->SetVisibleLoading(true);
    // The overlay is looked up again when the timer fires, since it may have gone in those 2
    // seconds.
    Invoke(kHideLoadingTimer, [] {
        if (Ui()) Ui()->SetVisibleLoading(false);
    }, 2.0f);
}

void SampleCommonUi::BtnClick_ShowMsgTextPopup3Btn() {
    if (!Ui()) return;
    // The callbacks are passed in the order OK, no, close. The close one is empty here, so closing
    // the box logs nothing.
    Ui()->ShowMsgTextPopup(
        "Test", "Test Text", CommonUi::MsgButtonType::OK_No_Close,
        [this] { Log("BtnClick_ShowMsgTextPopup3Btn Click OK"); },
        [this] { Log("BtnClick_ShowMsgTextPopup3Btn Click NO"); }, {}, "KEY_CODE_BUTTON_YES", "KEY_CODE_BUTTON_NO");
}

void SampleCommonUi::BtnClick_ShowMsgAlertPopup1Btn() {
    if (!Ui()) return;
    Ui()->ShowMsgAlertPopup("Alert Text", CommonUi::MsgButtonType::OK,
                            [this] { Log("BtnClick_ShowMsgAlertPopup1Btn Click OK"); }, {}, {}, "OK");
}

void SampleCommonUi::BtnClick_ShowMsgAdsPopup2Btn() {
    if (!Ui()) return;
    Ui()->ShowMsgAdsPopup("Ads Text", CommonUi::MsgButtonType::OK_Close,
                          [this] { Log("BtnClick_ShowMsgAdsPopup2Btn Click OK"); }, {},
                          [this] { Log("BtnClick_ShowMsgAdsPopup2Btn Click Close"); }, "Wait");
}
