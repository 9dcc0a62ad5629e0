/*
 * Runs an endless coroutine, started on the first frame, that types a string over and over into a
 * text component.
 */
#include "app/ui/DemoTextGeneratingScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

void DemoTextGeneratingScript::Awake() {
    if (!textComp) textComp = GetComponent<platform::Text>();
}

void DemoTextGeneratingScript::Start() { StartTask(Type()); }

platform::Task DemoTextGeneratingScript::Type() {
    // An empty string has no character to append and would make the modulo below divide by zero.
    if (!textComp || completeText.empty()) co_return;
    // Emptied once only: after the first pass the text keeps growing.
    textComp->SetText("");
    std::size_t index = 0;
    for (;;) {
        textComp->SetText(textComp->text() + completeText[index]);
        index = (index + 1) % completeText.size();
        co_await platform::WaitSeconds(kStepSeconds);
    }
}
