#include "app/ui/CheckNetworkPopup.h"

#include <utility>

#include "platform/scene/GameObject.h"

void CheckNetworkPopup::Show(std::function<void()> OnClose) {
    handlerClosePopup = std::move(OnClose);
    gameObject().SetActive(true);
}

void CheckNetworkPopup::OnClickClose() { ClosePopup(); }

void CheckNetworkPopup::ClosePopup() {
    // Hidden first, so the callback may show the popup again.
    gameObject().SetActive(false);
    if (handlerClosePopup) {
        auto callback = handlerClosePopup;
        callback();
    }
}
