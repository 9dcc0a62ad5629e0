#pragma once
// The terms and privacy consent panel of the title scene. Terms of service
// and privacy policy are required; on a device whose system language is
// Korean the advertising notifications are asked too (optional). Every toggle
// change is stored at once; the two policy pages open in the browser; an
// agree button freezes the toggles and closes the panel 0.5 s later (on a
// Korean device after a dated toast confirming the notification answer).
// The panel never closes while a required consent is missing, and it closes
// once per showing however often an agree button is pressed.

#include <functional>
#include <string>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Toggle;
}  // namespace platform

class Ctr_TermUi : public platform::Component {
public:
    static constexpr const char* kFinishTimer = "BtnClick_AllAgreeEnable";
    static constexpr float kFinishDelay = 0.5f;
    // The toast shown when a policy page could not be opened.
    static constexpr const char* kLinkFailedTerm = "KEY_TERM_LINK_FAILED";
    // Setting keys of the policy web host and the two page paths.
    static constexpr const char* kSettingPolicyHost = "policy.host";
    static constexpr const char* kTermPath = "/zav/ko/game_terms.html";
    static constexpr const char* kPrivacyPath = "/zav/ko/game_pp.html";

    Ctr_TermUi() = default;

    // https://<policy host><path>, the host from the settings; empty (logged)
    // when the setting is.
    static std::string PolicyUrl(const char* path);

    void ChangeAgreeToggles();
    void BtnClick_ShowTerm();
    void BtnClick_ShowPrivacy();
    void BtnClick_ShowPush() {}
    void BtnClick_AllAgreeUnCheck();
    void BtnClick_AgreeExceptPush();
    void BtnClick_AllAgreeEnable();

    // The upper toast text for a date and the notification answer.
    static std::string PushToastText(int year, int month, int day, bool agreed);

    // ---- scene-wired ----
    std::string Url_Term;     // defaults from the settings at wake
    std::string Url_Privacy;
    platform::Toggle* tg_Term = nullptr;
    platform::Toggle* tg_Privacy = nullptr;
    platform::Toggle* tg_Push = nullptr;
    platform::GameObject* Object_PushNotification = nullptr;
    platform::GameObject* Obj_AllAgreeBtn = nullptr;
    platform::GameObject* Obj_AllAgreeBtnKor = nullptr;
    platform::GameObject* Obj_BtnAllAgreeUnCheck = nullptr;
    platform::GameObject* Obj_BtnAllAgreeEnable = nullptr;
    platform::GameObject* Obj_BtnAllAgreeUnCheck_KOR = nullptr;
    platform::GameObject* Obj_BtnAllAgreeEnable_KOR = nullptr;
    platform::GameObject* Obj_BtnAgreeEnable_KOR = nullptr;
    platform::GameObject* Obj_BtnAgreeUnCheck_KOR = nullptr;
    std::function<void()> CallBack_AllAgree;  // optional
    bool IsKorea = false;
    bool isClickStart = false;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    // Opens a policy page; when it cannot reach a browser the player is told
    // by a toast and the failure is logged.
    static void OpenPolicyPage(const std::string& url, const char* page);

    void SetTogglesInteractable(bool interactable);
    void SetKoreanButtons(bool unCheck, bool allEnable, bool agreeEnable, bool agreeUnCheck);
    void SetGeneralButtons(bool bothOn);
    bool m_finished = false;  // the finish ran for this showing
};
