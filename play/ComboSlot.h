#pragma once
// One cell of the combo indicator: a red fill for a red-suited card and a
// blue fill for a black-suited one, each fading in over the controller's
// ComboSlotFillDuration.

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class Image;
}

class ComboSlot : public platform::ComponentOf<ComboSlot> {
public:
    ComboSlot() = default;
    ComboSlot(const ComboSlot&) = default;

    platform::Image* Img_Red = nullptr;   // wired by the indicator's builder
    platform::Image* Img_Blue = nullptr;

    void SetActive(bool bActive);
    // Hides both fills when either is shown.
    void Clear();
    void SetRed();
    void SetBlue();

    void RemapReferences(const platform::ObjectMap& map) override;

private:
    // Hides `other`, then fades `fill` in unless it is shown already.
    void Fill(platform::Image* fill, platform::tween::Tween& fillTween, platform::Image* other,
              platform::tween::Tween& otherTween);

    platform::tween::Tween tweenRed;
    platform::tween::Tween tweenBlue;
};
