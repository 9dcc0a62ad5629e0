#pragma once
// Click feedback of a button: its own click clip (or the default click
// sound), and a squeeze to scale_click over time_click_act seconds and back.
// A second press restarts the squeeze from scale 1.

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventHandlers.h"

namespace platform::audio {
class AudioClip;
}

class CustomBtnClick : public platform::Component, public platform::IPointerClickHandler {
public:
    CustomBtnClick() = default;

    const platform::audio::AudioClip* snd_click = nullptr;  // optional
    bool UseDefaultClickSound = true;
    float scale_click = 0.9f;
    float time_click_act = 0.1f;  // seconds

    void OnPointerClick(platform::PointerEventData& data) override;
    // What a click does (OnPointerClick calls it).
    void Click();

private:
    platform::tween::Tween squeeze_;
};
