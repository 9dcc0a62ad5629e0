/*
 * Shows a localised message that fades in, holds and fades out. Wire has to come before Show,
 * which uses both pointers unchecked.
 */
#include "app/main/DemoToast.h"

#include "platform/tween/Ease.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/UiTweens.h"

namespace Lumo {

void DemoToast::Wire(platform::CanvasGroup& group, platform::LocalizedText& text) {
    group_ = &group;
    text_ = &text;
    group_->alpha = 0.0f;
    group_->blocksRaycasts = false;
    group_->interactable = false;
}

void DemoToast::Show(const std::string& term, const platform::TranslationParams& params) {
    text_->SetTerm(term);
    text_->SetParameters(params);
    text_->Refresh();
    // Ends the previous message's fade, which would otherwise go on changing the same alpha; the
    // new one starts from the current alpha.
    fade_.Kill();
    fade_ = platform::tween::NewSequence();
    fade_.Append(platform::tween::Fade(*group_, 1.0f, kFadeSeconds).SetEase(platform::tween::Ease::OutQuad))
        .AppendInterval(kHoldSeconds)
        .Append(platform::tween::Fade(*group_, 0.0f, kFadeSeconds * 2).SetEase(platform::tween::Ease::InQuad));
}

bool DemoToast::showing() const { return group_ != nullptr && group_->alpha > 0.0f; }

}  // namespace Lumo
