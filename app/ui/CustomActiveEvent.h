#pragma once
// Raises EnableEvent on its first frame and on every later showing, and
// DisableEvent on every hiding.

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

class CustomActiveEvent : public platform::Component {
public:
    CustomActiveEvent() = default;

    platform::Event<> EnableEvent;
    platform::Event<> DisableEvent;
    bool isStart = false;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
