#pragma once
// Relays an animation's events to two callbacks.

#include <functional>

#include "platform/scene/Component.h"

class AnimEventListener : public platform::Component {
public:
    AnimEventListener() = default;

    std::function<void(int evtID)> NotifyOnAnimEvt;
    std::function<void()> NotifyOnAnimFinished;

    void OnAnimFinished() {
        if (NotifyOnAnimFinished) NotifyOnAnimFinished();
    }
    void OnAnimEvt(int evtID) {
        if (NotifyOnAnimEvt) NotifyOnAnimEvt(evtID);
    }
};
