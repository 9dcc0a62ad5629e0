#pragma once
// What the two battle start notices share: the animation (a tween sequence
// that pops the panel in, holds it and fades it out, then raises the
// listener's finish event), the subscription to that event (exactly one,
// however often the notice is shown) and the finish callback.
//
// The callback runs once per showing: when the animation ends, or when the
// notice is deactivated from outside before that (the battle's start task
// waits for it, so a notice closed early must still answer). A notice torn
// down with its scene calls nobody.

#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class RectTransform;
}  // namespace platform

class AnimEventListener;

class BattleStartNotice : public platform::Component {
public:
    AnimEventListener* animEvtListener = nullptr;
    std::function<void()> callbackOnFinish;

    // The animated parts: the panel pops in and fades out; each slide comes
    // in from `from` (an offset from its resting place) at the start.
    platform::RectTransform* panel = nullptr;
    platform::CanvasGroup* fade = nullptr;
    struct Slide {
        platform::RectTransform* rect = nullptr;
        platform::Vector2 from;
    };
    std::vector<Slide> slides;
    float introSeconds = 0.35f;
    float holdSeconds = 1.6f;
    float outroSeconds = 0.3f;

    // The end of the animation (the listener's finish event).
    void OnAnimFinished();
    // Hides the notice, then calls back.
    void Hide();
    // Between a show and its call-back.
    bool IsPlaying() const { return playing_; }
    // The whole animation's length in seconds.
    float AnimationSeconds() const { return introSeconds + holdSeconds + outroSeconds; }

protected:
    // Keeps the callback, subscribes once, shows the notice and starts the animation.
    void Begin(std::function<void()> OnFinish);
    void OnDisable() override;

private:
    void Subscribe();
    void Unsubscribe();
    void PlayAnimation();
    void RestPose();
    // Some object from this one up is switched off (not a scene tear-down).
    bool DeactivatedFromOutside() const;

    platform::tween::Sequence sequence_;
    std::vector<platform::Vector2> restPositions_;
    bool playing_ = false;
};
