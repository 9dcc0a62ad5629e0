#pragma once
// A short message over the board: a dark plate with a line of localised text
// that fades in, stays a moment and fades out. A new message replaces the
// one showing. It never takes the pointer.

#include <string>

#include "platform/l10n/Localization.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class LocalizedText;
}  // namespace platform

namespace Lumo {

class DemoToast : public platform::ComponentOf<DemoToast> {
public:
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kHoldSeconds = 2.5f;

    DemoToast() = default;
    void Wire(platform::CanvasGroup& group, platform::LocalizedText& text);

    void Show(const std::string& term, const platform::TranslationParams& params = {});
    bool showing() const;

protected:
    void OnDestroy() override { fade_.Kill(); }

private:
    platform::CanvasGroup* group_ = nullptr;
    platform::LocalizedText* text_ = nullptr;
    platform::tween::Sequence fade_;
};

}  // namespace Lumo
