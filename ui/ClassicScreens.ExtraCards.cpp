// The extra-card widgets: the button that pops up over the board when the
// stock has run dry, and the offer panel with its free and ad forms.

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "play/InGameMgr.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/UiKit.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

constexpr Vector2 kButtonSize{250, 96};
// Just above the stock and the waste, over the bottom menu.
constexpr Vector2 kButtonPortrait{0, -330};
constexpr Vector2 kButtonLandscape{0, -200};
constexpr Vector2 kPanelPortrait{620, 560};
// The shorter side of the canvas is 720 units, so the portrait panel leaves (720 - 620) / 2 = 50
// on either side, and the landscape one leaves 220 of the height free.
constexpr Vector2 kPanelLandscape{720, 500};

// One face of the button: a green pill with its caption.
platform::GameObject& Face(RectTransform& host, const char* name, const char* term, Ctr_AddExtraCardBtn& button) {
    RectTransform& rect = uikit::Fill(host, name);
    // Both faces call the same handler, so telling the free case from the ad case is left to the
    // button component. It is captured by reference and sits on the faces' parent object.
    uikit::TextButton(rect, "btn_green", term, 30).onClick.AddListener([&button] { button.OnClickAddExtraCard(); });
    return rect.gameObject();
}

}  // namespace

// Two rectangles are nested on purpose: the host takes the place for the orientation, and the
// inner one carries the button component. Its show and hide heights are therefore relative to the
// host and hold in both orientations.
Ctr_AddExtraCardBtn& ClassicScreens::BuildExtraCardButton(platform::Transform& canvas) {
    // The cast is unchecked, so the transform passed in must really be a RectTransform.
    auto& parent = static_cast<RectTransform&>(canvas);
    RectTransform& host = uikit::Placed(parent, "AddExtraCardHost", kButtonSize, kButtonPortrait, kButtonLandscape);
    RectTransform& rect = uikit::Fill(host, "AddExtraCardBtn");
    auto& button = rect.gameObject().AddComponent<Ctr_AddExtraCardBtn>();
    button.showPosY = 0;
    // The hidden position lies 120 units below the resting one, more than the button's height of
    // 96.
    button.hidePosY = -120;
    button.durationShow = 0.35f;
    button.durationHide = 0.2f;
    button.curveShowMove = platform::tween::AnimationCurve::EaseInOut(0, 0, 1, 1);
    // A pop: past full size, then settling.
    button.curveShowScale = platform::tween::AnimationCurve{{0, 0, 0, 2.5f}, {0.7f, 1.12f, 0, 0}, {1, 1, 0, 0}};
    button.Obj_BtnNoAD = &Face(rect, "Free", "KEY_EXTRACARD_BUTTON", button);
    button.Obj_BtnAD = &Face(rect, "Ad", "KEY_EXTRACARD_BUTTON_AD", button);
    // The two faces cover the same area, so only one may be on; the free one is the starting
    // state.
    button.Obj_BtnAD->SetActive(false);
    return button;
}

Ctr_AddExtraCardUi& ClassicScreens::BuildExtraCardPanel(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "AddExtraCardUi");
    uikit::Plain(root, colors::kShade, true);
    root.gameObject().AddComponent<BackKeyHandler>();
    auto& offer = root.gameObject().AddComponent<Ctr_AddExtraCardUi>();
    RectTransform& panel = uikit::OrientedPanel(root, kPanelPortrait, kPanelLandscape, {0, 40}, {0, 20});
    uikit::CloseButton(panel).onClick.AddListener([&offer] { offer.OnClickCloseButton(); });
    // The title is 170 units narrower than the panel and centred, which keeps 85 clear at each
    // end: 450 wide in portrait, 550 in landscape.
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -30}, {-170, 64}, {0.5f, 1}), "KEY_EXTRACARD_TITLE", 40,
                colors::kInk, TextAnchor::MiddleCenter, true);

    // The free and the ad description share one rectangle, as do the two action buttons below. The
    // offer keeps a pointer to each so that it can show one of a pair and hide the other.
    auto desc = [&](const char* name, const char* term) -> platform::GameObject& {
        RectTransform& rect = uikit::Rect(panel, name, {0, 0.5f}, {1, 0.5f}, {0, 30}, {-80, 170});
        uikit::Term(rect, term, 30, colors::kInk, TextAnchor::MiddleCenter, false);
        return rect.gameObject();
    };
    offer.Obj_DescNoAD = &desc("DescFree", "KEY_EXTRACARD_DESC_FREE");
    offer.Obj_DescAD = &desc("DescAd", "KEY_EXTRACARD_DESC_AD");

    auto action = [&](const char* name, const char* term) -> platform::Button& {
        return uikit::TextButton(uikit::Rect(panel, name, {0.5f, 0}, {0.5f, 0}, {0, 50}, {320, 96}, {0.5f, 0}),
                                 "btn_green", term, 32);
    };
    platform::Button& free = action("Free", "KEY_EXTRACARD_FREE");
    // The listeners hold the offer by reference, which works because it sits on the root above
    // these buttons.
    free.onClick.AddListener([&offer] { offer.OnClickFreeExtraCard(); });
    offer.Obj_BtnNoAD = &free.gameObject();
    platform::Button& ad = action("Ad", "KEY_EXTRACARD_AD");
    ad.onClick.AddListener([&offer] { offer.OnClickShowAd(); });
    offer.Obj_BtnAd = &ad.gameObject();

    // Switched off last, once the parts are in place; activating the root opens the panel.
    root.gameObject().SetActive(false);
    return offer;
}
