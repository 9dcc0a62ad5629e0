#pragma once
// A developer sample of the overlay layer: buttons that show a toast, a fade
// out and in, the loading overlay for 2 s, and three message boxes whose
// buttons write what was pressed into lbl_log. Reachable only in developer
// mode (SamplesScene).

#include "platform/scene/Component.h"

namespace platform {
class Text;
}

class SampleCommonUi : public platform::Component {
public:
    SampleCommonUi() = default;

    static constexpr const char* kHideLoadingTimer = "HideLoading_Invoke";

    platform::Text* lbl_log = nullptr;

    void BtnClick_TestToast();
    void BtnClick_TestFadeInOut();
    void BtnClick_ShowLoading();
    void BtnClick_ShowMsgTextPopup3Btn();
    void BtnClick_ShowMsgAlertPopup1Btn();
    void BtnClick_ShowMsgAdsPopup2Btn();

private:
    void TestFadeOut();
    void Log(const char* text);
};
