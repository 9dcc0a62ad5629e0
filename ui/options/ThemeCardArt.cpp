#include "ui/options/ThemeCardArt.h"

#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace theme_art {

namespace {
constexpr float kCardWidth = 1.0f;  // units, as the board's cards
constexpr float kCardHeight = 1.4f;
}  // namespace

std::shared_ptr<const platform::render::Sprite> AtlasSprite(std::string_view atlas, std::string_view name) {
    return platform::render::SpriteLibrary::Instance().GetSprite(atlas, name);
}

void SetCardPiece(platform::Image* image, std::shared_ptr<const platform::render::Sprite> sprite) {
    if (!image) return;
    if (sprite) {
        const platform::Vector2 size = sprite->size();
        const float left = kCardWidth * 0.5f - sprite->pivot.x * size.x;
        const float bottom = kCardHeight * 0.5f - sprite->pivot.y * size.y;
        // A cell redrawn with the same sprite keeps its place: moving anchors
        // re-lays the rectangle out, which a refresh of many cells would pay.
        const platform::Vector2 min{left / kCardWidth, bottom / kCardHeight};
        const platform::Vector2 max{(left + size.x) / kCardWidth, (bottom + size.y) / kCardHeight};
        auto* rect = dynamic_cast<platform::RectTransform*>(&image->transform());
        if (rect && (rect->anchorMin() != min || rect->anchorMax() != max)) {
            rect->SetAnchors(min, max);
            rect->SetSizeDelta({0, 0});
            rect->SetAnchoredPosition({0, 0});
        }
    }
    SetPicture(image, std::move(sprite));
}

void SetPicture(platform::Image* image, std::shared_ptr<const platform::render::Sprite> sprite) {
    if (!image) return;
    image->SetSprite(std::move(sprite));
}

}  // namespace theme_art
