#pragma once
// What the simulated ads look like in the window. A full-screen ad is a dark
// panel over everything: its format, a countdown, and one button that skips
// while the ad runs and closes it once watched to the end (a tap elsewhere on
// the panel is a click on the ad). A shown banner is a strip along the top or
// bottom edge; a tap on it is a click on the banner. The exit page of the
// makers' own SDK is a panel of its own with three buttons: back to the game,
// the advertised game, and leave. The overlay lives on a
// kept object and tells the SDK that ads are presented, so a full-screen ad
// waits for its close button instead of closing itself.

#include <string>

#include "platform/scene/Component.h"

namespace platform {

class Button;
class Engine;
class GameObject;
class RectTransform;
class Text;

class AdOverlay : public Component {
public:
    // Above every canvas of the game.
    static constexpr int kSortingOrder = 32000;
    // The banner strip's height as a share of the screen's shorter side.
    static constexpr float kBannerShare = 0.08f;

    // Builds the overlay on a kept object of `engine` (made current) and
    // marks ads as presented.
    static AdOverlay& Install(Engine& engine);

    GameObject* fullscreen = nullptr;
    Text* title = nullptr;
    Text* countdown = nullptr;
    Button* closeButton = nullptr;
    Text* closeCaption = nullptr;
    GameObject* banner = nullptr;
    GameObject* exitPage = nullptr;
    std::string bannerUnit;  // the banner shown, for its click

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ShowFullscreen();
    void ShowBanner();
    void ShowExitPage();
};

}  // namespace platform
