#pragma once
// Relays an animation's events to two callbacks.

#include <functional>

#include "platform/scene/Component.h"

class AnimEventListener : public platform::Component {
public:
    AnimEventListener() = default;

    std::function<void(int evtID)> NotifyOnAnimEvt;
    std::function<void()> NotifyOnAnimFinished;

    // Each calls a copy, so a subscriber may unsubscribe (or subscribe
    // another) while it is being told.
    void OnAnimFinished() {
        if (auto notify = NotifyOnAnimFinished) notify();
    }
    void OnAnimEvt(int evtID) {
        if (auto notify = NotifyOnAnimEvt) notify(evtID);
    }
};
