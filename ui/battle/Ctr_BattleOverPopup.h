#pragma once
// A battle-over banner: one picture (win, lose, draw or a final Survival
// rank, see BattleOverSprites) that pops in, holds and fades, then switches
// its own object off; the battle flows wait for that. A missing sprite leaves
// the picture empty and the banner plays all the same.

#include <string>

#include "app/ui/BattleScreenInterfaces.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace platform

class Ctr_BattleOverPopup : public platform::Component, public IBattleOverPopup {
public:
    static constexpr const char* kAtlas = "PopupUIAtlas";

    platform::Image* img = nullptr;
    platform::RectTransform* panel = nullptr;  // pops in
    platform::CanvasGroup* fade = nullptr;     // fades out
    float introSeconds = 0.3f;
    float holdSeconds = 1.4f;
    float outroSeconds = 0.3f;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowPopup(const std::string& spriteName) override;
    float AnimationSeconds() const { return introSeconds + holdSeconds + outroSeconds; }

protected:
    void OnDisable() override;

private:
    void PlayAnimation();
    platform::tween::Sequence sequence_;
};
