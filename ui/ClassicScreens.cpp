/*
 * Assembles the classic-play interface for a scene and connects it to the scene's InGameMgr. Build
 * makes one canvas for the HUD and one for the popups, calls the part builders in an order set by
 * their dependencies and by what must draw on top, and then copies the results into the
 * controller's fields. RegisterClassicScreens hooks this into the game scene's construction. The
 * ClassicScreens value holds plain pointers, while the objects themselves live in the scene.
 */
#include "ui/ClassicScreens.h"

#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "app/ui/UiFactory.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Text.h"
#include "platform/scene/Object.h"
#include "play/BoardCameraFit.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/Ctr_ComboIndicator.h"
#include "ui/Ctr_EarnScore.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/Ctr_GameStartNotice.h"
#include "ui/Ctr_GameUiBG.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_TierInfoUi.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/options/Ctr_SkinGiftPopup.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/ThemeShopBuilder.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/Ctr_DailyResultUi.h"
#include "ui/challenge/Ctr_GetTrophyUi.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

namespace {

// The HUD's bands over the board, in canvas units: the top bar with the
// combo row under it (portrait 176 + row to 260, landscape 98 + row to 174),
// the bottom menu (156, 98) and the top bar alone.
constexpr BoardCameraFit::HudBands kPortraitBands{260, 156, 176};
// The order is top bar with combo row, bottom menu, top bar alone. The combo row is therefore 174
// - 98 = 76 high here, against 260 - 176 = 84 in portrait.
constexpr BoardCameraFit::HudBands kLandscapeBands{174, 98, 98};

// A floating "+points" text, made whenever the pool runs dry.
IEarnScore* MakeEarnScore(platform::Transform& parent) {
    platform::RectTransform& rect = uikit::At(parent, "EarnScore", {0.5f, 0.5f}, {0, 0}, {220, 64});
    auto& score = rect.gameObject().AddComponent<Ctr_EarnScore>();
    score.txtScore = &uikit::Label(rect, "+0", 40, uikit::colors::kGold, platform::TextAnchor::MiddleCenter, true);
    return &score;
}

}  // namespace

// built is a local that the part builders may fill but must not hold on to. The controller is
// wired only at the end, so a part that needs one of those fields has to look it up later, as the
// result screen's list buttons do.
ClassicScreens ClassicScreens::Build(platform::Scene& scene, InGameMgr& controller) {
    ClassicScreens built;
    platform::RectTransform& hudCanvas = UiFactory::MakeCanvas("ClassicHud", kHudOrder);
    platform::RectTransform& popupCanvas = UiFactory::MakeCanvas("ClassicPopups", kPopupOrder);
    platform::RectTransform& safe = uikit::Fill(hudCanvas, "SafeArea");
    safe.gameObject().AddComponent<platform::SafeArea>();

    built.background = &BuildBackground(scene);
    built.comboIndicator = &BuildComboIndicator(safe);
    // Comes before the HUD, which needs this object for its tier icon. Being first on the popup
    // canvas also puts it beneath the popups built later.
    built.tierInfo = &BuildTierInfo(popupCanvas);
    built.hud = &BuildHud(safe, controller, &built.tierInfo->gameObject());
    built.hud->gameObject().SetActive(false);  // the scene load shows it

    // The floating score texts rise over the HUD; the pool itself stays hidden.
    platform::RectTransform& scoreLayer = uikit::Fill(hudCanvas, "EarnScoreLayer");
    platform::RectTransform& pool = uikit::Fill(scoreLayer, "EarnScorePool");
    pool.gameObject().SetActive(false);
    controller.pivotPoolEarnScore = &pool;
    controller.earnScoreTemplate = &MakeEarnScore;

    built.startNotice = &BuildStartNotice(hudCanvas);
    built.extraCardButton = &BuildExtraCardButton(safe);
    // What shows over the board in play; the stage clear closes it all.
    platform::RectTransform& overBoard = uikit::Fill(popupCanvas, "PopupUIRoot");
    built.extraCardPanel = &BuildExtraCardPanel(overBoard);
    built.gameMenu = &BuildGameMenu(popupCanvas, controller);
    // Also fills built.modeOpen, built.tierUp and built.skinGift; without this call the controller
    // would get a null UI_TierUp below.
    built.result = &BuildResult(popupCanvas, controller, built);
    built.levelChallenge = &BuildLevelChallenge(popupCanvas);
    built.dailyCollection = &BuildDailyCollection(popupCanvas);
    // The calendar needs the collection's object, so the collection is built first and then has to
    // be raised above it.
    built.dailyChallenge = &BuildDailyChallenge(popupCanvas, &built.dailyCollection->gameObject());
    built.dailyCollection->transform().SetAsLastSibling();  // over the calendar that opens it
    built.dailyResult = &BuildDailyResult(popupCanvas, controller);
    built.getTrophy = &BuildGetTrophy(popupCanvas);
    built.crossPromotion = &BuildCrossPromotion(popupCanvas);
    built.otherGamePage = &BuildOtherGamePage(popupCanvas);
    built.theme = &BuildThemeShop(popupCanvas);
    built.battle = BattleScreens::Build(popupCanvas, controller);
    built.options = OptionScreens::Build(popupCanvas, controller);

    // A scene without this component is skipped. Fit runs at once so that the new bands take
    // effect now.
    if (auto* fit = platform::FindObjectOfType<BoardCameraFit>(true)) {
        fit->portraitBands = kPortraitBands;
        fit->landscapeBands = kLandscapeBands;
        fit->Fit();
    }

    controller.UI_GameBg = built.background;
    controller.comboIndicator = built.comboIndicator;
    controller.Ui_MainMenu = built.hud;
    controller.UI_GameStartNotice = built.startNotice;
    controller.Obj_PanGamesPopupUi = &built.gameMenu->gameObject();
    controller.UI_GameResult = built.result;
    controller.UI_TierUp = built.tierUp;
    controller.UI_PanLevelChallenge = &built.levelChallenge->gameObject();
    controller.UI_AddExtraCardButton = built.extraCardButton;
    controller.Obj_PanAddExtraCard = &built.extraCardPanel->gameObject();
    // A root that the controller already has is kept.
    if (!controller.TR_PopupUI_Root) controller.TR_PopupUI_Root = &overBoard;
    controller.UI_PanDailyChallenge = &built.dailyChallenge->gameObject();
    controller.Obj_PanDailyResult = &built.dailyResult->gameObject();
    controller.Ui_GetTrophy = built.getTrophy;
    controller.UI_CrossPromotion = &built.crossPromotion->gameObject();
    controller.Obj_PanOtherGamesPopupUi = &built.otherGamePage->gameObject();
    controller.Obj_PanThemeUi = &built.theme->gameObject();
    controller.Ui_Theme = &built.theme->gameObject();
    return built;
}

void RegisterClassicScreens() {
    // Without this guard a second call would add the builder again, and a scene would then get two
    // sets of screens.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The returned struct can be dropped, because the controller's fields and the listeners keep
    // what play needs.
    AddInGameSceneBuilder([](platform::Scene& scene, InGameMgr& controller) { ClassicScreens::Build(scene, controller); });
}
