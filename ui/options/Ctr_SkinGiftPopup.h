#pragma once
// The gift popup of a tier-up: shows the card front or card back the new
// tier unlocks, plays three sounds on a fixed schedule, fades out and hides
// itself. The result screen opens it and waits until it is inactive again.
// The skin itself is added to the owned list elsewhere (the theme notices).

#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_SkinGiftPopup : public platform::Component {
public:
    static constexpr const char* kTimerBoxOpen = "PlaySFX_BoxOpen";
    static constexpr const char* kTimerGiftShow = "PlaySFX_GiftShow";
    static constexpr float kFadeTime = 0.5f;

    // Scene-wired.
    platform::CanvasGroup* CVG_Popup = nullptr;
    std::vector<platform::GameObject*> List_Obj_Disable;
    platform::GameObject* Obj_GiftFront = nullptr;
    platform::GameObject* Obj_GiftBack = nullptr;
    platform::GameObject* Obj_GiftGameBG = nullptr;
    platform::GameObject* Obj_GiftAni = nullptr;
    platform::Text* lbl_LevelGift = nullptr;
    platform::Image* img_GiftFront_BG = nullptr;
    platform::Image* img_GiftFront_King = nullptr;
    platform::Image* img_GiftFront_K = nullptr;
    platform::Image* img_GiftFront_Shape = nullptr;
    platform::Image* img_GiftBack_BG = nullptr;
    platform::Image* img_GiftBack = nullptr;
    platform::Image* img_GiftGameBg = nullptr;  // not drawn
    platform::Image* img_GiftAni = nullptr;     // not drawn

    // Seconds; the scene may set others.
    float PlayOpenSoundDelay = 2.0f;
    float PlayGiftShowSoundDelay = 2.5f;
    float AutoDisableTime = 4.0f;
    bool isStart = false;

    void RefreshUi();
    void SetSprites();
    void PlaySFX_BoxOpen();
    void PlaySFX_GiftShow();
    void SetAutoDisable();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ShowBackGift(int skinId);
    void ShowFrontGift(int skinId);

    platform::tween::Tween fade_;
};
