#pragma once
// Builds the title scene: camera, background, the portrait and landscape
// title panels (title art, progress bar, step text, version), the consent
// panel (inactive until needed), the overlay layer for its toast, and the
// TitleMgr that runs the start-up.

#include <string_view>

class TitleMgr;
class Ctr_TermUi;

namespace platform {
class RectTransform;
}

class TitleScene {
public:
    static constexpr std::string_view kName = "TitleScene";

    struct Parts {
        TitleMgr* title = nullptr;
        Ctr_TermUi* terms = nullptr;
    };
    // Builds the scene's objects into the active scene.
    static Parts Build();
    // The consent panel, inactive, as the last child of the canvas.
    static Ctr_TermUi& BuildTermPanel(platform::RectTransform& canvas);
};
