/*
 * Holds one pair of hooks for the whole program and passes each popup's enable and disable to
 * them.
 */
#include "app/ui/BackKeyHandler.h"

#include <utility>

namespace {

BackKeyHandler::PopupHook& OpenHook() {
    // Created on first use, so the order of static initialisation does not matter.
    static BackKeyHandler::PopupHook hook;
    return hook;
}

BackKeyHandler::PopupHook& CloseHook() {
    static BackKeyHandler::PopupHook hook;
    return hook;
}

}  // namespace

void BackKeyHandler::SetHooks(PopupHook onPopupOpen, PopupHook onPopupClose) {
    OpenHook() = std::move(onPopupOpen);
    CloseHook() = std::move(onPopupClose);
}

void BackKeyHandler::ClearHooks() { SetHooks(nullptr, nullptr); }

void BackKeyHandler::OnEnable() {
    if (OpenHook()) OpenHook()(gameObject());
}

void BackKeyHandler::OnDisable() {
    if (CloseHook()) CloseHook()(gameObject());
}
