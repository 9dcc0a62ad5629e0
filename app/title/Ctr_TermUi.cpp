/*
 * Runs the consent panel from its showing to its close. Toggle changes and agree buttons write the
 * answers to the preferences, and the closing step reads the required two back from there, not
 * from the toggles. An agree button locks the panel through isClickStart and starts a timer that
 * calls BtnClick_AllAgreeEnable, the one method here that closes the panel. IsKorea, read anew at
 * each showing, decides which button set is driven and whether the push toggle counts.
 */
#include "app/title/Ctr_TermUi.h"

#include "app/define/PlayerPrefsKey.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/device/Locale.h"
#include "platform/device/UrlOpener.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Toggle.h"

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using platform::Preferences;

void SetActive(platform::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// An unwired toggle counts as off.
bool IsOn(const platform::Toggle* toggle) { return toggle && toggle->isOn(); }

void Store(std::string_view key, int value) {
    Preferences::SetInt(key, value);
    Preferences::Save();
}

}  // namespace

// The host is joined as it stands, so the setting must hold neither a scheme nor a trailing slash,
// and the path must begin with one.
std::string Ctr_TermUi::PolicyUrl(const char* path) {
    const std::string host = platform::Settings::Instance().GetString(kSettingPolicyHost, "");
    if (host.empty()) {
        LUMO_LOG_ERROR(std::string("Ctr_TermUi: the setting ") + kSettingPolicyHost + " is empty; no policy page");
        return {};
    }
    return "https://" + host + path;
}

std::string Ctr_TermUi::PushToastText(int year, int month, int day, bool agreed) {
    const char* term = agreed ? "KEY_TERM_PUSH_AGREED_TOAST" : "KEY_TERM_PUSH_REFUSED_TOAST";
    // The translated term receives year, month and day in this order, so its placeholders must
    // follow it.
    return platform::Format(CommonUi::GetLocalizeTextCheckString(term), year, month, day);
}

void Ctr_TermUi::Awake() {
    // An address wired in the scene wins over the one built from the settings.
    if (Url_Term.empty()) Url_Term = PolicyUrl(kTermPath);
    if (Url_Privacy.empty()) Url_Privacy = PolicyUrl(kPrivacyPath);
    // The three toggles share one listener that ignores the new value, because ChangeAgreeToggles
    // reads all three again.
    for (platform::Toggle* toggle : {tg_Term, tg_Privacy, tg_Push})
        if (toggle) toggle->onValueChanged.AddListener([this](bool) { ChangeAgreeToggles(); });
}

void Ctr_TermUi::OnEnable() {
    // Each showing starts afresh, so a panel shown again can be agreed again.
    isClickStart = false;
    m_finished = false;
    SetTogglesInteractable(true);

    IsKorea = platform::device::SystemLanguageName() == "Korean";
    SetActive(Object_PushNotification, IsKorea);
    SetActive(Obj_AllAgreeBtn, !IsKorea);
    SetActive(Obj_AllAgreeBtnKor, IsKorea);
    if (IsKorea) SetKoreanButtons(true, false, false, false);
}

void Ctr_TermUi::SetTogglesInteractable(bool interactable) {
    for (platform::Toggle* toggle : {tg_Term, tg_Privacy, tg_Push})
        if (toggle) toggle->SetInteractable(interactable);
}

// Callers pass at most one true, so one of the four Korean buttons shows at a time.
void Ctr_TermUi::SetKoreanButtons(bool unCheck, bool allEnable, bool agreeEnable, bool agreeUnCheck) {
    SetActive(Obj_BtnAllAgreeUnCheck_KOR, unCheck);
    SetActive(Obj_BtnAllAgreeEnable_KOR, allEnable);
    SetActive(Obj_BtnAgreeEnable_KOR, agreeEnable);
    SetActive(Obj_BtnAgreeUnCheck_KOR, agreeUnCheck);
}

void Ctr_TermUi::SetGeneralButtons(bool bothOn) {
    SetActive(Obj_BtnAllAgreeUnCheck, !bothOn);
    SetActive(Obj_BtnAllAgreeEnable, bothOn);
}

