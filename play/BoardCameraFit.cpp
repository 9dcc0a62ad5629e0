#include "play/BoardCameraFit.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Camera.h"
#include "platform/input/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Transform.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/GameBoard.h"

// The felt covers the view. Its tile is scaled to a whole number of pixels,
// so the repeats meet without a seam.
void BoardCameraFit::FitBackground(float half, float aspect, platform::Vector3 centre) {
    platform::Transform& t = background->transform();
    t.SetPosition({centre.x, centre.y, t.position().z});
    float scale = 1.0f;
    if (background->sprite()) {
        const float pixelsPerUnit = static_cast<float>(std::max(1, fittedHeight_)) / (2 * half);
        const float tilePixels = background->sprite()->size().x * pixelsPerUnit;
        if (tilePixels > 0) scale = std::max(1.0f, std::round(tilePixels)) / tilePixels;
    }
    t.SetLocalScale({scale, scale, 1});
    background->size = {(2 * half * aspect) / scale + 1, (2 * half) / scale + 1};
}

void BoardCameraFit::LateUpdate() {
    if (platform::Screen::width() != fittedWidth_ || platform::Screen::height() != fittedHeight_ ||
        OpponentHoldsCards() != fittedOpponent_)
        Fit();
}

bool BoardCameraFit::OpponentHoldsCards() const {
    if (!opponentBoard) return false;
    const GameBoard::Info& info = opponentBoard->info;
    return !info.playCards.empty() || !info.stockCards.empty() || !info.wasteCards.empty();
}

void BoardCameraFit::HudShares(float& top, float& bottom, float& topBar) const {
    const bool landscape = fittedWidth_ > fittedHeight_;
    const HudBands& bands = landscape ? landscapeBands : portraitBands;
    if (bands.top <= 0 && bands.bottom <= 0) {
        top = topBar = kHudTopShare;
        bottom = kHudBottomShare;
        return;
    }
    // Canvas units per screen height: the shorter side is kCanvasShortSide units.
    const float height = static_cast<float>(std::max(1, fittedHeight_));
    const float shortSide = static_cast<float>(std::max(1, std::min(fittedWidth_, fittedHeight_)));
    const float unitsHigh = height / shortSide * kCanvasShortSide;
    top = std::min(0.45f, (bands.top + kBandGap) / unitsHigh);
    bottom = std::min(0.45f, (bands.bottom + kBandGap) / unitsHigh);
    topBar = bands.topBar > 0 ? std::min(top, (bands.topBar + kBandGap) / unitsHigh) : top;
}

BoardCameraFit::OpponentPlace BoardCameraFit::PlaceOpponent(const View& view) {
    constexpr float kWidth = 2 * kBoardHalfWidth;
    constexpr float kHeight = kBoardTop - kBoardBottom;
    constexpr float kCentreY = (kBoardTop + kBoardBottom) * 0.5f;  // the box's centre under its origin
    const float m = kOpponentMargin;
    const float viewTop = view.centreY + view.halfHeight;
    const float barShare = view.topBarShare > 0 ? std::min(view.topShare, view.topBarShare) : view.topShare;
    const float freeTop = viewTop - 2 * view.halfHeight * barShare;
    const float bandTop = viewTop - 2 * view.halfHeight * view.topShare;
    const float freeBottom = view.centreY - view.halfHeight + 2 * view.halfHeight * view.bottomShare;

    // Above the layout, across the view's width.
    const float aboveWidth = 2 * view.halfWidth - 2 * m;
    const float aboveHeight = freeTop - kBoardTop - 2 * m;
    const float aboveScale = std::min({aboveWidth / kWidth, aboveHeight / kHeight, kOpponentMaxScale});
    // Left of the layout, over the height between the HUD's bands.
    const float sideWidth = view.halfWidth - kBoardHalfWidth - 2 * m;
    const float sideHeight = bandTop - freeBottom - 2 * m;
    const float sideScale = std::min({sideWidth / kWidth, sideHeight / kHeight, kOpponentMaxScale});

    OpponentPlace place;
    if (sideScale > aboveScale) {
        place.scale = std::max(0.0f, sideScale);
        const float centreX = (-view.halfWidth + -kBoardHalfWidth) * 0.5f;
        // Level with the player's board, below the HUD's corner widgets.
        place.position = {centreX, kCentreY - kCentreY * place.scale, 0};
    } else {
        place.scale = std::max(0.0f, aboveScale);
        const float centreY = (freeTop + kBoardTop) * 0.5f;
        place.position = {0, centreY - kCentreY * place.scale, 0};
    }
    return place;
}

platform::Rect BoardCameraFit::OpponentBox(const OpponentPlace& place) {
    const float s = place.scale;
    return {place.position.x - kBoardHalfWidth * s, place.position.y + kBoardBottom * s, 2 * kBoardHalfWidth * s,
            (kBoardTop - kBoardBottom) * s};
}

void BoardCameraFit::Fit() {
    fittedWidth_ = platform::Screen::width();
    fittedHeight_ = platform::Screen::height();
    fittedOpponent_ = OpponentHoldsCards();
    if (!camera) return;
    const float aspect = static_cast<float>(std::max(1, fittedWidth_)) / static_cast<float>(std::max(1, fittedHeight_));
    float topShare = 0, bottomShare = 0, topBarShare = 0;
    HudShares(topShare, bottomShare, topBarShare);
    const float boardShare = 1.0f - topShare - bottomShare;
    // The view that holds the box from `top` down to the board's bottom in
    // the free band (its half height, the larger of what the box's height
    // and its width need) and the height of the view's centre.
    auto viewFor = [&](float top, float& half, float& centreY) {
        const float byHeight = (top - kBoardBottom) / boardShare * 0.5f;
        const float byWidth = kBoardHalfWidth / aspect;
        half = std::max(byHeight, byWidth);
        // The free band's centre lies on the box's centre.
        const float bandCentre = half * (bottomShare - topShare);
        centreY = (top + kBoardBottom) * 0.5f - bandCentre;
    };
    float half = 0, centreY = 0;
    viewFor(kBoardTop, half, centreY);
    OpponentPlace place = PlaceOpponent({half, half * aspect, centreY, topShare, bottomShare, topBarShare});
    if (fittedOpponent_ && place.scale < kOpponentMinScale) {
        // Room above the layout for the opponent board at its smallest scale.
        const float reserve = kOpponentMinScale * (kBoardTop - kBoardBottom) + 2 * kOpponentMargin;
        const float barGain = std::max(0.0f, topShare - topBarShare);  // the combo row it may take
        viewFor(kBoardTop + std::max(0.0f, reserve - 2 * half * barGain), half, centreY);
        place = PlaceOpponent({half, half * aspect, centreY, topShare, bottomShare, topBarShare});
    }
    camera->SetOrthographicSize(half);
    const platform::Vector3 eye = camera->transform().position();
    camera->transform().SetPosition({0, centreY, eye.z});

    const platform::Vector3 centre = camera->transform().position();
    if (background) FitBackground(half, aspect, centre);
    if (pool) pool->SetPosition({centre.x, centre.y - half - 1.0f, pool->position().z});
    if (opponentBoard) {
        platform::Transform& board = opponentBoard->transform();
        board.SetPosition({centre.x + place.position.x, place.position.y, board.position().z});
        board.SetLocalScale({place.scale, place.scale, 1});
    }
}
