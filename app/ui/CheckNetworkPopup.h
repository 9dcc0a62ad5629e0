#pragma once
// The no-network notice. Show remembers the close callback and shows the
// popup; closing hides it first and then calls back, so the callback may
// show it again.

#include <functional>

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"

class CheckNetworkPopup : public platform::Component, public IPopupInterface {
public:
    CheckNetworkPopup() = default;

    void Show(std::function<void()> OnClose = {});
    void OnClickClose();
    void ClosePopup() override;

    std::function<void()> handlerClosePopup;  // may be empty
};