void Ctr_TermUi::ChangeAgreeToggles() {
    const bool term = IsOn(tg_Term), privacy = IsOn(tg_Privacy), push = IsOn(tg_Push);
    Store(Key::AgreeTerm, term ? 1 : 0);
    Store(Key::AgreePrivacy, privacy ? 1 : 0);
    if (!IsKorea) {
        // The notification consent is asked on Korean devices only.
        Store(Key::OptPush_Use, 1);
        SetGeneralButtons(term && privacy);
        return;
    }
    // From here on the device is Korean. Term and privacy on with push off stores 1, 1, 0 and
    // shows the agree button without push; term alone stores 1, 0, 0 and shows the unchecked agree
    // button, as a required consent is missing.
    Store(Key::OptPush_Use, push ? 1 : 0);
    if (!term && !privacy && !push)
        SetKoreanButtons(true, false, false, false);
    else if (!term || !privacy)
        SetKoreanButtons(false, false, false, true);  // a required consent is missing
    else if (push)
        SetKoreanButtons(false, true, false, false);
    else
        SetKoreanButtons(false, false, true, false);
}

void Ctr_TermUi::OpenPolicyPage(const std::string& url, const char* page) {
    // The answer may come later: the callback keeps the bare page pointer, so callers must pass a
    // literal, and it touches no member of the panel.
    platform::device::UrlOpener::Instance().Open(url, [page](bool opened) {
        if (opened) return;
        LUMO_LOG_ERROR(std::string("Ctr_TermUi: the ") + page + " page could not be opened");
        if (CommonUi* ui = CommonUi::Instance())
            ui->ShowToastMSG(CommonUi::GetLocalizeTextCheckString(kLinkFailedTerm));
    });
}

void Ctr_TermUi::BtnClick_ShowTerm() { OpenPolicyPage(Url_Term, "terms"); }

void Ctr_TermUi::BtnClick_ShowPrivacy() { OpenPolicyPage(Url_Privacy, "privacy"); }

void Ctr_TermUi::BtnClick_AllAgreeUnCheck() {
    // Shared with BtnClick_AgreeExceptPush: after either press both do nothing until OnEnable
    // clears the flag.
    if (isClickStart) return;
    isClickStart = true;
    SetTogglesInteractable(false);
    if (tg_Privacy) tg_Privacy->SetIsOn(true);
    if (tg_Term) tg_Term->SetIsOn(true);
    Store(Key::AgreeTerm, 1);
    Store(Key::AgreePrivacy, 1);
    if (tg_Push) tg_Push->SetIsOn(true);
    // Written directly too, so the answer is stored even when no push toggle is wired.
    Store(Key::OptPush_Use, 1);
    if (IsKorea)
        SetKoreanButtons(false, true, false, false);
    else
        SetGeneralButtons(true);
    // The delay leaves the checked state visible for 0.5 s before the panel closes.
    Invoke(kFinishTimer, [this] { BtnClick_AllAgreeEnable(); }, kFinishDelay);
}

// Stores the two required consents but leaves the push toggle and its stored answer alone; the
// closing toast reads that toggle.
void Ctr_TermUi::BtnClick_AgreeExceptPush() {
    if (isClickStart) return;
    isClickStart = true;
    SetTogglesInteractable(false);
    Store(Key::AgreeTerm, 1);
    Store(Key::AgreePrivacy, 1);
    Invoke(kFinishTimer, [this] { BtnClick_AllAgreeEnable(); }, kFinishDelay);
}

void Ctr_TermUi::BtnClick_AllAgreeEnable() {
    // Finishes once per showing: a second press, or the timer after a direct
    // press, finds the panel already done.
    if (m_finished) return;
    // Returns before m_finished is set, so a press made too early does not block a later one.
    if (Preferences::GetInt(Key::AgreeTerm) == 0 || Preferences::GetInt(Key::AgreePrivacy) == 0) return;
    m_finished = true;
    // After a direct press the timer may still be pending. Left running, it could fire into a new
    // showing, where OnEnable has already cleared m_finished.
    CancelInvoke(kFinishTimer);
    if (IsKorea) {
        const platform::DateTime today = platform::Clock::Now();
        if (CommonUi* ui = CommonUi::Instance())
            ui->ShowUpperToastMSG(PushToastText(today.Year(), today.Month(), today.Day(), IsOn(tg_Push)));
    }
    if (CallBack_AllAgree) CallBack_AllAgree();
    // Comes last, since the title sequence waits for its consent panel to become inactive; the
    // toast and the callback are done by then.
    gameObject().SetActive(false);
}
