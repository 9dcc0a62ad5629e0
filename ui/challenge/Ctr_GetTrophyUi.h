#pragma once
// The month-trophy popup of the daily challenge: the bronze, silver or gold
// trophy with its text. The in-game controller shows it after the daily
// result and waits until the player closes it.

#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class GameObject;
}

class Ctr_GetTrophyUi : public platform::Component, public IGetTrophyUi {
public:
    platform::GameObject* Obj_TrophyGold = nullptr;
    platform::GameObject* Obj_TrophySilver = nullptr;
    platform::GameObject* Obj_TrophyBronze = nullptr;
    platform::GameObject* Obj_TxtGold = nullptr;
    platform::GameObject* Obj_TxtSilver = nullptr;
    platform::GameObject* Obj_TxtBronze = nullptr;

    platform::GameObject& ScreenObject() override;
    void SetGold() override;
    void SetSilver() override;
    void SetBronze() override;
    // The scene's close control.
    void OnClickClose();

private:
    void Show(int trophy);  // 0 bronze, 1 silver, 2 gold
};
