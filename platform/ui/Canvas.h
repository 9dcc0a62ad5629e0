#pragma once
// A screen-space overlay canvas: the root of a tree of widgets drawn over the
// world. Its object's RectTransform is sized to the screen in reference units
// (screen pixels / scale factor), scaled by the scale factor and centred on
// the screen, so below it world space is screen pixels from the bottom-left.
// The scale factor comes from a CanvasScaler on the same object (1 without).
//
// Canvases are drawn, and take the pointer, in sorting order (higher on top),
// canvases of equal order in hierarchy order. A canvas inside another is part
// of it unless it overrides the sorting, in which case it is drawn and hit as
// a canvas of its own with its own order.
//
// A canvas refreshes (screen size, scale, then layout of its widgets) when it
// is enabled, before the event system handles the pointer and before each
// draw; ForceUpdateCanvases does it at once, after a test resizes the screen.

#include <cstdint>
#include <vector>

#include "platform/input/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace platform {

class RectTransform;

class Canvas : public ComponentOf<Canvas> {
public:
    Canvas() = default;

    int sortingOrder = 0;
    bool overrideSorting = false;  // for a canvas inside another
    bool raycasting = true;        // false: its widgets never take the pointer

    // The canvas below no other canvas (itself for a root).
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Drawn and hit as a canvas of its own: a root, or overriding the sorting.
    bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }
    // The order it is drawn with: its own as a sorting root, else its sorting root's.
    int effectiveSortingOrder() const;
    // Screen pixels per reference unit.
    float scaleFactor() const;
    float referencePixelsPerUnit() const;
    // Null (logged once) when the object has no RectTransform.
    RectTransform* rectTransform() const;

    // Applies the screen size and the scaler (a root canvas), then lays out
    // the widgets below.
    void Refresh();
    // Refreshes every enabled canvas of the current engine.
    static void ForceUpdateCanvases();
    // Every enabled sorting-root canvas of the current engine, bottom first.
    static std::vector<Canvas*> SortingRootsInDrawOrder();
    // The same into `out`, with buffers kept between calls: no allocation
    // once they have grown.
    static void SortingRootsInDrawOrder(std::vector<Canvas*>& out);
    // The nearest enabled canvas at or above the object.
    static Canvas* Of(const class GameObject& object);

    std::uint64_t serial() const { return serial_.value(); }

protected:
    void OnEnable() override;
    void OnDisable() override { ComponentRegistry<Canvas>::Remove(*this); }
    void OnDestroy() override { ComponentRegistry<Canvas>::Remove(*this); }

private:
    void FitToScreen();
    float scaleFactor_ = 1.0f;
    CreationSerial serial_;
};

}  // namespace platform
