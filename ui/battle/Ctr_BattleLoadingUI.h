#pragma once
// The matching overlay: covers the game while a PvP or Survival match is
// being found, loops the matching sound and offers a cancel. A show keeps the
// cancel handler (replacing an earlier one, so a rematch's show over a
// queue's show cancels only the rematch); Hide (the match has started) stops
// the loop and never runs the handler; ClosePopup (the close button, the back
// key) hides and then runs it. The game scene's builder registers it as the
// PvP match's overlay (PvpHooks::SetOverlay).

#include <functional>

#include "app/ui/BattleScreenInterfaces.h"
#include "app/ui/IPopupInterface.h"
#include "battle/PvpGameHooks.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
}

class LoadingIcon;

class Ctr_BattleLoadingUI : public platform::Component,
                            public IBattleLoadingUI,
                            public PvpMatchingOverlay,
                            public IPopupInterface {
public:
    static constexpr const char* kObjectName = "BattleLoadingUI";
    static constexpr const char* kMatchingSound = "KEY_BATTLE_POPUP_MATCHING";

    platform::GameObject* Obj_Pvp = nullptr;
    platform::GameObject* Obj_Survival = nullptr;
    LoadingIcon* spinner = nullptr;  // spins while the overlay shows
    std::function<void()> cancelHandler;

    // Withdraws it from the PvP match when it is the overlay registered there.
    ~Ctr_BattleLoadingUI() override;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowPvpLoading(std::function<void()> OnCancel) override;
    void ShowSurvivalLoading(std::function<void()> OnCancel) override;
    void Hide() override;
    void ClosePopup() override;
    void OnClickClose() { ClosePopup(); }

private:
    void Show(bool pvp, std::function<void()> OnCancel);
};
