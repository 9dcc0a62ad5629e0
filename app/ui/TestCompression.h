#pragma once
// A developer sample with empty start and frame handlers.

#include "platform/scene/Component.h"

class TestCompression : public platform::Component {
public:
    TestCompression() = default;

protected:
    void Start() override {}
    void Update() override {}
};
