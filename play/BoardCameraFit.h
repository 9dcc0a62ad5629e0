#pragma once
// Fits the game scene's camera to the screen so the whole board shows in
// either orientation: the layout with the stock and waste row under it, with
// room kept above and below for the HUD. Runs whenever the screen's size
// changes; also keeps the board background over the whole view and the card
// pool just below its bottom edge, where dealt cards come from.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Camera;
class SpriteRenderer;
class Transform;
}  // namespace platform

class BoardCameraFit : public platform::ComponentOf<BoardCameraFit> {
public:
    // The board's box in world units: the layout (slot centres within
    // +-4.05 x +-1.96, cards 1 x 1.4) and the pile row below it.
    static constexpr float kBoardHalfWidth = 4.8f;
    static constexpr float kBoardTop = 2.8f;
    static constexpr float kBoardBottom = -4.5f;
    // Share of the view's height kept free for the HUD's top bar and bottom menu.
    static constexpr float kHudTopShare = 0.16f;
    static constexpr float kHudBottomShare = 0.14f;

    BoardCameraFit() = default;

    platform::Camera* camera = nullptr;
    platform::SpriteRenderer* background = nullptr;
    platform::Transform* pool = nullptr;

    // Lays the view out for the current screen size now.
    void Fit();

protected:
    void Start() override { Fit(); }
    void LateUpdate() override;

private:
    void FitBackground(float half, float aspect, platform::Vector3 centre);

    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
};
