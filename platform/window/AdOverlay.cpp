/*
 * Builds a fixed tree of panels once, then copies the ad state into it every frame. Install
 * creates the objects and fills the public pointers, which the Show methods use without checking,
 * so an overlay has to come from Install. Data flows one way: LateUpdate polls Mediation and
 * ExitAdSdk and shows or hides each panel to match. Buttons only report to those two and hide
 * nothing themselves; a panel disappears when the next poll finds its ad or page gone. Install and
 * OnDestroy tell Mediation when the overlay is present.
 */
#include "platform/window/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/ExitAdSdk.h"
#include "platform/ads/Mediation.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// Anchors on the parent's corners with no size delta make the rectangle follow the parent's size
// exactly.
RectTransform& Stretch(Transform& parent, const std::string& name) {
    RectTransform& rect = CreateUiObject(name, &parent);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    return rect;
}

Image& Panel(RectTransform& rect, Color color) {
    auto& image = rect.gameObject().AddComponent<Image>();
    image.SetColor(color);
    return image;
}

// The anchors are shares of the parent: {0.1, 0.55} to {0.9, 0.7} in a parent of 1000 by 2000
// gives a box of 800 by 300.
Text& Label(Transform& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax) {
    RectTransform& rect = CreateUiObject(name, &parent);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    auto& text = rect.gameObject().AddComponent<Text>();
    text.alignment = TextAnchor::MiddleCenter;
    // Labels lie over buttons, so they must let taps through to them.
    text.raycastTarget = false;
    text.SetColor(Color::white());
    return text;
}

const char* FormatName(ads::AdFormat format) {
    switch (format) {
        case ads::AdFormat::Rewarded: return "Rewarded ad";
        case ads::AdFormat::Interstitial: return "Ad";
        case ads::AdFormat::Banner: return "Banner ad";
    }
    return "Ad";
}

// The shorter side keeps text and banner the same size when the screen turns: 1080 by 1920 and
// 1920 by 1080 both give 1080.
int ShortSide() { return std::max(1, std::min(Screen::width(), Screen::height())); }

}  // namespace

AdOverlay& AdOverlay::Install(Engine& engine) {
    // The creation calls below take no engine, so the right one has to be current first.
    engine.MakeCurrent();
    RectTransform& root = CreateUiObject("AdOverlay", nullptr);
    root.SetAnchors({0, 0}, {1, 1});
    root.gameObject().AddComponent<Canvas>().sortingOrder = kSortingOrder;
    // The buttons need an event system; one that already exists is used, and a new one is kept
    // across scene loads like the overlay.
    if (!FindObjectOfType<EventSystem>(true)) {
        GameObject& events = CreateGameObject("EventSystem");
        events.AddComponent<EventSystem>();
        DontDestroyOnLoad(events);
    }
    auto& overlay = root.gameObject().AddComponent<AdOverlay>();

    // The full-screen ad: the panel is the ad (a tap clicks it), the button skips or closes.
    RectTransform& panel = Stretch(root, "Fullscreen");
    Panel(panel, {0.05f, 0.06f, 0.09f, 0.97f});
    auto& adBody = panel.gameObject().AddComponent<Button>();
    adBody.onClick.AddListener([] { ads::Mediation::Instance().Click(); });
    overlay.fullscreen = &panel.gameObject();
    overlay.title = &Label(panel, "Title", {0.1f, 0.55f}, {0.9f, 0.7f});
    overlay.countdown = &Label(panel, "Countdown", {0.3f, 0.4f}, {0.7f, 0.55f});
    RectTransform& close = CreateUiObject("Close", &panel);
    close.SetAnchors({0.72f, 0.88f}, {0.96f, 0.96f});
    close.SetSizeDelta({0, 0});
    close.SetAnchoredPosition({0, 0});
    Image& closeFace = Panel(close, {0.25f, 0.27f, 0.32f, 1});
    overlay.closeButton = &close.gameObject().AddComponent<Button>();
    overlay.closeButton->targetGraphic = &closeFace;
    overlay.closeButton->onClick.AddListener([] {
        auto& sdk = ads::Mediation::Instance();
        // Skip runs only when Close returns false, so one button serves both stages without
        // checking whether the ad has finished.
        if (!sdk.Close()) sdk.Skip();
    });
    overlay.closeCaption = &Label(close, "Caption", {0, 0}, {1, 1});
    panel.gameObject().SetActive(false);

    // The banner strip; its edge and height follow the banner and the screen.
    RectTransform& strip = CreateUiObject("Banner", &root);
    Image& stripFace = Panel(strip, {0.93f, 0.93f, 0.90f, 1});
    auto& stripButton = strip.gameObject().AddComponent<Button>();
    stripButton.targetGraphic = &stripFace;
    // The unit is read at the moment of the tap, so the click goes to the banner shown then, not
    // to the one known at installation.
    stripButton.onClick.AddListener([&overlay] { ads::Mediation::Instance().ClickBanner(overlay.bannerUnit); });
    Text& stripText = Label(strip, "Caption", {0, 0}, {1, 1});
    stripText.SetText("Banner ad (simulated)");
    stripText.SetColor({0.2f, 0.2f, 0.24f, 1});
    overlay.banner = &strip.gameObject();
    strip.gameObject().SetActive(false);

    // The exit page: a card with its three ways out.
    RectTransform& exitPage = Stretch(root, "ExitPage");
    Panel(exitPage, {0.05f, 0.06f, 0.09f, 0.92f});
    Label(exitPage, "Title", {0.1f, 0.62f}, {0.9f, 0.74f}).SetText("Leaving already?");
    // Each button is 0.09 of the page high and they start 0.12 apart, which leaves gaps of 0.03:
    // 0.22 to 0.31, 0.34 to 0.43, 0.46 to 0.55.
    const struct {
        const char* name;
        const char* caption;
        float bottom;
        ads::ExitAdSdk::CloseType type;
    } exitButtons[] = {
        {"Play", "Try another game", 0.46f, ads::ExitAdSdk::Click},
        {"Back", "Back to the game", 0.34f, ads::ExitAdSdk::Simple},
        {"Exit", "Leave", 0.22f, ads::ExitAdSdk::Exit},
    };
    for (const auto& b : exitButtons) {
        RectTransform& rect = CreateUiObject(b.name, &exitPage);
        rect.SetAnchors({0.2f, b.bottom}, {0.8f, b.bottom + 0.09f});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        Image& face = Panel(rect, {0.25f, 0.27f, 0.32f, 1});
        auto& button = rect.gameObject().AddComponent<Button>();
        button.targetGraphic = &face;
        // The type is copied into the handler because the table is gone once Install returns.
        button.onClick.AddListener([type = b.type] { ads::ExitAdSdk::Instance().ClosePage(type); });
        Label(rect, "Caption", {0, 0}, {1, 1}).SetText(b.caption);
    }
    overlay.exitPage = &exitPage.gameObject();
    exitPage.gameObject().SetActive(false);

    DontDestroyOnLoad(root.gameObject());
    // Comes last, so ads count as presented only when every panel and pointer is in place.
    ads::Mediation::Instance().SetOverlayPresent(true);
    return overlay;
}

