/*
 * Looks up sprites in the challenge atlas by name and puts them on rectangles as images.
 */
#include "ui/challenge/ChallengeArt.h"

#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace challenge_art {

std::shared_ptr<const platform::render::Sprite> Get(const std::string& name) {
    return platform::render::SpriteLibrary::Instance().GetSprite(kAtlas, name);
}

platform::Image& Sprite(platform::RectTransform& rect, const std::string& name, bool sliced, platform::Color tint) {
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    auto sprite = Get(name);
    // Slicing is chosen only if the sprite exists and has borders; this has to precede the move
    // below, which empties the pointer.
    if (sliced && sprite && !sprite->border.IsZero()) image.type = platform::Image::Type::Sliced;
    image.SetSprite(std::move(sprite));
    image.SetColor(tint);
    // Lets clicks pass through to whatever lies beneath.
    image.raycastTarget = false;
    return image;
}

}  // namespace challenge_art
