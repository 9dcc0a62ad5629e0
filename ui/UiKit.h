#pragma once
// Small builders for the classic screens' layouts: rectangles placed by
// anchors, images from the common UI atlas, texts and localised labels,
// buttons with a face and a label or an icon. Every measure is in the
// canvas's reference units (720 x 1280 in portrait, 1280 x 720 in landscape).

#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/TextAnchor.h"

namespace platform {
class ScrollRect;
class Button;
class GameObject;
class Image;
class LocalizedText;
class RectTransform;
class Text;
class Transform;
}  // namespace platform

namespace uikit {

inline constexpr const char* kAtlas = "Atlas/UI/CommonUIAtlas";

// The game's palette.
namespace colors {
inline constexpr platform::Color kGold{1.0f, 0.84f, 0.35f, 1};
inline constexpr platform::Color kCream{1.0f, 0.97f, 0.88f, 1};
inline constexpr platform::Color kInk{0.16f, 0.18f, 0.22f, 1};
inline constexpr platform::Color kMuted{0.55f, 0.58f, 0.62f, 1};
inline constexpr platform::Color kShade{0, 0, 0, 0.62f};
inline constexpr platform::Color kBar{0.05f, 0.09f, 0.12f, 0.72f};
inline constexpr platform::Color kGreen{0.30f, 0.78f, 0.42f, 1};
// A locked or unavailable form: its face and its writing.
inline constexpr platform::Color kLockedFace{0.62f, 0.64f, 0.67f, 1};
inline constexpr platform::Color kLockedInk{0.22f, 0.24f, 0.28f, 0.55f};
}  // namespace colors

// A rectangle under `parent` between two anchors, at `pos` from them, `size` large.
platform::RectTransform& Rect(platform::Transform& parent, const std::string& name, platform::Vector2 anchorMin,
                              platform::Vector2 anchorMax, platform::Vector2 pos, platform::Vector2 size,
                              platform::Vector2 pivot = {0.5f, 0.5f});
// A rectangle at one anchor point.
platform::RectTransform& At(platform::Transform& parent, const std::string& name, platform::Vector2 anchor,
                            platform::Vector2 pos, platform::Vector2 size);
// A rectangle filling its parent, inset by `inset` on every side.
platform::RectTransform& Fill(platform::Transform& parent, const std::string& name, float inset = 0);

// An image of a sprite of the common atlas (sliced when the sprite has borders).
platform::Image& Sprite(platform::RectTransform& rect, const std::string& spriteName, bool sliced = false,
                        platform::Color tint = platform::Color::white());
// A plain colour; catches the pointer only when `blocks`.
platform::Image& Plain(platform::RectTransform& rect, platform::Color color, bool blocks = false);

// A text on the rectangle (never a pointer target).
platform::Text& Label(platform::RectTransform& rect, const std::string& text, int size,
                      platform::Color color = platform::Color::white(),
                      platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter, bool bold = false);
// The same showing a localised term (parameters filled by the screen).
platform::LocalizedText& Term(platform::RectTransform& rect, const std::string& term, int size,
                              platform::Color color = platform::Color::white(),
                              platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter, bool bold = false);

// A button on the rectangle with the face sprite (btn_green, btn_blue ...).
platform::Button& Button(platform::RectTransform& rect, const std::string& face);
// A face with a localised label.
platform::Button& TextButton(platform::RectTransform& rect, const std::string& face, const std::string& term,
                             int size);
// A round face with an icon sprite in its middle.
platform::Button& IconButton(platform::RectTransform& rect, const std::string& face, const std::string& icon);
// A greyed copy of a button's look (a locked or unavailable form): a darker
// grey face, the icon and caption in faded dark ink, an optional padlock. It
// takes the tap; the caller adds what the tap says.
platform::GameObject& GreyedButton(platform::RectTransform& rect, const std::string& icon, const std::string& term,
                                   int size, bool padlock);

// Shows `portrait` or `landscape` by the screen's orientation, now and
// whenever the screen turns (the switch lives on `host`, which stays active
// while either copy may show).
void OrientationCopies(platform::GameObject& host, platform::GameObject& portrait, platform::GameObject& landscape);

// The parts every popup screen shares: the dark strip of the banner area at
// the bottom, a framed panel sized and placed per orientation, the red close
// button at its top-right corner, and a block placed per orientation.
platform::RectTransform& BannerBackdrop(platform::RectTransform& root);
platform::RectTransform& OrientedPanel(platform::RectTransform& root, platform::Vector2 portraitSize,
                                       platform::Vector2 landscapeSize, platform::Vector2 portraitPos,
                                       platform::Vector2 landscapePos);
platform::Button& CloseButton(platform::RectTransform& panel, float size = 76);
platform::RectTransform& Placed(platform::RectTransform& parent, const std::string& name, platform::Vector2 size,
                                platform::Vector2 portraitPos, platform::Vector2 landscapePos);

// A vertical list that scrolls inside `view`: the view clips and takes taps
// on a faint shade, its "Content" child stacks entries top down with
// `spacing` between them and `padding` around, and grows to fit them.
platform::ScrollRect& VerticalScrollList(platform::RectTransform& view, float shade, float spacing, float padding);

// While `isAvailable` answers false, `button` is inert under a locked cover
// whose tap shows a toast that this is not open yet (kNotOpenYetTerm).
inline constexpr const char* kNotOpenYetTerm = "KEY_SCREEN_NOT_OPEN_TOAST";
void RequireScreen(platform::Button& button, std::function<bool()> isAvailable);

}  // namespace uikit
