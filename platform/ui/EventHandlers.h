#pragma once
// What the event system tells components about the pointer. A component takes
// part by deriving from the handler interfaces it needs; the event system
// looks for them on the object under the pointer and, when that object has
// none, up its parents. Only components that are enabled on active objects
// are called.

#include "platform/core/Math.h"

namespace platform {

class GameObject;

struct PointerEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    InputButton button = InputButton::Left;
    Vector2 position;        // screen pixels, bottom-left origin
    Vector2 delta;           // since the last event
    Vector2 pressPosition;
    Vector2 scrollDelta;     // wheel notches, y > 0 away from the player
    GameObject* pointerEnter = nullptr;     // what the pointer is over
    GameObject* pointerPress = nullptr;     // what took the press
    GameObject* rawPointerPress = nullptr;  // what was hit by the press
    GameObject* pointerDrag = nullptr;      // what takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// A press and a release on the same object, with no drag taken over between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace platform
