/*
 * Keeps a widget's look in step with the screen's orientation, and runs the timer that hides it.
 * Start records the default size, starts the first timer and applies the first view; Update then
 * reapplies it only when the orientation changes.
 */
#include "app/ui/AutoDisable_N_OrientationScale.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

using platform::Screen;

void AutoDisable_N_OrientationScale::Start() {
    if (TR_OrientObject) {
        RTR_OrientObject = dynamic_cast<platform::RectTransform*>(TR_OrientObject);
        // Must be read before SetOrientationView resizes the object, or the default would be lost.
        if (RTR_OrientObject) SizeDelta_Default = RTR_OrientObject->sizeDelta();
    }
    if (AutoDisableTime > 0) Invoke(kTimerName, [this] { AutoDisable_Invoke(); }, AutoDisableTime);
    curOrientation = Screen::orientation();
    SetOrientationView();
    isStart = true;
}

void AutoDisable_N_OrientationScale::OnEnable() {
    // The first enable comes before Start, which starts that timer itself; later showings restart
    // the full time here.
    if (isStart && AutoDisableTime > 0) {
        CancelInvoke(kTimerName);
        Invoke(kTimerName, [this] { AutoDisable_Invoke(); }, AutoDisableTime);
    }
}

void AutoDisable_N_OrientationScale::OnDisable() { CancelInvoke(kTimerName); }

void AutoDisable_N_OrientationScale::Update() {
    const platform::ScreenOrientation orientation = Screen::orientation();
    if (orientation == curOrientation) return;
    curOrientation = orientation;
    SetOrientationView();
}

void AutoDisable_N_OrientationScale::SetOrientationView() {
    const bool landscape = Screen::IsLandscape(curOrientation);
    if (TR_OrientObject) {
        const float scale = landscape ? Scale_Landscape : Scale_Portrait;
        TR_OrientObject->SetLocalScale({scale, scale, scale});
        const platform::Vector2 zero{0, 0};
        const bool noSizes = SizeDelta_Portait == zero && SizeDelta_Landscape == zero;
        if (RTR_OrientObject && !noSizes) {
            const platform::Vector2 own = landscape ? SizeDelta_Landscape : SizeDelta_Portait;
            // With a landscape size alone set, turning back to portrait restores the default
            // instead of keeping the landscape size.
            RTR_OrientObject->SetSizeDelta(own == zero ? SizeDelta_Default : own);
        }
    }
    for (platform::GameObject* o : List_LandscapeObject)
        if (o) o->SetActive(landscape);
    for (platform::GameObject* o : List_PortraitObject)
        if (o) o->SetActive(!landscape);
    CallBack_OrientChange.Invoke();
}

void AutoDisable_N_OrientationScale::AutoDisable_Invoke() {
    // Listeners run while the widget is still active.
    CallBack_Disable.Invoke();
    gameObject().SetActive(false);
}
