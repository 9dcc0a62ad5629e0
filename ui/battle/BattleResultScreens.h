#pragma once
// Builds the battle result screen, the battle rankings and the season result
// popup into the game scene and hands them to the controller
// (UI_BattleResult, UI_BattleSeasonResult). RegisterBattleResultScreens adds
// the builder to every game scene.

namespace platform {
class Transform;
}

class BattleResultMatch;
class Ctr_BattleRankingUi;
class Ctr_BattleResultUi;
class Ctr_BattleSeasonResultPopup;
class InGameMgr;

struct BattleResultScreens {
    Ctr_BattleResultUi* result = nullptr;
    Ctr_BattleRankingUi* ranking = nullptr;
    Ctr_BattleSeasonResultPopup* seasonResult = nullptr;

    // `match`: the match side; null, the game scene's match manager (PvpResultMatch).
    static BattleResultScreens Build(InGameMgr& controller, BattleResultMatch* match = nullptr);
    static Ctr_BattleResultUi& BuildResult(platform::Transform& canvas);
    static Ctr_BattleRankingUi& BuildRanking(platform::Transform& canvas);
    static Ctr_BattleSeasonResultPopup& BuildSeasonResult(platform::Transform& canvas);
};

void RegisterBattleResultScreens();
