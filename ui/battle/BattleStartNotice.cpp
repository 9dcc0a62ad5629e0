/*
 * Runs one showing of a start notice as a tween sequence. Begin stores the callback and subscribes
 * to the listener before it activates the object and plays; the sequence's last callback then goes
 * through the listener to OnAnimFinished, and from there to Hide, which calls back. An early
 * deactivation ends in OnDisable instead. Both ends share playing_: whichever comes first clears
 * it, so the other does not answer the same showing again.
 */
#include "ui/battle/BattleStartNotice.h"

#include <utility>

#include "app/ui/AnimEventListener.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace tween = platform::tween;

void BattleStartNotice::Begin(std::function<void()> OnFinish) {
    callbackOnFinish = std::move(OnFinish);
    Subscribe();
    playing_ = true;
    gameObject().SetActive(true);
    PlayAnimation();
}

void BattleStartNotice::Subscribe() {
    Unsubscribe();
    if (animEvtListener) animEvtListener->NotifyOnAnimFinished = [this] { OnAnimFinished(); };
}

void BattleStartNotice::Unsubscribe() {
    if (animEvtListener) animEvtListener->NotifyOnAnimFinished = nullptr;
}

void BattleStartNotice::OnAnimFinished() {
    Unsubscribe();
    Hide();
}

void BattleStartNotice::Hide() {
    playing_ = false;  // so the deactivation below is not taken for an outside one
    sequence_.Kill(false);
    gameObject().SetActive(false);
    if (callbackOnFinish) {
        // Runs a copy, since a callback that calls Begin overwrites callbackOnFinish while it is
        // still executing.
        auto callback = callbackOnFinish;  // it may show the notice again
        callback();
    }
}

void BattleStartNotice::OnDisable() {
    sequence_.Kill(false);
    RestPose();
    if (!playing_) return;
    playing_ = false;
    Unsubscribe();
    // No switched-off object on the way up to the root means the scene is being torn down, so the
    // callback is dropped.
    if (!DeactivatedFromOutside()) return;
    if (callbackOnFinish) {
        auto callback = callbackOnFinish;
        callback();
    }
}

bool BattleStartNotice::DeactivatedFromOutside() const {
    for (const platform::Transform* t = &transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return true;
    return false;
}

void BattleStartNotice::RestPose() {
    // Does nothing until PlayAnimation has recorded a position for each slide.
    if (restPositions_.size() != slides.size()) return;
    for (size_t i = 0; i < slides.size(); ++i)
        if (slides[i].rect) slides[i].rect->SetAnchoredPosition(restPositions_[i]);
    if (panel) panel->SetLocalScale({1, 1, 1});
    if (fade) fade->alpha = 1;
}

void BattleStartNotice::PlayAnimation() {
    sequence_.Kill(false);
    // Recorded on the first play and kept afterwards; reading the positions again in mid-slide
    // would take a displaced spot for the resting place.
    if (restPositions_.size() != slides.size()) {
        restPositions_.clear();
        for (const Slide& slide : slides)
            restPositions_.push_back(slide.rect ? slide.rect->anchoredPosition() : platform::Vector2{});
    }
    RestPose();

    sequence_ = tween::NewSequence();
    if (panel) {
        panel->SetLocalScale({0.6f, 0.6f, 1});
        sequence_.Insert(0, tween::Scale(*panel, 1.0f, introSeconds).SetEase(tween::Ease::OutBack));
    }
    if (fade) {
        fade->alpha = 0;
        sequence_.Insert(0, tween::Fade(*fade, 1, introSeconds * 0.6f));
    }
    for (size_t i = 0; i < slides.size(); ++i) {
        platform::RectTransform* rect = slides[i].rect;
        if (!rect) continue;
        const platform::Vector2 rest = restPositions_[i];
        rect->SetAnchoredPosition({rest.x + slides[i].from.x, rest.y + slides[i].from.y});
        sequence_.Insert(0, tween::AnchorPos(*rect, rest, introSeconds).SetEase(tween::Ease::OutCubic));
    }
    // With the default times the fade-out starts at 0.35 + 1.6 = 1.95 s and the finish callback
    // below fires at 2.25 s.
    if (fade) sequence_.Insert(introSeconds + holdSeconds, tween::Fade(*fade, 0, outroSeconds));
    // The animation's finishing event, as the listener relays it.
    sequence_.InsertCallback(AnimationSeconds(), [this] {
        // The handle is emptied first, because the finish leads to Hide, which kills sequence_
        // while this callback is still running inside it.
        sequence_ = {};
        if (animEvtListener) animEvtListener->OnAnimFinished();
        else OnAnimFinished();
    });
    sequence_.SetLink(gameObject().AliveToken());
}
