#pragma once
// A typewriter sample: from its first frame it empties its text once, then
// appends the next character of completeText every 0.3 s, wrapping to the
// first character after the last, so the text keeps growing.

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace platform {
class Text;
}

class DemoTextGeneratingScript : public platform::Component {
public:
    DemoTextGeneratingScript() = default;

    static constexpr float kStepSeconds = 0.3f;

    std::string completeText = "Hello World!";
    platform::Text* textComp = nullptr;  // found on the same object at wake

protected:
    void Awake() override;
    void Start() override;

private:
    platform::Task Type();
};
