/*
 * Runs one toast's life as a single task held in fadeOutTask, about 1.2 seconds in all, and lets a
 * pooled toast be started again through SetName.
 */
#include "ui/battle/ItemOutPlayer.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void ItemOutPlayer::SetName(const std::string& name, std::function<void(ItemOutPlayer&)> OnHideFinished) {
    // Ends an earlier fade first, or two tasks would drive the same height and alpha.
    Reset();
    if (cavGroup) cavGroup->alpha = 1;
    if (txtName) {
        txtName->supportRichText = false;
        txtName->SetText(platform::Format("(OUT) {0}", name));
    }
    fadeOutTask = StartTask(FadeOut(std::move(OnHideFinished)));
}

void ItemOutPlayer::Reset() {
    if (fadeOutTask.IsRunning()) StopTask(fadeOutTask);
    fadeOutTask.Reset();
}

platform::Task ItemOutPlayer::FadeOut(std::function<void(ItemOutPlayer&)> OnHideFinished) {
    auto setHeight = [this](float height) {
        if (rectTransform) rectTransform->SetSizeDelta({rectTransform->sizeDelta().x, height});
    };
    setHeight(0);
    for (float t = 0; t < SEC_GROW; t += platform::Time::deltaTime()) {
        // Halfway through, at 0.1 seconds, the height is 22.
        setHeight(HEIGHT * t / SEC_GROW);
        co_await platform::NextFrame();
    }
    // The loop stops before setting the full height, so it is set here.
    setHeight(HEIGHT);
    co_await platform::WaitSeconds(SEC_HOLD);
    for (float t = 0; t < SEC_FADE; t += platform::Time::deltaTime()) {
        if (cavGroup) cavGroup->alpha = 1 - t / SEC_FADE;
        co_await platform::NextFrame();
    }
    if (cavGroup) cavGroup->alpha = 0;
    // Cleared before the callback, so a callback that restarts this toast does not try to stop the
    // task it is running in.
    fadeOutTask.Reset();
    if (OnHideFinished) OnHideFinished(*this);
}
