#pragma once
// Builds the battle screens into the game scene's popup canvas and hands them
// to the controller: the lobby, the matching overlay, the PvP and Survival
// start notices, the win and lose banners, and the no-network popup when the
// scene has none yet. The matching overlay and the no-network popup are on a
// canvas of their own over the battle result screen. Every screen is built in
// both orientations' layouts.

class CheckNetworkPopup;
class Ctr_BattleLoadingUI;
class Ctr_BattleOverPopup;
class Ctr_BattleUI;
class Ctr_PvpStartNotice;
class Ctr_SurvivalStartNotice;
class InGameMgr;

namespace platform {
class Transform;
}

struct BattleScreens {
    Ctr_BattleUI* lobby = nullptr;
    Ctr_BattleLoadingUI* loading = nullptr;
    Ctr_PvpStartNotice* pvpNotice = nullptr;
    Ctr_SurvivalStartNotice* survivalNotice = nullptr;
    Ctr_BattleOverPopup* overWin = nullptr;
    Ctr_BattleOverPopup* overLose = nullptr;
    CheckNetworkPopup* network = nullptr;  // null when the scene brought its own

    // Over the battle result screen's canvas (110), under the common message boxes.
    static constexpr int kOverResultsOrder = 120;

    static BattleScreens Build(platform::Transform& popupCanvas, InGameMgr& controller);

    static Ctr_BattleUI& BuildLobby(platform::Transform& canvas);
    static Ctr_BattleLoadingUI& BuildLoading(platform::Transform& canvas);
    static Ctr_PvpStartNotice& BuildPvpNotice(platform::Transform& canvas);
    static Ctr_SurvivalStartNotice& BuildSurvivalNotice(platform::Transform& canvas);
    static Ctr_BattleOverPopup& BuildOverBanner(platform::Transform& canvas, const char* name);
    static CheckNetworkPopup& BuildNetworkPopup(platform::Transform& canvas);
};
