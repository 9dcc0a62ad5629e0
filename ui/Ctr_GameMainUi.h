#pragma once
// The heads-up display of the game scene: a top bar (mode panel with level or
// date, tier icon, time, score, undo counter), a bottom menu (hint, undo, game
// menu, theme, options and battle buttons with their notice dots) and the
// battle widgets. It keeps no game state: every refresh reads the controller,
// the game snapshot and the user's progress and writes widgets.
//
// The HUD exists once per screen orientation (a portrait and a landscape
// copy of the same controls), so widgets come in lists and every operation
// applies to each member in order; a list may be empty. Widgets that would be
// single but appear in both copies (the play-information panel, the hard-level
// mark, the battle button and the notice dots, the time text, the score
// pivot) are lists too.

#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class LocalizedText;
class Text;
class Transform;
}  // namespace platform

class Ctr_GameMainUi : public platform::Component, public IGameMainUi {
public:
    // ---- scene-wired, in the order of the design ----
    std::vector<platform::GameObject*> List_ObjBtnHint;
    std::vector<platform::GameObject*> List_ObjHintDisable;
    std::vector<platform::GameObject*> List_ObjBtnUndo;
    std::vector<platform::GameObject*> List_ObjUndoDisable;
    std::vector<platform::GameObject*> List_ObjBtnAutoPlay;
    std::vector<platform::GameObject*> List_ObjThemeLight;
    std::vector<platform::GameObject*> List_ObjGameLight;
    std::vector<platform::GameObject*> List_PanBottomMenuRoot;
    std::vector<platform::GameObject*> List_ObjUndoCount;
    std::vector<platform::GameObject*> List_ObjUndoAD;
    std::vector<platform::GameObject*> Obj_PlayInfo;
    std::vector<platform::Text*> List_TxtUndoCount;
    std::vector<platform::Image*> List_imgArrow;
    std::vector<platform::GameObject*> List_BtnOtherGames;
    platform::CanvasGroup* CVG_TopBar = nullptr;
    std::vector<platform::Image*> List_rImgTier;
    std::vector<platform::GameObject*> List_ObjTopMenu;
    std::vector<platform::GameObject*> List_ObjPanTutorial;
    std::vector<platform::GameObject*> List_ObjPanLevelChallenge;
    std::vector<platform::GameObject*> List_ObjPanDailyChallenge;
    std::vector<platform::GameObject*> List_ObjPanWinningChallenge;
    std::vector<platform::LocalizedText*> List_LZP_Move;
    std::vector<platform::LocalizedText*> List_LZP_Score;
    std::vector<platform::Text*> Txt_Time;
    std::vector<platform::LocalizedText*> List_LZ_Move;
    std::vector<platform::Text*> List_Txt_Time;
    std::vector<platform::Text*> List_Txt_Score;
    std::vector<platform::Transform*> tr_ScorePivot;
    std::vector<platform::LocalizedText*> List_LZP_Level;
    std::vector<platform::LocalizedText*> List_LZP_Daily;
    std::vector<platform::Text*> List_Txt_Winning;
    std::vector<platform::GameObject*> HardLevelIcon;
    std::vector<platform::GameObject*> Obj_Option_Notify;
    std::vector<platform::GameObject*> Obj_BattleButton;
    platform::GameObject* Obj_Pvp_GameBoard = nullptr;
    platform::GameObject* Obj_Pvp_Disconnected = nullptr;
    std::vector<platform::GameObject*> Obj_Battle_Notify;
    platform::GameObject* Obj_BattleGrade = nullptr;
    std::vector<platform::GameObject*> List_ObjGradeIcon;
    platform::Button* Btn_BattleUndo = nullptr;
    platform::CanvasGroup* CavGrp_BattleUndoBtn = nullptr;
    platform::Text* Txt_BattleUndoPrice = nullptr;
    std::vector<platform::GameObject*> List_PanTestBtns;
    platform::Text* txtSeed = nullptr;
    platform::tween::Tween tweenTopBar;
    bool isInit = false;


    // ---- IScreen / IGameMainUi ----
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void RefreshUi() override;
    void RefreshTopUi() override;
    void RefreshPlayInfoUi() override;
    void RefreshTierUI() override;
    void RefreshThemeNotiIcon() override;
    void ChangeGameBgSkin() override;
    void SetActiveUndoButton(bool bActive) override;
    void SetActiveBattleGrade(bool bShow) override;
    void SetActivePvpBoard(bool bShow) override;
    void FadeOutTopBar(float _delay, float _time) override;
    platform::Transform* ScorePivot() override;
    // None: the board lays its stock and waste row out with its camera fit,
    // in the band the HUD leaves free.
    platform::Transform* StockAnchor() override { return nullptr; }
    platform::Transform* WasteAnchor() override { return nullptr; }

    // ---- the other setters ----
    void RefreshBottomMenu() override;
    void SetActiveHintButton(bool bActive);
    void ShowGameMenuHighlight();
    void HideGameMenuHighlight();
    void SetVisibleBottomMenu(bool _view) override;
    void RefreshPvpRemainTime(float remainSec) override;
    void ShowPvpDisconnected(bool bShow) override;
    void ShowBattleUndoBtn(bool bShow) override;
    void SetInteractableBattleUndo(bool bInteractable) override;
    void SetBattleUndoPrice(int price) override;
    void ShowTestButton(bool bShow);

    // ---- button handlers (the analytics event; the scene wires the rest) ----
    void OnClickOptionBtn();
    void OnClickThemeBtn();
    void OnClickGamesBtn();
    void OnClickTier();
    void OnClickBattle();

protected:
    void Start() override;
    void OnEnable() override;
};
