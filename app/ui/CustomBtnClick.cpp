/*
 * Plays a sound and a scale tween for each click. The sound comes first and does not depend on the
 * tween.
 */
#include "app/ui/CustomBtnClick.h"

#include "app/audio/AudioMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/Shortcuts.h"

void CustomBtnClick::OnPointerClick(platform::PointerEventData& data) {
    (void)data;
    Click();
}

void CustomBtnClick::Click() {
    if (snd_click)
        AudioMgr::Instance().PlaySFX(snd_click);
    else if (UseDefaultClickSound)
        AudioMgr::Instance().PlayClickSFX();
    // Stopping a running squeeze puts the scale back to 1 (its kill handler).
    squeeze_.Kill();
    // A time of 0 or less turns the squeeze off but keeps the sound.
    if (time_click_act <= 0) return;
    platform::Transform* button = &transform();
    button->SetLocalScale({1, 1, 1});
    // Two yoyo loops run 1 to 0.9 and back to 1, 0.1 s each way by default. The link ties the
    // tween to the button's object.
    squeeze_ = platform::tween::Scale(*button, scale_click, time_click_act)
                   .SetLoops(2, platform::tween::LoopType::Yoyo)
                   .SetLink(gameObject().AliveToken())
                   .OnKill([button] { button->SetLocalScale({1, 1, 1}); });
}
