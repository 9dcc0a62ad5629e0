#include "play/BoardCameraFit.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Camera.h"
#include "platform/input/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Transform.h"
#include "platform/ui/SpriteRenderer.h"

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
    if (platform::Screen::width() != fittedWidth_ || platform::Screen::height() != fittedHeight_) Fit();
}

void BoardCameraFit::HudShares(float& top, float& bottom) const {
    const bool landscape = fittedWidth_ > fittedHeight_;
    const HudBands& bands = landscape ? landscapeBands : portraitBands;
    if (bands.top <= 0 && bands.bottom <= 0) {
        top = kHudTopShare;
        bottom = kHudBottomShare;
        return;
    }
    // Canvas units per screen height: the shorter side is kCanvasShortSide units.
    const float height = static_cast<float>(std::max(1, fittedHeight_));
    const float shortSide = static_cast<float>(std::max(1, std::min(fittedWidth_, fittedHeight_)));
    const float unitsHigh = height / shortSide * kCanvasShortSide;
    top = std::min(0.45f, (bands.top + kBandGap) / unitsHigh);
    bottom = std::min(0.45f, (bands.bottom + kBandGap) / unitsHigh);
}

void BoardCameraFit::Fit() {
    fittedWidth_ = platform::Screen::width();
    fittedHeight_ = platform::Screen::height();
    if (!camera) return;
    const float aspect = static_cast<float>(std::max(1, fittedWidth_)) / static_cast<float>(std::max(1, fittedHeight_));
    float topShare = 0, bottomShare = 0;
    HudShares(topShare, bottomShare);
    const float boardShare = 1.0f - topShare - bottomShare;
    // Half the view's height that holds the board's height in the free band,
    // and the half height that holds its width; the larger one wins.
    const float byHeight = (kBoardTop - kBoardBottom) / boardShare * 0.5f;
    const float byWidth = kBoardHalfWidth / aspect;
    const float half = std::max(byHeight, byWidth);
    camera->SetOrthographicSize(half);
    // The free band's centre lies on the board's centre.
    const float bandCentre = half * (bottomShare - topShare);
    const float boardCentre = (kBoardTop + kBoardBottom) * 0.5f;
    const platform::Vector3 eye = camera->transform().position();
    camera->transform().SetPosition({0, boardCentre - bandCentre, eye.z});

    const platform::Vector3 centre = camera->transform().position();
    if (background) FitBackground(half, aspect, centre);
    if (pool) pool->SetPosition({centre.x, centre.y - half - 1.0f, pool->position().z});
}
