#pragma once
// A developer sample without behaviour.

#include "platform/scene/Component.h"

class ScreenShot : public platform::Component {
public:
    ScreenShot() = default;
};
