/*
 * Switches one combo cell between empty, red and blue. Both colours share a routine that hides the
 * opposite fill before fading in its own. A fill counts as lit by its object's active flag, not by
 * its tween.
 */
#include "play/ComboSlot.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"

namespace {

bool Shown(const platform::Image* fill) { return fill && fill->gameObject().activeSelf(); }

void Hide(platform::Image* fill, platform::tween::Tween& fillTween) {
    fillTween.Kill();
    if (fill) fill->gameObject().SetActive(false);
}

// The controller's fill time when a controller runs, else its constructed value.
float FillDuration() {
    if (const InGameMgr* mgr = InGameMgr::Instance()) return mgr->ComboSlotFillDuration;
    return 0.15f;
}

}  // namespace

void ComboSlot::SetActive(bool bActive) { gameObject().SetActive(bActive); }

void ComboSlot::Clear() {
    if (!Shown(Img_Red) && !Shown(Img_Blue)) return;
    Hide(Img_Red, tweenRed);
    Hide(Img_Blue, tweenBlue);
}

void ComboSlot::SetRed() { Fill(Img_Red, tweenRed, Img_Blue, tweenBlue); }

void ComboSlot::SetBlue() { Fill(Img_Blue, tweenBlue, Img_Red, tweenRed); }

void ComboSlot::Fill(platform::Image* fill, platform::tween::Tween& fillTween, platform::Image* other,
                     platform::tween::Tween& otherTween) {
    Hide(other, otherTween);
    // Repeating the same colour leaves a running fade alone instead of restarting it from alpha 0.
    if (!fill || Shown(fill)) return;
    fillTween.Kill();
    // Made transparent before activation, so the fill does not flash at its old alpha.
    fill->SetColor({1, 1, 1, 0});
    fill->gameObject().SetActive(true);
    fillTween = platform::tween::ColorTo(*fill, {1, 1, 1, 1}, FillDuration());
}

void ComboSlot::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(Img_Red);
    map.Remap(Img_Blue);
    // A copied slot starts with empty handles, so its Kill calls cannot reach the source's fades.
    tweenRed = {};
    tweenBlue = {};
}
