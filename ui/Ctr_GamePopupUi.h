#pragma once
// The game menu: start a winning deal, open the level-challenge or daily
// screen or the battle lobby, replay the deal, start a new deal of the same
// mode, or open the other-games panel. It refreshes its buttons at every
// showing, shows the banner while open and reports each choice to analytics.
// Its developer controls act only in the developer build mode, which is off.

#include <vector>

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class InputField;
class Slider;
class Text;
}  // namespace platform

class Ctr_GamePopupUi : public platform::Component, public IPopupInterface {
public:
    static constexpr const char* kLogType = "menu_game";

    // ---- scene-wired ----
    platform::GameObject* Obj_PanBannerAdBG = nullptr;
    platform::GameObject* Obj_PanWinnginEnable = nullptr;
    platform::GameObject* Obj_PanWinningDisable = nullptr;
    platform::GameObject* Obj_PanDailyEnable = nullptr;
    platform::GameObject* Obj_PanDailyDisable = nullptr;
    platform::GameObject* Obj_PanRetryEnable = nullptr;
    platform::GameObject* Obj_PanRetryDisable = nullptr;
    platform::GameObject* Obj_PanNewGameEnable = nullptr;
    platform::GameObject* Obj_PanNewGameDisable = nullptr;
    platform::GameObject* Obj_BtnOtherGame = nullptr;
    platform::GameObject* Obj_DailyChallenge = nullptr;
    platform::GameObject* Obj_BattleButton = nullptr;
    platform::GameObject* Obj_Battle_Notice = nullptr;
    platform::Image* Img_WinningBG = nullptr;
    platform::Image* Img_WinningIcon = nullptr;
    platform::Text* Txt_Winning = nullptr;
    platform::Image* Img_DailyBG = nullptr;
    platform::Image* Img_DailyIcon = nullptr;
    platform::Text* Txt_Daily = nullptr;
    bool isStart = false;
    bool bannerAreaHide = false;
    std::vector<platform::GameObject*> listCheatObjs;
    bool showCheat = false;
    platform::InputField* IF_Level = nullptr;
    platform::InputField* IF_Winning = nullptr;
    platform::InputField* IF_Daily = nullptr;
    platform::InputField* IF_AB = nullptr;
    platform::Image* Img_Cheat_Wild = nullptr;
    platform::Text* Txt_Cheat_Wild = nullptr;
    platform::Slider* Slider_Cheat_Speed = nullptr;
    platform::Text* Txt_Cheat_Speed = nullptr;
    platform::Text* txtCurrentABIdx = nullptr;

    void RefreshUi();
    void CheckBannerAdShow();

    // ---- button handlers ----
    void OnClickWinningDeal();
    void OnClickLevelChallenge();
    void OnClickDailyChallenge();
    void OnClickBattle();
    void OnClickReplay();
    void OnClickNewGame();
    void OnClickOtherGames();
    void OnClickDisableWinning();
    void OnClickDisableDaily();
    // The locked replay and new-game forms: there is no game on the board to
    // replay or to follow, which a middle toast says.
    void OnClickDisableNoGame();
    static constexpr const char* kNoGameToastTerm = "KEY_GAMES_NO_GAME_TOAST";
    void ShowBattleNotice(bool bShow);
    // The close button and the back key.
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }

    // ---- developer controls (cheat mode only) ----
    void OnToggleCheat();
    void UpdateCheatUI();
    void CHEAT_MAP_LEVEL();
    void CHEAT_MAP_WINNING();
    void CHEAT_MAP_DAILY();
    void CHEAT_OnClickAsoLevel(int lv);
    void CHEAT_OnClickSetAB();
    void OnClickCheatWild();
    void OnCheatSpeedChange();
    // The fixed seed of the developer level buttons (0: a seed is chosen).
    static int CheatLevelSeed(int lv);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Shows the banner again once `panel` has closed (unless its area is hidden).
    void WaitForPanel(platform::GameObject* panel);
    void ShowLockedToast(int minimumTier, const char* term);
};
