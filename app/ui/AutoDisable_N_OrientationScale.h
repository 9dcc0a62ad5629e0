#pragma once
// Switches a widget between its portrait and landscape variants (objects
// shown per orientation, a uniform scale, a size) whenever the screen turns,
// and can hide the widget a set time after each showing.

#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Screen.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace platform {
class GameObject;
class RectTransform;
class Transform;
}  // namespace platform

class AutoDisable_N_OrientationScale : public platform::Component {
public:
    AutoDisable_N_OrientationScale() = default;

    static constexpr const char* kTimerName = "AutoDisable_Invoke";

    platform::ScreenOrientation curOrientation = platform::ScreenOrientation::Portrait;
    platform::Transform* TR_OrientObject = nullptr;       // optional
    platform::RectTransform* RTR_OrientObject = nullptr;  // set at start
    float Scale_Portrait = 1;
    float Scale_Landscape = 1;
    // (0, 0): the orientation has no size of its own.
    platform::Vector2 SizeDelta_Portait{0, 0};
    platform::Vector2 SizeDelta_Landscape{0, 0};
    platform::Vector2 SizeDelta_Default{0, 0};  // captured at start
    std::vector<platform::GameObject*> List_PortraitObject;
    std::vector<platform::GameObject*> List_LandscapeObject;
    float AutoDisableTime = 0;  // seconds; 0 or less: never
    platform::Event<> CallBack_Disable;
    platform::Event<> CallBack_OrientChange;
    bool isStart = false;

    void SetOrientationView();
    // The timer: raises CallBack_Disable, then hides the widget.
    void AutoDisable_Invoke();

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
};
