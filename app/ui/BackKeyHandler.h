#pragma once
// Put on a popup object so the back key can close it: showing the object
// reports it open, hiding it reports it closed. The game-scene controller
// installs the two hooks (its OnPopupOpen and OnPopupClose); until it does,
// the reports go nowhere.

#include <functional>
#include <memory>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class BackKeyHandler : public platform::ComponentOf<BackKeyHandler> {
public:
    using PopupHook = std::function<void(platform::GameObject& popup)>;

    BackKeyHandler() = default;

    // Either may be empty; ClearHooks restores the do-nothing default.
    static void SetHooks(PopupHook onPopupOpen, PopupHook onPopupClose);
    static void ClearHooks();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
