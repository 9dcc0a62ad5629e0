#pragma once
// The screens that frame a battle, as the battle modes and the game-scene
// controller see them: the matching overlay, the two start notices and the
// battle-over banner. They live in the screens layer (ui/battle); the scene's
// builder hands them to InGameMgr. Every pointer to them may be null.
//
// ScreenObject() is the scene object the screen shows by activating; a wait
// "until the screen is gone" waits until it is inactive.

#include <functional>
#include <string>

namespace platform {
class GameObject;
}

// The matching overlay (Ctr_BattleLoadingUI). A show keeps its cancel
// handler (replacing an earlier one) and loops "KEY_BATTLE_POPUP_MATCHING";
// Hide stops the loop and never runs the handler; ClosePopup (the close
// button, the back key) hides and then runs it.
class IBattleLoadingUI {
public:
    virtual ~IBattleLoadingUI() = default;
    virtual platform::GameObject& ScreenObject() = 0;
    virtual void ShowPvpLoading(std::function<void()> OnCancel) = 0;
    virtual void ShowSurvivalLoading(std::function<void()> OnCancel) = 0;
    virtual void Hide() = 0;
    virtual void ClosePopup() = 0;
};

// The PvP start notice (Ctr_PvpStartNotice): both nicknames (shown as plain
// text) and grade icons, an animation, then OnFinish. OnFinish also runs when
// the notice is deactivated from outside before its animation ends.
class IPvpStartNotice {
public:
    virtual ~IPvpStartNotice() = default;
    virtual platform::GameObject& ScreenObject() = 0;
    virtual void Show(const std::string& name, int grade, const std::string& otherName, int otherGrade,
                      std::function<void()> OnFinish) = 0;
};

// The Survival start notice (Ctr_SurvivalStartNotice): the number of
// participants, an animation, then OnFinish (as above).
class ISurvivalStartNotice {
public:
    virtual ~ISurvivalStartNotice() = default;
    virtual platform::GameObject& ScreenObject() = 0;
    virtual void Show(int playerCount, std::function<void()> OnFinish) = 0;
};

// A battle-over banner (Ctr_BattleOverPopup; the scene has a win and a lose
// instance). It shows the picture, plays, and deactivates itself at the end.
class IBattleOverPopup {
public:
    virtual ~IBattleOverPopup() = default;
    virtual platform::GameObject& ScreenObject() = 0;
    virtual void ShowPopup(const std::string& spriteName) = 0;
};

// The banner pictures the battle flows pass, and which instance shows them.
namespace BattleOverSprites {
inline constexpr const char* kPvpWin = "img_battle_result_win";    // UI_BattleOverWin
inline constexpr const char* kPvpLose = "img_battle_result_lose";  // UI_BattleOverLose (lost or left)
inline constexpr const char* kPvpDraw = "img_battle_result_draw";  // UI_BattleOverLose
// A final Survival rank: "img_battle_result_num_{rank}".
inline std::string SurvivalRank(int rank) { return "img_battle_result_num_" + std::to_string(rank); }
// The Survival banner is the win instance when the battle points earned are above 0.
inline bool SurvivalOnWinBanner(int earnedBattlePoints) { return earnedBattlePoints > 0; }
}  // namespace BattleOverSprites

// How the battle lobby starts a match. The battle modes fill these when they
// are installed (PvP: PvpMode::StartPVP, Survival: SurvivalMode::StartSurvival);
// the lobby passes its result callback, which the mode calls once the match
// starts. While one is empty the lobby's entry starts nothing.
struct BattleMatchEntry {
    using ResultCallback = std::function<void(int code)>;
    using Starter = std::function<void(ResultCallback onResult)>;
    static Starter& StartPvp() {
        static Starter starter;
        return starter;
    }
    static Starter& StartSurvival() {
        static Starter starter;
        return starter;
    }
};