// Without this, Mediation would go on counting on a close button that no longer exists.
void AdOverlay::OnDestroy() { ads::Mediation::Instance().SetOverlayPresent(false); }

void AdOverlay::LateUpdate() {
    ShowFullscreen();
    ShowBanner();
    ShowExitPage();
}

void AdOverlay::ShowExitPage() {
    const bool shown = ads::ExitAdSdk::Instance().CurrentPage().has_value();
    exitPage->SetActive(shown);
    if (!shown) return;
    // Sizes are worked out again every frame to follow a resize. A short side of 1080 gives 77,
    // and 77 * 2 / 3 gives 51 for all texts on the page.
    const int big = ShortSide() / 14;
    for (Text* text : exitPage->GetComponentsInChildren<Text>()) text->fontSize = big * 2 / 3;
}

void AdOverlay::ShowFullscreen() {
    const auto show = ads::Mediation::Instance().CurrentShow();
    fullscreen->SetActive(show.has_value());
    if (!show) return;
    const int big = ShortSide() / 14;
    title->fontSize = big;
    title->SetText(std::string(FormatName(show->format)) + (show->placement.empty() ? "" : " - " + show->placement));
    countdown->fontSize = big * 2;
    // Rounding up shows 4.2 seconds as 5, so 0 does not appear while time remains.
    countdown->SetText(show->finished ? "Thanks for watching"
                                      : std::to_string(static_cast<int>(std::ceil(show->remainingSeconds))));
    // The digits are drawn at twice the title's size; the closing sentence is longer and goes back
    // to the single size.
    if (show->finished) countdown->fontSize = big;
    closeCaption->fontSize = big * 2 / 3;
    closeCaption->SetText(show->finished ? "Close  X" : "Skip");
}

void AdOverlay::ShowBanner() {
    const auto shown = ads::Mediation::Instance().VisibleBanners();
    banner->SetActive(!shown.empty());
    if (shown.empty()) return;
    // There is one strip, so with several visible banners only the first is shown and clicked.
    bannerUnit = shown.front().first;
    const bool top = shown.front().second.position == ads::BannerPosition::Top;
    auto* rect = banner->GetComponent<RectTransform>();
    const float height = static_cast<float>(ShortSide()) * kBannerShare;
    // Both anchors sit on the same edge, so the size delta's y is the full height, and the pivot
    // on that edge makes the strip grow inwards. A short side of 1080 gives a height of 86.4 and a
    // caption size of 34.
    rect->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    rect->SetPivot({0.5f, top ? 1.0f : 0.0f});
    rect->SetSizeDelta({0, height});
    rect->SetAnchoredPosition({0, 0});
    if (auto* caption = banner->GetComponentInChildren<Text>()) caption->fontSize = static_cast<int>(height * 0.4f);
}

}  // namespace platform
