#pragma once
// Builds the game's overlay layer under its own canvas (sorted above every
// screen): the message box with its five layouts and four button rows, the
// three toasts with their show-and-hide animation, the loading overlay with
// a spinning icon and the fade image, all wired into one CommonUi. The box
// and the toasts are laid out for both orientations from the same objects.

class CommonUi;

namespace platform {
class Transform;
}

class CommonUiBuilder {
public:
    // Above the screens' canvases.
    static constexpr int kSortingOrder = 1000;

    // A new canvas object "CommonUi" in the active scene with the layer.
    static CommonUi& Build();
};
