#pragma once
// Fits the game scene's camera to the screen so the whole board shows in
// either orientation: the layout with the stock and waste row under it, in
// the band the HUD leaves free above and below (its bands are in canvas
// units, so their share of the view follows the window's shape). Runs whenever the screen's size
// changes; also keeps the board background over the whole view and the card
// pool just below its bottom edge, where dealt cards come from. In PvP the
// opponent's small board goes into the larger free part of the view: the band
// above the layout (portrait) or the side beside it (landscape); while it
// holds cards and neither part gives it kOpponentMinScale, the view widens
// to make room for it above the layout.

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Camera;
class SpriteRenderer;
class Transform;
}  // namespace platform

class GameBoard;

class BoardCameraFit : public platform::ComponentOf<BoardCameraFit> {
public:
    // The board's box in world units: the layout (slot centres within
    // +-4.05 x +-1.96, cards 1 x 1.4) and the pile row below it.
    static constexpr float kBoardHalfWidth = 4.8f;
    static constexpr float kBoardTop = 2.8f;
    static constexpr float kBoardBottom = -4.5f;
    // Share of the view's height kept free for the HUD's top bar and bottom
    // menu when no HUD has told its bands.
    static constexpr float kHudTopShare = 0.16f;
    static constexpr float kHudBottomShare = 0.14f;
    // The HUD's canvas makes the screen's shorter side this many units.
    static constexpr float kCanvasShortSide = 720;
    // A gap between the board and the HUD, in canvas units.
    static constexpr float kBandGap = 8;

    // The screen's bands the HUD covers, in its canvas units, per
    // orientation (both zero: the shares above).
    struct HudBands {
        float top = 0;
        float bottom = 0;
        // The top bar alone, without the combo row under it that a PvP game
        // hides (zero: the whole top band).
        float topBar = 0;
    };
    HudBands portraitBands;
    HudBands landscapeBands;

    // The opponent board's smallest and largest scales, and its gap to the
    // layout and the HUD.
    static constexpr float kOpponentMinScale = 0.25f;
    static constexpr float kOpponentMaxScale = 0.4f;
    static constexpr float kOpponentMargin = 0.25f;

    // The view in world units: its half height and width, its centre's
    // height, and the shares of its height under the HUD's bands (the top
    // one without the combo row, which the opponent board may take).
    struct View {
        float halfHeight = 0;
        float halfWidth = 0;
        float centreY = 0;
        float topShare = 0;
        float bottomShare = 0;
        float topBarShare = 0;
    };
    // Where the opponent board's origin stands and its scale: the board box
    // above, scaled, clear of the player's board box and inside the HUD's bands.
    struct OpponentPlace {
        platform::Vector3 position;
        float scale = 0;
    };
    static OpponentPlace PlaceOpponent(const View& view);
    // The opponent board's box at scale s around its origin (left, bottom, right, top).
    static platform::Rect OpponentBox(const OpponentPlace& place);

    BoardCameraFit() = default;

    platform::Camera* camera = nullptr;
    platform::SpriteRenderer* background = nullptr;
    platform::Transform* pool = nullptr;
    GameBoard* opponentBoard = nullptr;  // placed with PlaceOpponent

    // Lays the view out for the current screen size now.
    void Fit();

protected:
    void Start() override { Fit(); }
    void LateUpdate() override;

private:
    void FitBackground(float half, float aspect, platform::Vector3 centre);
    // The shares of the view's height under the HUD's top and bottom bands.
    void HudShares(float& top, float& bottom, float& topBar) const;
    bool OpponentHoldsCards() const;

    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    bool fittedOpponent_ = false;
};
