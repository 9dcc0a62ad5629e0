/*
 * Turns one trophy rank into a popup: three setters feed one switch that shows the matching
 * picture and text, opens the popup and plays its sound.
 */
#include "ui/challenge/Ctr_GetTrophyUi.h"

#include "app/audio/AudioMgr.h"
#include "platform/scene/GameObject.h"
#include "ui/ScreenUtil.h"

using screens::SetActive;

platform::GameObject& Ctr_GetTrophyUi::ScreenObject() { return gameObject(); }

void Ctr_GetTrophyUi::SetGold() { Show(2); }
void Ctr_GetTrophyUi::SetSilver() { Show(1); }
void Ctr_GetTrophyUi::SetBronze() { Show(0); }

void Ctr_GetTrophyUi::Show(int trophy) {
    // All six objects are set on each call, so nothing of an earlier rank stays visible.
    SetActive(Obj_TrophyBronze, trophy == 0);
    SetActive(Obj_TxtBronze, trophy == 0);
    SetActive(Obj_TrophySilver, trophy == 1);
    SetActive(Obj_TxtSilver, trophy == 1);
    SetActive(Obj_TrophyGold, trophy == 2);
    SetActive(Obj_TxtGold, trophy == 2);
    gameObject().SetActive(true);
    AudioMgr::Instance().PlaySFX_Key("KEY_RESULT_GAIN_TROPY_MORVANE");
}

void Ctr_GetTrophyUi::OnClickClose() { gameObject().SetActive(false); }
