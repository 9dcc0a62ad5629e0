#pragma once
// Builds the classic-play screens into the game scene and wires them into its
// controller: the HUD with its portrait and landscape copies, the board
// background, the start banner, the combo row, the floating score texts, the
// game menu, the result screen with the mode-opened notice, the tier-up panel,
// the skin gift, the tier screen, the level-challenge chapters, the daily calendar, the daily result,
// the month-trophy popup, the trophy collection and the classic leaderboard
// panels. RegisterClassicScreens adds the builder to every later build of the
// game scene; the program calls it at start-up.

#include <string>

#include "ui/battle/BattleScreens.h"
#include "ui/options/OptionScreens.h"

class Ctr_AddExtraCardBtn;
class Ctr_CrossPromotionUI;
class Ctr_OtherGamePageUi;
class Ctr_AddExtraCardUi;
class Ctr_ComboIndicator;
class Ctr_GameMainUi;
class Ctr_GamePopupUi;
class Ctr_GameResultUi;
class Ctr_RankingUi;
class Ctr_GameStartNotice;
class Ctr_GameUiBG;
class Ctr_ModeOpenUI;
class Ctr_SkinGiftPopup;
class Ctr_ThemeUi;
class Ctr_TierInfoUi;
class Ctr_TierUpUi;
class Ctr_DailyChallengeUi;
class Ctr_DailyCollectionUi;
class Ctr_DailyResultUi;
class Ctr_GetTrophyUi;
class Ctr_LevelChallengeUi;
class InGameMgr;

namespace platform {
class GameObject;
class Scene;
class Transform;
}  // namespace platform

struct ClassicScreens {
    // Canvas orders: the HUD over the board, the popups over the HUD (the
    // shared message box and toasts are above both).
    static constexpr int kHudOrder = 10;
    static constexpr int kPopupOrder = 100;

    Ctr_GameMainUi* hud = nullptr;
    Ctr_GameUiBG* background = nullptr;
    Ctr_GameStartNotice* startNotice = nullptr;
    Ctr_ComboIndicator* comboIndicator = nullptr;
    Ctr_GamePopupUi* gameMenu = nullptr;
    Ctr_GameResultUi* result = nullptr;
    Ctr_ModeOpenUI* modeOpen = nullptr;
    Ctr_TierUpUi* tierUp = nullptr;
    Ctr_SkinGiftPopup* skinGift = nullptr;
    Ctr_TierInfoUi* tierInfo = nullptr;
    Ctr_LevelChallengeUi* levelChallenge = nullptr;
    Ctr_AddExtraCardBtn* extraCardButton = nullptr;
    Ctr_AddExtraCardUi* extraCardPanel = nullptr;
    Ctr_DailyChallengeUi* dailyChallenge = nullptr;
    Ctr_DailyResultUi* dailyResult = nullptr;
    Ctr_DailyCollectionUi* dailyCollection = nullptr;
    Ctr_GetTrophyUi* getTrophy = nullptr;
    Ctr_CrossPromotionUI* crossPromotion = nullptr;
    Ctr_OtherGamePageUi* otherGamePage = nullptr;
    Ctr_ThemeUi* theme = nullptr;
    BattleScreens battle;  // the lobby, the matching overlay, the start notices, the banners
    OptionScreens options;

    // Builds every screen into the scene being built and wires the controller.
    static ClassicScreens Build(platform::Scene& scene, InGameMgr& controller);

    // The parts, each under its parent.
    // `tierScreen` is what the HUD's tier icon opens.
    static Ctr_GameMainUi& BuildHud(platform::Transform& canvas, InGameMgr& controller,
                                    platform::GameObject* tierScreen);
    static Ctr_GameUiBG& BuildBackground(platform::Scene& scene);
    static Ctr_GameStartNotice& BuildStartNotice(platform::Transform& canvas);
    static Ctr_ComboIndicator& BuildComboIndicator(platform::Transform& canvas);
    static Ctr_GamePopupUi& BuildGameMenu(platform::Transform& canvas, InGameMgr& controller);
    static Ctr_GameResultUi& BuildResult(platform::Transform& canvas, InGameMgr& controller, ClassicScreens& built);
    static Ctr_ModeOpenUI& BuildModeOpen(platform::Transform& canvas);
    static Ctr_TierUpUi& BuildTierUp(platform::Transform& canvas);
    static Ctr_SkinGiftPopup& BuildSkinGift(platform::Transform& canvas);
    static Ctr_TierInfoUi& BuildTierInfo(platform::Transform& canvas);
    static Ctr_LevelChallengeUi& BuildLevelChallenge(platform::Transform& canvas);
    static Ctr_AddExtraCardBtn& BuildExtraCardButton(platform::Transform& canvas);
    static Ctr_AddExtraCardUi& BuildExtraCardPanel(platform::Transform& canvas);
    // `collection` is what the calendar's trophies button opens (may be null).
    static Ctr_DailyChallengeUi& BuildDailyChallenge(platform::Transform& canvas, platform::GameObject* collection);
    static Ctr_DailyResultUi& BuildDailyResult(platform::Transform& canvas, InGameMgr& controller);
    static Ctr_GetTrophyUi& BuildGetTrophy(platform::Transform& canvas);
    static Ctr_DailyCollectionUi& BuildDailyCollection(platform::Transform& canvas);
    // A classic leaderboard panel, hidden; its host hands it the category.
    static Ctr_RankingUi& BuildRanking(platform::Transform& canvas, const std::string& name);
    static Ctr_CrossPromotionUI& BuildCrossPromotion(platform::Transform& canvas);
    static Ctr_OtherGamePageUi& BuildOtherGamePage(platform::Transform& canvas);
};

// Adds the classic screens' builder to the game scene (once per run).
void RegisterClassicScreens();
