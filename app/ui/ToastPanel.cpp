/*
 * Fades the group in, holds it, fades it out and deactivates the panel, which ends in OnDisable;
 * the default times add up to 2.2 seconds.
 */
#include "app/ui/ToastPanel.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTweens.h"

void ToastPanel::OnEnable() { Replay(); }

void ToastPanel::OnDisable() { sequence_.Kill(); }

bool ToastPanel::isShowing() const { return gameObject().activeInHierarchy(); }

void ToastPanel::Replay() {
    // Stops a run still in progress, which would otherwise drive the same alpha and hide the panel
    // too early.
    sequence_.Kill();
    if (!group) group = GetComponent<platform::CanvasGroup>();
    if (!group) return;
    group->alpha = 0;
    platform::GameObject* panel = &gameObject();
    sequence_ = platform::tween::NewSequence()
                    .Append(platform::tween::Fade(*group, 1.0f, fadeInTime))
                    .AppendInterval(showTime)
                    .Append(platform::tween::Fade(*group, 0.0f, fadeOutTime))
                    .OnComplete([panel] { panel->SetActive(false); })
                    .SetLink(gameObject().AliveToken());
}
