#pragma once
// Layout parts the options screens share: a full-screen popup with its shade,
// a framed panel sized per orientation, a title and the close button; and a
// scrolling list whose shape follows the orientation.

#include <string>

#include "app/ui/AutoDisable_N_OrientationScale.h"
#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/UiKit.h"

namespace optionlayout {

inline constexpr platform::Vector2 kPanelPortrait{660, 1100};
inline constexpr platform::Vector2 kPanelLandscape{1180, 640};

struct Popup {
    platform::RectTransform* root = nullptr;
    platform::RectTransform* panel = nullptr;
    platform::Button* close = nullptr;
};

// A hidden popup named `name`: its close button hides it (the screen may add
// listeners before that).
inline Popup MakePopup(platform::RectTransform& canvas, const std::string& name, const std::string& titleTerm,
                       platform::Vector2 portrait = kPanelPortrait, platform::Vector2 landscape = kPanelLandscape) {
    Popup popup;
    platform::RectTransform& root = uikit::Fill(canvas, name);
    uikit::Plain(root, uikit::colors::kShade, true);
    root.gameObject().AddComponent<BackKeyHandler>();
    popup.root = &root;
    popup.panel = &uikit::OrientedPanel(root, portrait, landscape, {0, 40}, {0, 30});
    uikit::Term(uikit::Rect(*popup.panel, "Title", {0, 1}, {1, 1}, {0, -28}, {-180, 70}, {0.5f, 1}), titleTerm, 40,
                uikit::colors::kInk, platform::TextAnchor::MiddleCenter, true);
    popup.close = &uikit::CloseButton(*popup.panel);
    return popup;
}

inline void CloseOnTap(Popup& popup) {
    platform::GameObject* object = &popup.root->gameObject();
    popup.close->onClick.AddListener([object] { object->SetActive(false); });
}

// A vertical list in the panel: `portrait` and `landscape` are its sizes, at
// the given positions from the panel's centre.
inline platform::ScrollRect& List(platform::RectTransform& panel, platform::Vector2 portrait,
                                  platform::Vector2 landscape, platform::Vector2 portraitPos,
                                  platform::Vector2 landscapePos, float spacing = 8) {
    platform::RectTransform& view = uikit::Placed(panel, "Scroll", portrait, portraitPos, landscapePos);
    auto& shape = view.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    shape.TR_OrientObject = &view;
    shape.SizeDelta_Portait = portrait;
    shape.SizeDelta_Landscape = landscape;
    return uikit::VerticalScrollList(view, 0.06f, spacing, 10);
}

}  // namespace optionlayout
