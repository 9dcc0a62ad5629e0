#pragma once
// Images of the level and daily challenge screens' own atlas.

#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace platform {
class Image;
class RectTransform;
namespace render {
struct Sprite;
}
}  // namespace platform

namespace challenge_art {

inline constexpr const char* kAtlas = "Atlas/UI/ChallengeUIAtlas";

std::shared_ptr<const platform::render::Sprite> Get(const std::string& name);
// An image of a sprite of the challenge atlas (sliced when it has borders).
platform::Image& Sprite(platform::RectTransform& rect, const std::string& name, bool sliced = false,
                        platform::Color tint = platform::Color::white());

}  // namespace challenge_art
