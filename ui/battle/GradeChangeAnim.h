#pragma once
// The grade-change animation of the battle result screen: enabling it plays
// it. The icon swells, raises event 0 at its largest (the screen switches the
// icon to the new grade there), settles back and reports its end; both go
// through the AnimEventListener it is given. Disabling it stops it.

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

class AnimEventListener;

class GradeChangeAnim : public platform::Component {
public:
    static constexpr float kSwellSeconds = 0.35f;
    static constexpr float kSettleSeconds = 0.35f;

    AnimEventListener* listener = nullptr;
    platform::Transform* target = nullptr;  // the grade icon
    platform::GameObject* effect = nullptr; // the glow shown while it plays

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Task Play();
};
