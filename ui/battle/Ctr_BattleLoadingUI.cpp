/*
 * Shows and hides the matching overlay, with the looped sound and the spinner following its
 * visibility. Both public shows go through Show, which picks the mode's object and replaces the
 * cancel handler; ClosePopup is Hide followed by that handler.
 */
#include "ui/battle/Ctr_BattleLoadingUI.h"

#include <utility>

#include "app/audio/AudioMgr.h"
#include "app/ui/LoadingIcon.h"
#include "platform/scene/GameObject.h"
#include "ui/ScreenUtil.h"

Ctr_BattleLoadingUI::~Ctr_BattleLoadingUI() {
    // Another overlay may have been registered since, and that one must stay.
    if (PvpHooks::Overlay() == this) PvpHooks::SetOverlay(nullptr);
}

void Ctr_BattleLoadingUI::ShowPvpLoading(std::function<void()> OnCancel) { Show(true, std::move(OnCancel)); }

void Ctr_BattleLoadingUI::ShowSurvivalLoading(std::function<void()> OnCancel) { Show(false, std::move(OnCancel)); }

void Ctr_BattleLoadingUI::Show(bool pvp, std::function<void()> OnCancel) {
    cancelHandler = std::move(OnCancel);
    screens::SetActive(Obj_Pvp, pvp);
    screens::SetActive(Obj_Survival, !pvp);
    AudioMgr::Instance().PlayLoopSFX_Key(kMatchingSound);
    gameObject().SetActive(true);
    // A second show over the first leaves a running spinner alone.
    if (spinner && !spinner->isSpinning()) spinner->Show();
}

void Ctr_BattleLoadingUI::Hide() {
    AudioMgr::Instance().StopLoopSFX();
    if (spinner) spinner->Hide();
    gameObject().SetActive(false);
}

void Ctr_BattleLoadingUI::ClosePopup() {
    Hide();
    if (cancelHandler) {
        auto handler = cancelHandler;  // the handler may show the overlay again
        handler();
    }
}
