#include "app/ui/LoadingIcon.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/Shortcuts.h"

void LoadingIcon::Show() {
    spin_.Kill();
    platform::Transform& icon = trIcon ? *trIcon : transform();
    icon.SetLocalEulerAngles({0, 0, 0});
    icon.gameObject().SetActive(true);
    // Clockwise is a negative turn about the view axis; each loop carries on
    // from where the last one ended.
    spin_ = platform::tween::LocalRotate(icon, {0, 0, -360}, duration, platform::tween::RotateMode::FastBeyond360)
                .SetEase(platform::tween::Ease::Linear)
                .SetLoops(-1, platform::tween::LoopType::Incremental)
                .SetLink(icon.gameObject().AliveToken());
}

void LoadingIcon::Hide() {
    spin_.Kill();
    platform::Transform& icon = trIcon ? *trIcon : transform();
    icon.gameObject().SetActive(false);
}

bool LoadingIcon::isSpinning() const { return spin_.IsPlaying(); }
