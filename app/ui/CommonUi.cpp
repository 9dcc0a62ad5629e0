/*
 * Runs the shared overlay: a message box, three toasts, a loading cover and a screen fade. The box
 * variants follow one path: BeginShow refuses or resets, the variant fills in its own text, and
 * EndShow sets buttons, captions and callbacks before the box appears. Every way of answering ends
 * in CloseAndRun, which hides the box before running the chosen callback. Toasts and fades are
 * independent of the box, and a new toast or fade takes over from the one still running.
 */
#include "app/ui/CommonUi.h"

#include <utility>

#include "app/audio/AudioMgr.h"
#include "app/ui/ToastPanel.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

namespace {

// This and SetText accept null, so a part that is not wired in is skipped.
void SetActive(platform::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void SetText(platform::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace

CommonUi::~CommonUi() {
    // A newer instance may have registered itself in Awake already; the check keeps this one's end
    // from clearing it.
    if (_instance == this) _instance = nullptr;
}

void CommonUi::Awake() { _instance = this; }

void CommonUi::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

std::string CommonUi::GetLocalizeTextCheckString(std::string_view _txt) {
    // Case-sensitive prefix test. Text shorter than four characters, the empty string included,
    // fails it and is returned as it is.
    if (_txt.substr(0, 4) != "KEY_") return std::string(_txt);
    // The localisation answers the term itself when it has no translation.
    return platform::Localization::Instance().GetTranslation(_txt);
}

// ---- message box ----

bool CommonUi::isShowMgsPopup() const { return Pan_MsgPopup && Pan_MsgPopup->activeSelf(); }

// Has to run before a variant writes any text, or a refused request would change the box on
// screen. A refused request is dropped whole: none of its callbacks run.
bool CommonUi::BeginShow() {
    if (isShowMgsPopup()) return false;  // one box at a time; no queue
    ClearBox();
    return true;
}

// Removes all traces of the previous box, so neither its content, its button row nor a stale
// callback can appear in the next one.
void CommonUi::ClearBox() {
    for (platform::GameObject* content :
         {Pan_MsgContent, Pan_AlertContent, Pan_AdsContent, Pan_TodaysChallengeContent, Pan_GiftArrivedContent})
        SetActive(content, false);
    for (platform::GameObject* row : {Pan_OkBtn, Pan_OkNoBtn, Pan_OkCloseBtn, Pan_OkNoCloseBtn}) SetActive(row, false);
    Callback_MsgOK = nullptr;
    Callback_MsgNo = nullptr;
    Callback_MsgClose = nullptr;
}

void CommonUi::EndShow(platform::GameObject* content, int buttonRow, Callback ok, Callback no, Callback close,
                       const std::string& okText, const std::string& noText) {
    SetActive(content, true);
    // The order here has to agree with the numeric values of MsgButtonType, since the callers cast
    // the type to this index.
    platform::GameObject* const rows[] = {Pan_OkBtn, Pan_OkNoBtn, Pan_OkCloseBtn, Pan_OkNoCloseBtn};
    // A type outside 0..3 shows no row: only the back key closes that box.
    if (buttonRow >= 0 && buttonRow < 4) SetActive(rows[buttonRow], true);
    Callback_MsgOK = std::move(ok);
    Callback_MsgNo = std::move(no);
    Callback_MsgClose = std::move(close);
    const std::string okCaption = GetLocalizeTextCheckString(okText);
    const std::string noCaption = GetLocalizeTextCheckString(noText);
    // The captions of all rows are written, whichever row is visible, so nothing here depends on
    // the type.
    for (platform::Text* label : {lbl_OkNoBtnOK, lbl_OkCloseBtnOk, lbl_OkNoCloseBtnOk}) SetText(label, okCaption);
    // The lone button of the OK-only row acknowledges: the default "Yes",
    // which answers a question, reads "OK" there.
    SetText(lbl_OkBtnTextOk, okText == kDefaultOkText ? GetLocalizeTextCheckString(kAcknowledgeText) : okCaption);
    for (platform::Text* label : {lbl_OkNoBtnNo, lbl_OkNoCloseBtnNo}) SetText(label, noCaption);
    // Comes last, so the box appears with its content complete.
    SetActive(Pan_MsgPopup, true);
}

void CommonUi::ShowMsgTextPopup(const std::string& _title, const std::string& _msg, MsgButtonType _msgBtnType,
                                Callback _okCallBack, Callback _noCallBack, Callback _closeCallBack,
                                const std::string& _okText, const std::string& _noText) {
    if (!BeginShow()) return;
    SetText(lbl_msgTile, GetLocalizeTextCheckString(_title));
    SetText(lbl_msgText, GetLocalizeTextCheckString(_msg));
    EndShow(Pan_MsgContent, static_cast<int>(_msgBtnType), std::move(_okCallBack), std::move(_noCallBack),
            std::move(_closeCallBack), _okText, _noText);
}

void CommonUi::ShowMsgAlertPopup(const std::string& _msg, MsgButtonType _msgBtnType, Callback _okCallBack,
                                 Callback _noCallBack, Callback _closeCallBack, const std::string& _okText,
                                 const std::string& _noText) {
    if (!BeginShow()) return;
    SetText(lbl_alertMsg, GetLocalizeTextCheckString(_msg));
    EndShow(Pan_AlertContent, static_cast<int>(_msgBtnType), std::move(_okCallBack), std::move(_noCallBack),
            std::move(_closeCallBack), _okText, _noText);
}

void CommonUi::ShowMsgAdsPopup(const std::string& _msg, MsgButtonType _msgBtnType, Callback _okCallBack,
                               Callback _noCallBack, Callback _closeCallBack, const std::string& _okText,
                               const std::string& _noText) {
    if (!BeginShow()) return;
    SetText(lbl_AdsMsg, GetLocalizeTextCheckString(_msg));
    EndShow(Pan_AdsContent, static_cast<int>(_msgBtnType), std::move(_okCallBack), std::move(_noCallBack),
            std::move(_closeCallBack), _okText, _noText);
}

// The button row is fixed to OK_No. The close callback still matters there: the back key prefers
// it and falls back to the "later" callback if it is empty.
void CommonUi::ShowMsgTodaysChallenge(const std::string& _msg, Callback _goNowCallBack, Callback _laterCallBack,
                                      Callback _closeCallBack, const std::string& _goNowText,
                                      const std::string& _laterText) {
    if (!BeginShow()) return;
    SetText(lbl_TodaysChallengeMsg, GetLocalizeTextCheckString(_msg));
    EndShow(Pan_TodaysChallengeContent, static_cast<int>(MsgButtonType::OK_No), std::move(_goNowCallBack),
            std::move(_laterCallBack), std::move(_closeCallBack), _goNowText, _laterText);
}

void CommonUi::ShowMsgGiftArrived(const std::string& _msg, Callback _goNowCallBack, Callback _notNowCallBack,
                                  const std::string& _goNowText, const std::string& _laterText) {
    if (!BeginShow()) return;
    SetText(lbl_GiftArrivedMsg, GetLocalizeTextCheckString(_msg));
    // Copied before the original is moved away below, so that closing the box and pressing "not
    // now" have the same effect.
    Callback notNow = _notNowCallBack;
    EndShow(Pan_GiftArrivedContent, static_cast<int>(MsgButtonType::OK_No), std::move(_goNowCallBack),
            std::move(_notNowCallBack), std::move(notNow), _goNowText, _laterText);
}

// Drops the pending callbacks without running them; a caller that needs an answer must not rely on
// one after this.
void CommonUi::HideMsgPopup() {
    ClearBox();
    SetActive(Pan_MsgPopup, false);
}

// Takes the callback by value because HideMsgPopup empties the member it came from.
void CommonUi::CloseAndRun(Callback callback, bool clickSound) {
    if (clickSound) AudioMgr::Instance().PlayClickSFX();
    // The box is closed before the callback runs, so a callback that asks for
    // the next box gets it instead of having it dropped by this one.
    HideMsgPopup();
    if (callback) callback();
}

// The exchange takes the callback out of the member first, so clearing the box cannot destroy it
// before it runs.
void CommonUi::BtnClick_MsgOK() { CloseAndRun(std::exchange(Callback_MsgOK, nullptr), true); }

void CommonUi::BtnClick_MsgNo() { CloseAndRun(std::exchange(Callback_MsgNo, nullptr), true); }

void CommonUi::BtnClick_MsgClose() { CloseAndRun(std::exchange(Callback_MsgClose, nullptr), true); }

void CommonUi::BackBtnCloseMsgPopup() {
    // Without an open box there is nothing to answer, and the key press is ignored.
    if (!isShowMgsPopup()) return;
    // Close, else No; the back key never confirms.
    Callback callback = Callback_MsgClose ? std::move(Callback_MsgClose) : std::move(Callback_MsgNo);
    // With neither callback set the box still closes and nothing runs. No click sound, as no
    // button was pressed.
    CloseAndRun(std::move(callback), false);
}

// ---- toasts, loading, fade ----

void CommonUi::ShowToast(platform::GameObject* panel, platform::Text* label, const std::string& message) {
    SetText(label, message);
    if (!panel) return;
    // Activating an active panel again would not restart it, so the toast is replayed with the new
    // text already in place.
    if (panel->activeSelf()) {
        if (auto* toast = panel->GetComponent<ToastPanel>()) toast->Replay();
        return;
    }
    panel->SetActive(true);
}

void CommonUi::ShowToastMSG(const std::string& _message) { ShowToast(Pan_ToastPopup, lbl_ToastMsg, _message); }

void CommonUi::ShowMiddleToastMSG(const std::string& _message) {
    ShowToast(Pan_MiddleToastPopup, lbl_MiddleToastMsg, _message);
}

void CommonUi::ShowUpperToastMSG(const std::string& _message) {
    ShowToast(Pan_UpperToastPopup, lbl_UpperToastMsg, _message);
}

void CommonUi::SetVisibleLoading(bool _view) { SetActive(Pan_SystemLoading, _view); }

// Tells whether the fade image is active: true from the start of PlayFadeOut until PlayFadeIn has
// finished, and so also while the screen stays covered.
bool CommonUi::isFadeIn() const { return img_Fade && img_Fade->gameObject().activeSelf(); }

// Covers the screen by bringing the image to full opacity and leaves it active. Without an image
// the callback runs at once, so a flow waiting on the fade still goes on.
void CommonUi::PlayFadeOut(float _time, Callback _call_back) {
    if (!img_Fade) {
        if (_call_back) _call_back();
        return;
    }
    // A fade still running would pull the alpha the other way, and a fade-in would end by hiding
    // the image.
    platform::tween::KillAll(img_Fade);
    img_Fade->gameObject().SetActive(true);
    platform::tween::Fade(*img_Fade, 1.0f, _time).OnComplete([cb = std::move(_call_back)] {
        if (cb) cb();
    });
}

// Uncovers the screen from the image's current alpha. It does not activate the image, so it is
// meant to follow PlayFadeOut.
void CommonUi::PlayFadeIn(float _time, Callback _call_back) {
    if (!img_Fade) {
        if (_call_back) _call_back();
        return;
    }
    platform::tween::KillAll(img_Fade);
    // The completion captures the image pointer and not this object.
    platform::Image* fade = img_Fade;
    platform::tween::Fade(*img_Fade, 0.0f, _time).OnComplete([fade, cb = std::move(_call_back)] {
        // Hidden before the callback, which therefore sees isFadeIn() as false and may start a new
        // fade-out.
        fade->gameObject().SetActive(false);
        if (cb) cb();
    });
}
