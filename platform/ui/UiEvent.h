#pragma once
// The event a widget raises (a button's click, a toggle's change). Listeners
// are added at run time by the screen that owns the widget; a copy of a widget
// (Instantiate) starts with no listeners, so a copied row never calls into
// the template's owner.

#include "platform/scene/Event.h"

namespace platform {

template <class... Args>
class UiEvent : public Event<Args...> {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }
    // Mirrors of the usual listener calls.
    EventToken AddListener(typename Event<Args...>::Handler handler) { return this->Add(std::move(handler)); }
    bool RemoveListener(EventToken token) { return this->Remove(token); }
    void RemoveAllListeners() { this->Clear(); }
};

}  // namespace platform
