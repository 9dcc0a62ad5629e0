#pragma once
// A headless engine with input, tweens and an event system, a simulated
// screen, and builders for the widgets the tests put on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

using namespace platform;

class UiFixture : public ::testing::Test {
protected:
    explicit UiFixture(int width = 720, int height = 1280) {
        Screen::SetSize(width, height);
        tween::Install(engine);
        Input::Install(engine);
        events = &CreateGameObject("EventSystem").AddComponent<EventSystem>();
    }
    ~UiFixture() override { Screen::Reset(); }

    // A canvas scaled with the screen from a reference resolution.
    Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0, Vector2 reference = {720, 1280},
                       float match = 0) {
        RectTransform& rect = CreateUiObject(name, nullptr);
        auto& scaler = rect.gameObject().AddComponent<CanvasScaler>();
        scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = reference;
        scaler.matchWidthOrHeight = match;
        auto& canvas = rect.gameObject().AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        canvas.Refresh();
        return canvas;
    }

    static RectTransform& RectOf(Component& c) { return static_cast<RectTransform&>(c.transform()); }

    // A centred rectangle at `position` from the parent's centre.
    static RectTransform& MakeRect(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
        RectTransform& rect = CreateUiObject(name, &parent);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        return rect;
    }

    static Image& MakeImage(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
        return MakeRect(parent, name, position, size).gameObject().AddComponent<Image>();
    }

    // A button that records its clicks under its name.
    Button& MakeButton(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
        Image& image = MakeImage(parent, name, position, size);
        auto& button = image.gameObject().AddComponent<Button>();
        button.onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    void Frame() { engine.Step(Engine::kDefaultDelta); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Tap(Vector2 screen) {
        Input::InjectTap(screen);
        Frame();
    }
    // Press, move in steps (one frame each), release.
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        Input::InjectPointerDown(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectPointerMove(from + (to - from) * (static_cast<float>(i) / steps));
            Frame();
        }
        Input::InjectPointerUp(to);
        Frame();
    }

    Engine engine;
    EventSystem* events = nullptr;
    std::vector<std::string> clicks;
};

// The centre of a rectangle on the screen.
inline Vector2 ScreenCentre(const RectTransform& rect) {
    Vector3 c[4];
    rect.GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace uitest
