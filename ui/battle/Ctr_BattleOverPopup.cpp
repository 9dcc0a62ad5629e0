/*
 * Shows one banner picture and plays its pop-in, hold and fade as a tween sequence that ends by
 * deactivating the object. The sprite arrives through a callback, independently of the animation,
 * so neither waits for the other. OnDisable puts scale and alpha back, whichever way the banner
 * was switched off.
 */
#include "ui/battle/Ctr_BattleOverPopup.h"

#include <memory>

#include "app/util/SpriteManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace tween = platform::tween;

void Ctr_BattleOverPopup::ShowPopup(const std::string& spriteName) {
    if (img) {
        // Emptied first, so the previous banner's picture does not show while the new one is
        // awaited.
        img->SetSprite(nullptr);
        std::weak_ptr<const bool> alive = gameObject().AliveToken();
        platform::Image* image = img;
        SpriteManager::Instance().GetUISprite(kAtlas, spriteName,
                                              [image, alive](std::shared_ptr<const platform::render::Sprite> sprite) {
                                                  // The banner may be gone by the time the sprite
                                                  // arrives; the image pointer is used only while its
                                                  // object lives.
                                                  if (!alive.expired()) image->SetSprite(std::move(sprite));
                                              });
    }
    gameObject().SetActive(true);
    PlayAnimation();
}

void Ctr_BattleOverPopup::OnDisable() {
    sequence_.Kill(false);
    if (panel) panel->SetLocalScale({1, 1, 1});
    if (fade) fade->alpha = 1;
}

void Ctr_BattleOverPopup::PlayAnimation() {
    sequence_.Kill(false);
    sequence_ = tween::NewSequence();
    if (panel) {
        panel->SetLocalScale({0.4f, 0.4f, 1});
        sequence_.Insert(0, tween::Scale(*panel, 1.0f, introSeconds).SetEase(tween::Ease::OutBack));
    }
    if (fade) {
        fade->alpha = 0;
        sequence_.Insert(0, tween::Fade(*fade, 1, introSeconds * 0.5f));
        // With the default times the fade-out runs from 1.7 s to 2.0 s, when the callback below
        // switches the object off.
        sequence_.Insert(introSeconds + holdSeconds, tween::Fade(*fade, 0, outroSeconds));
    }
    // The end of the animation switches the banner off.
    sequence_.InsertCallback(AnimationSeconds(), [this] {
        sequence_ = {};
        gameObject().SetActive(false);
    });
    sequence_.SetLink(gameObject().AliveToken());
}
