#pragma once
// Building blocks for the game's screens in its common style: a canvas with
// its scaler and event system, panels and images from the common UI atlas,
// labels, buttons with a caption, toggles, progress bars and full-screen
// blockers. Sizes are in the canvas's reference units (portrait 720 x 1280,
// landscape 1280 x 720).

#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {
class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
class Toggle;
class Transform;
}  // namespace platform

namespace UiFactory {

inline constexpr const char* kUiAtlas = "Atlas/UI/CommonUIAtlas";
// The reference size the game's canvases are laid out in (portrait).
inline constexpr float kReferenceWidth = 720;
inline constexpr float kReferenceHeight = 1280;

// The game's text colours.
platform::Color DarkText();   // on cream panels
platform::Color LightText();  // on dark plates and buttons
platform::Color Gold();

// A root overlay canvas sorted at `sortingOrder`, scaled from the reference
// size (matching width and height halfway), with an event system when the
// scene has none yet.
platform::RectTransform& MakeCanvas(const std::string& name, int sortingOrder);
// A rectangle object under parent, anchored at `anchor` (both anchors), of size `size`.
platform::RectTransform& MakeRect(platform::Transform& parent, const std::string& name,
                                  platform::Vector2 anchor = {0.5f, 0.5f}, platform::Vector2 size = {100, 100},
                                  platform::Vector2 position = {0, 0});
// A rectangle that fills its parent (anchors 0..1, offsets zero).
platform::RectTransform& MakeStretch(platform::Transform& parent, const std::string& name);
// An image of a sprite of the common atlas (sliced when the sprite has borders).
platform::Image& MakeImage(platform::Transform& parent, const std::string& name, const char* sprite,
                           platform::Vector2 size = {100, 100}, platform::Vector2 position = {0, 0});
// A flat colour over the whole parent; raycastTarget makes it block the pointer.
platform::Image& MakeBlocker(platform::Transform& parent, const std::string& name, platform::Color color,
                             bool raycastTarget = true);
// A text filling `size` at `position`; not a raycast target.
platform::Text& MakeText(platform::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                         platform::Color color, platform::Vector2 size, platform::Vector2 position = {0, 0});
// The same showing a localised term (re-shown when the language changes).
platform::Text& MakeTermText(platform::Transform& parent, const std::string& name, const std::string& term,
                             int fontSize, platform::Color color, platform::Vector2 size,
                             platform::Vector2 position = {0, 0});
// A button face of `sprite` ("btn_green", "btn_blue", "btn_red", "btn_grey")
// with an optional caption text (returned through `caption`).
platform::Button& MakeButton(platform::Transform& parent, const std::string& name, const char* sprite,
                             platform::Vector2 size, platform::Vector2 position, std::function<void()> onClick,
                             platform::Text** caption = nullptr, int captionSize = 34);
// A round icon button (an icon sprite of the common atlas on nothing).
platform::Button& MakeIconButton(platform::Transform& parent, const std::string& name, const char* icon,
                                 platform::Vector2 size, platform::Vector2 position, std::function<void()> onClick);
// A switch (toggle_on / toggle_off faces).
platform::Toggle& MakeSwitch(platform::Transform& parent, const std::string& name, platform::Vector2 position);
// A progress bar (progress_bg with its gold fill), not draggable, 0..1.
platform::Slider& MakeProgressBar(platform::Transform& parent, const std::string& name, platform::Vector2 size,
                                  platform::Vector2 position);

}  // namespace UiFactory
