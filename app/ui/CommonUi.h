#pragma once
// The game scene's shared overlay layer: one modal message box (five content
// layouts, four button rows), three toasts (plain, middle, upper), a
// full-screen loading overlay that blocks input, and a full-screen fade.
// Reached through CommonUi::Instance(), set when the scene object wakes; it
// belongs to its scene and is never made on demand. CommonUiBuilder builds
// the whole layer with its look.
//
// One box at a time: a request while a box is open is dropped. A button
// closes the box first and then runs its callback, so a callback may open
// the next box. Texts that begin with "KEY_" are translated at display time.

#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

class ToastPanel;

class CommonUi : public platform::Component {
public:
    using Callback = std::function<void()>;

    enum class MsgButtonType : int { OK = 0, OK_No = 1, OK_Close = 2, OK_No_Close = 3 };

    static constexpr const char* kDefaultOkText = "KEY_CODE_BUTTON_YES";
    static constexpr const char* kDefaultNoText = "KEY_CODE_BUTTON_NO";
    // The caption of a lone acknowledgement button given the default text.
    static constexpr const char* kAcknowledgeText = "KEY_CODE_BUTTON_OK";

    CommonUi() = default;
    ~CommonUi() override;

    // The scene's overlay layer; null when the scene has none.
    static CommonUi* Instance() { return _instance; }

    // ---- message box ----
    void ShowMsgTextPopup(const std::string& _title, const std::string& _msg, MsgButtonType _msgBtnType,
                          Callback _okCallBack = {}, Callback _noCallBack = {}, Callback _closeCallBack = {},
                          const std::string& _okText = kDefaultOkText, const std::string& _noText = kDefaultNoText);
    void ShowMsgAlertPopup(const std::string& _msg, MsgButtonType _msgBtnType, Callback _okCallBack = {},
                           Callback _noCallBack = {}, Callback _closeCallBack = {},
                           const std::string& _okText = kDefaultOkText, const std::string& _noText = kDefaultNoText);
    void ShowMsgAdsPopup(const std::string& _msg, MsgButtonType _msgBtnType, Callback _okCallBack = {},
                         Callback _noCallBack = {}, Callback _closeCallBack = {},
                         const std::string& _okText = kDefaultOkText, const std::string& _noText = kDefaultNoText);
    // Row OK_No: go-now is OK, later is No; the close callback is the back key's.
    void ShowMsgTodaysChallenge(const std::string& _msg, Callback _goNowCallBack = {}, Callback _laterCallBack = {},
                                Callback _closeCallBack = {}, const std::string& _goNowText = kDefaultOkText,
                                const std::string& _laterText = kDefaultNoText);
    // Row OK_No: go-now is OK; not-now is both No and Close.
    void ShowMsgGiftArrived(const std::string& _msg, Callback _goNowCallBack, Callback _notNowCallBack,
                            const std::string& _goNowText = kDefaultOkText,
                            const std::string& _laterText = kDefaultNoText);
    void HideMsgPopup();
    bool isShowMgsPopup() const;
    // The back key on an open box: the Close callback, else the No callback;
    // never the OK callback; no click sound.
    void BackBtnCloseMsgPopup();
    // Bound to the OK, No and Close buttons of every row.
    void BtnClick_MsgOK();
    void BtnClick_MsgNo();
    void BtnClick_MsgClose();

    // Texts beginning with "KEY_" are translated (the term itself when it has
    // no translation); any other text is returned as it is.
    static std::string GetLocalizeTextCheckString(std::string_view _txt);

    // ---- toasts, loading, fade ----
    // The text is shown as given (callers pass finished text). A toast shown
    // while its panel still shows replaces the text and starts again.
    void ShowToastMSG(const std::string& _message);
    void ShowMiddleToastMSG(const std::string& _message);
    void ShowUpperToastMSG(const std::string& _message);
    // Not counted: one hide removes the overlay however many shows came before.
    void SetVisibleLoading(bool _view);
    // Covers the screen (alpha to 1 over _time seconds), then calls back.
    void PlayFadeOut(float _time, Callback _call_back = {});
    // Uncovers it (alpha to 0), hides the fade image, then calls back.
    void PlayFadeIn(float _time, Callback _call_back = {});
    // True while the fade image's object is active.
    bool isFadeIn() const;
    bool isFadeOut() const { return !isFadeIn(); }

    // ---- scene-wired ----
    platform::GameObject* Pan_ToastPopup = nullptr;
    platform::GameObject* Pan_MiddleToastPopup = nullptr;
    platform::GameObject* Pan_UpperToastPopup = nullptr;
    platform::GameObject* Pan_SystemLoading = nullptr;
    platform::GameObject* Pan_MsgPopup = nullptr;
    platform::GameObject* Pan_MsgContent = nullptr;
    platform::GameObject* Pan_AlertContent = nullptr;
    platform::GameObject* Pan_AdsContent = nullptr;
    platform::GameObject* Pan_TodaysChallengeContent = nullptr;
    platform::GameObject* Pan_GiftArrivedContent = nullptr;
    platform::GameObject* Pan_OkBtn = nullptr;
    platform::GameObject* Pan_OkNoBtn = nullptr;
    platform::GameObject* Pan_OkCloseBtn = nullptr;
    platform::GameObject* Pan_OkNoCloseBtn = nullptr;
    platform::Text* lbl_ToastMsg = nullptr;
    platform::Text* lbl_MiddleToastMsg = nullptr;
    platform::Text* lbl_UpperToastMsg = nullptr;
    platform::Text* lbl_msgTile = nullptr;
    platform::Text* lbl_msgText = nullptr;
    platform::Text* lbl_alertMsg = nullptr;
    platform::Text* lbl_AdsMsg = nullptr;
    platform::Text* lbl_TodaysChallengeMsg = nullptr;
    platform::Text* lbl_GiftArrivedMsg = nullptr;
    platform::Text* lbl_OkBtnTextOk = nullptr;
    platform::Text* lbl_OkNoBtnOK = nullptr;
    platform::Text* lbl_OkCloseBtnOk = nullptr;
    platform::Text* lbl_OkNoCloseBtnOk = nullptr;
    platform::Text* lbl_OkNoBtnNo = nullptr;
    platform::Text* lbl_OkNoCloseBtnNo = nullptr;
    platform::Image* img_Fade = nullptr;

    // The callbacks of the open box.
    Callback Callback_MsgOK;
    Callback Callback_MsgNo;
    Callback Callback_MsgClose;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Steps 1-2 of every show: false when a box is open (the request is dropped).
    bool BeginShow();
    void EndShow(platform::GameObject* content, int buttonRow, Callback ok, Callback no, Callback close,
                 const std::string& okText, const std::string& noText);
    void ClearBox();
    // Closes the box, then runs the callback taken from it.
    void CloseAndRun(Callback callback, bool clickSound);
    void ShowToast(platform::GameObject* panel, platform::Text* label, const std::string& message);

    static inline CommonUi* _instance = nullptr;
};
