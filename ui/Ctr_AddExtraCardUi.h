#pragma once
// The extra-card offer panel, opened when the player taps a card that can't
// be played while the stock is empty: five more cards, free or for a rewarded
// ad, and a close button that asks whether to start a new game instead.

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class Ctr_AddExtraCardUi : public platform::Component {
public:
    platform::GameObject* Obj_DescAD = nullptr;
    platform::GameObject* Obj_DescNoAD = nullptr;
    platform::GameObject* Obj_BtnAd = nullptr;
    platform::GameObject* Obj_BtnNoAD = nullptr;
    bool isStart = false;  // shown once already
    bool adPending = false;  // an ad was asked for and has not answered yet

    // The free offer below FreeExtraCardWin total wins, the ad offer from there on.
    void RefreshUi();
    void OnClickShowAd();
    void OnShowAdResult(bool bResult);
    void OnClickFreeExtraCard();
    void OnClickCloseButton();
    void OnClickNewGame();
    void OnClickGoBack();

protected:
    void OnEnable() override;
};
