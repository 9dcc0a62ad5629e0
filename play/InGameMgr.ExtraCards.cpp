// Extra cards. The offer, the free and ad-paid batches and their arrival come
// with the extra-card work; until then withdrawing an offer stops the delayed
// button and hides what is shown, and no button is offered.

#include "platform/scene/GameObject.h"
#include "play/InGameMgr.h"

void InGameMgr::CancelAddExtraCards() {
    StopTask(handleDelayedExtraCard);
    handleDelayedExtraCard.Reset();
    if (UI_AddExtraCardButton) UI_AddExtraCardButton->Hide();
    if (Obj_PanAddExtraCard) Obj_PanAddExtraCard->SetActive(false);
}

void InGameMgr::ShowExtraCardBtn() {}
