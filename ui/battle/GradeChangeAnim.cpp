/*
 * Runs the animation as one task started on enable, with the scale tweens awaited in turn so that
 * the listener's calls fall between them.
 */
#include "ui/battle/GradeChangeAnim.h"

#include "app/ui/AnimEventListener.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Completion.h"
#include "platform/tween/Manager.h"
#include "platform/tween/Shortcuts.h"

void GradeChangeAnim::OnEnable() {
    if (gameObject().activeInHierarchy()) StartTask(Play());
}

void GradeChangeAnim::OnDisable() {
    StopAllTasks();
    if (target) {
        // Stopping the task does not by itself end a tween it was awaiting; the scale is reset
        // afterwards so that an interrupted swell does not remain.
        platform::tween::KillAll(target);
        target->SetLocalScale({1, 1, 1});
    }
    if (effect) effect->SetActive(false);
}

platform::Task GradeChangeAnim::Play() {
    if (effect) effect->SetActive(true);
    if (target) {
        auto swell = platform::tween::Scale(*target, 1.45f, kSwellSeconds).SetEase(platform::tween::Ease::OutBack);
        co_await platform::tween::Completion(swell);
    } else {
        // Without a target the waits keep the timing, so the listener is still called at about
        // 0.35 and 0.7 seconds.
        co_await platform::WaitSeconds(kSwellSeconds);
    }
    if (listener) listener->OnAnimEvt(0);
    if (target) {
        auto settle = platform::tween::Scale(*target, 1.0f, kSettleSeconds).SetEase(platform::tween::Ease::OutQuad);
        co_await platform::tween::Completion(settle);
    } else {
        co_await platform::WaitSeconds(kSettleSeconds);
    }
    if (effect) effect->SetActive(false);
    if (listener) listener->OnAnimFinished();
}
