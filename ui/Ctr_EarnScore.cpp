/*
 * Floats a score text upwards from a card. Show turns the card's world position into a screen
 * point and then into a point local to canvasRect, writes the text there and starts the rise,
 * whose end calls OnComplete.
 */
#include "ui/Ctr_EarnScore.h"

#include "platform/core/Format.h"
#include "platform/input/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void Ctr_EarnScore::Show(int score, platform::Vector3 targetCardPos, const TweenAssetData::StockEarnScore& tweenInfo,
                         std::function<void()> OnComplete) {
    // Used as it stands when there is no main camera.
    platform::Vector2 screen{targetCardPos.x, targetCardPos.y};
    if (platform::Camera* camera = platform::Camera::main()) {
        const platform::Vector3 point = camera->WorldToScreenPoint(targetCardPos);
        screen = {point.x, point.y};
    }
    platform::Vector2 local = screen;
    if (canvasRect) canvasRect->WorldToLocalPoint(screen, local);
    if (txtScore) txtScore->SetText(platform::Format("+{0}", score));

    transform().SetLocalPosition({local.x, local.y + tweenInfo.scoreOffsetY, 0});
    // Measured from local.y, not from the start: an offset of 20 and a distance of 50 move the
    // text from local.y + 20 to local.y + 70.
    platform::tween::LocalMoveY(transform(), local.y + tweenInfo.scoreOffsetY + tweenInfo.scoreMoveDistance,
                                tweenInfo.scoreMoveDuration)
        .OnComplete(std::move(OnComplete));
}

void Ctr_EarnScore::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(canvasRect);
    map.Remap(txtScore);
}
