#pragma once
// The screens of the layer above as the game-scene controller sees them. The
// screens derive from these (beside platform::Component) and the scene's
// builders hand them to InGameMgr; every pointer the controller holds may be
// null, and the controller treats a missing screen as one that is closed, so a
// task that waits for a screen never stalls on one that does not exist.
//
// ScreenObject() is the scene object the screen opens and closes by
// activating; a wait "until the screen is closed" waits until it is inactive.

#include <functional>
#include <vector>

#include "app/define/ComboTargetData.h"
#include "app/ui/TweenAssetData.h"
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class RectTransform;
class Transform;
}  // namespace platform

class ComboSlot;

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual platform::GameObject& ScreenObject() = 0;
};

// The HUD (Ctr_GameMainUi).
class IGameMainUi : public IScreen {
public:
    virtual void RefreshUi() = 0;
    virtual void RefreshTopUi() = 0;
    virtual void RefreshPlayInfoUi() = 0;  // level, time, score, undo counter
    virtual void RefreshTierUI() = 0;
    virtual void RefreshThemeNotiIcon() = 0;
    virtual void ChangeGameBgSkin() = 0;
    virtual void SetActiveUndoButton(bool active) = 0;
    virtual void SetActiveBattleGrade(bool active) = 0;
    virtual void SetActivePvpBoard(bool active) = 0;
    virtual void FadeOutTopBar(float delay, float duration) = 0;
    // Where the score stands on screen (the combo cells fly there); may be null.
    virtual platform::Transform* ScorePivot() = 0;
    // The HUD anchors the stock and waste parents are placed under; may be null.
    virtual platform::Transform* StockAnchor() = 0;
    virtual platform::Transform* WasteAnchor() = 0;
    // The battle widgets; a HUD without them ignores the calls.
    virtual void RefreshPvpRemainTime(float remainSec) { (void)remainSec; }
    virtual void ShowPvpDisconnected(bool bShow) { (void)bShow; }
    virtual void ShowBattleUndoBtn(bool bShow) { (void)bShow; }
    virtual void SetInteractableBattleUndo(bool bInteractable) { (void)bInteractable; }
    virtual void SetBattleUndoPrice(int price) { (void)price; }
    virtual void SetVisibleBottomMenu(bool view) { (void)view; }
    virtual void RefreshBottomMenu() {}
};

// The board background (Ctr_GameUiBG).
class IGameUiBG : public IScreen {
public:
    virtual void RefreshUi() = 0;
};

// The banner that names the mode at the start of a game (Ctr_GameStartNotice).
class IGameStartNotice : public IScreen {
public:
    // Runs the banner, then calls onFinished once.
    virtual void ShowNotice(std::function<void()> onFinished) = 0;
    // Stops and hides the banner; a pending onFinished never runs.
    virtual void ClearNotice() = 0;
};

// The row of combo cells (Ctr_ComboIndicator).
class IComboIndicator : public IScreen {
public:
    virtual void Initialize() = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetComboTarget(const AppDefine::ComboTargetData& newTarget) = 0;
    virtual void RefreshUI() = 0;
    virtual const std::vector<ComboSlot*>& ComboSlots() const = 0;
};

// A floating score text over a card (Ctr_EarnScore); pooled by the controller.
class IEarnScore : public IScreen {
public:
    virtual void SetCanvasRect(platform::RectTransform* canvasRect) = 0;
    // Floats "+score" from a world position; onComplete is called once at the end.
    virtual void Show(int score, platform::Vector3 targetCardPos, const TweenAssetData::StockEarnScore& tweenInfo,
                      std::function<void()> onComplete) = 0;
};

// The extra-card button over the board (Ctr_AddExtraCardBtn).
class IAddExtraCardBtn : public IScreen {
public:
    virtual bool IsShow() const = 0;
    virtual float DurationHide() const = 0;  // seconds the hide slide takes
    virtual void Show(bool showAD, std::function<void()> onClick) = 0;
    virtual void Hide() = 0;
    // Lets the button take a new tap after a click that brought no cards.
    virtual void ClearPendingClick() = 0;
};

// The result screen of a cleared classic game (Ctr_GameResultUi).
class IGameResultUi : public IScreen {
public:
    // Fills the (still closed) screen: tier and experience before the clear.
    virtual void SetResultData(int tierLevel, int tierExp, bool earnStar, bool newScore, bool newTime,
                               bool newCardRun, bool newCardLeft) = 0;
    virtual void RefreshUi() = 0;
    // Result screens shown in this run (the new-user interstitial threshold).
    virtual int ClearCountInSession() const { return 0; }
};

// The battle lobby popup (Ctr_BattleUI).
class IBattleUI : public IScreen {
public:
    virtual void ShowPopup() = 0;
};

// The previous season's result popup (Ctr_BattleSeasonResultPopup); it hides
// itself when the player closes it.
class IBattleSeasonResultPopup : public IScreen {
public:
    virtual void ShowPopup(bool bySeasonEnd) = 0;
};

// The tier-up panel (Ctr_TierUpUi); it hides itself when closed.
class ITierUpUi : public IScreen {
public:
    virtual void ShowTierUp() = 0;
};

// The month-trophy popup of the daily challenge (Ctr_GetTrophyUi).
class IGetTrophyUi : public IScreen {
public:
    virtual void SetGold() = 0;
    virtual void SetSilver() = 0;
    virtual void SetBronze() = 0;
};
