#pragma once
// A drop-out toast of the Survival HUD: "(OUT) name" grows to its height in
// 0.2 s, holds 0.5 s, fades in 0.5 s, then hands itself back.

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace platform {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace platform

class ItemOutPlayer : public platform::ComponentOf<ItemOutPlayer> {
public:
    static constexpr float HEIGHT = 44;
    static constexpr float SEC_GROW = 0.2f;
    static constexpr float SEC_HOLD = 0.5f;
    static constexpr float SEC_FADE = 0.5f;

    platform::Text* txtName = nullptr;  // plain text: a name's markup is shown, not read
    platform::CanvasGroup* cavGroup = nullptr;
    platform::RectTransform* rectTransform = nullptr;
    platform::TaskHandle fadeOutTask;

    void SetName(const std::string& name, std::function<void(ItemOutPlayer&)> OnHideFinished);
    void Reset();

private:
    platform::Task FadeOut(std::function<void(ItemOutPlayer&)> OnHideFinished);
};
