/*
 * Assembles the Survival HUD from code and connects Survival mode to the game scene. Register adds
 * a scene builder, BuildInto, that creates a canvas, calls Build and gives the controller the HUD
 * and two actor holders; it also fills the mode's hooks. Build lays out the column and hands the
 * HUD its pools together with MakeGauge and MakeOutToast as the functions that make new entries.
 * The HUD is left inactive, so a game has to show it.
 */
#include "ui/battle/SurvivalHudBuilder.h"

#include "app/ui/UiFactory.h"
#include "battle/SurvivalMode.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/SafeArea.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/OrientationPlacement.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_SurvivalProgressUI.h"
#include "ui/battle/ItemOutPlayer.h"
#include "ui/battle/SurvivalHPGaugeUI.h"

using platform::Color;
using platform::Image;
using platform::RectTransform;
using platform::TextAnchor;

namespace {

constexpr int kHudCanvasOrder = 11;  // over the classic HUD, under the popups
constexpr float kColumnWidth = 176;
constexpr float kGaugeHeight = 34;
constexpr Color kMyBar{0.98f, 0.77f, 0.18f, 1};
// The own rank badge: dark enough for the rank's light colours to read on it.
constexpr Color kMyBadge{0.55f, 0.36f, 0.02f, 1};
constexpr Color kOtherBar{0.36f, 0.74f, 0.95f, 1};
constexpr Color kBarBack{0.05f, 0.07f, 0.10f, 0.78f};
constexpr Color kOfflineRed{0.93f, 0.27f, 0.27f, 1};

// Makes a bar that fills from left to right. It stands at half until its owner sets a first value.
Image& FilledBar(RectTransform& rect, Color color) {
    Image& bar = uikit::Plain(rect, color);
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    bar.fillOrigin = Image::Left;
    bar.SetFillAmount(0.5f);
    return bar;
}

}  // namespace

namespace SurvivalHudBuilder {

// Builds one row and wires its parts into the component. Both looks are built on the same spot,
// since a row doesn't yet know whose it is; Initialize chooses between them later.
SurvivalHPGaugeUI& MakeGauge(platform::Transform& parent) {
    RectTransform& row = uikit::At(parent, "HPGauge", {0, 1}, {0, 0}, {kColumnWidth, kGaugeHeight});
    auto& gauge = row.gameObject().AddComponent<SurvivalHPGaugeUI>();
    RectTransform& badge = uikit::Rect(row, "Rank", {0, 0}, {0, 1}, {20, 0}, {40, -4});
    RectTransform& myBadge = uikit::Fill(badge, "MyRank");
    uikit::Plain(myBadge, kMyBadge);
    RectTransform& otherBadge = uikit::Fill(badge, "OtherRank");
    uikit::Plain(otherBadge, kBarBack);
    // Comes after both badge plates so that the number lies over whichever is shown.
    RectTransform& rankText = uikit::Fill(badge, "RankText");
    gauge.txtRank = &uikit::Label(rankText, "1", 22, uikit::colors::kCream, TextAnchor::MiddleCenter, true);
    gauge.Obj_MyRank = &myBadge.gameObject();
    gauge.Obj_OtherRank = &otherBadge.gameObject();

    // The badge covers the first 40 units of the row. The track is 176 - 52 = 124 wide and, moved
    // 24 to the right, runs from 50 to 174.
    RectTransform& track = uikit::Rect(row, "Track", {0, 0}, {1, 1}, {24, 0}, {-52, -12});
    uikit::Plain(track, kBarBack);
    gauge.imgMyGauge = &FilledBar(uikit::Fill(track, "MyBar", 2), kMyBar);
    gauge.imgOtherGauge = &FilledBar(uikit::Fill(track, "OtherBar", 2), kOtherBar);
    RectTransform& hp = uikit::Fill(track, "DevHP");
    gauge.DEV_txtHP = &uikit::Label(hp, "", 16, uikit::colors::kCream);
    RectTransform& ai = uikit::At(row, "DevAI", {1, 0.5f}, {-8, 0}, {16, 16});
    uikit::Plain(ai, uikit::colors::kGold);
    gauge.DEV_objAI = &ai.gameObject();
    // Both developer parts start hidden, so a row shows neither before Initialize has checked the
    // mode.
    gauge.DEV_txtHP->gameObject().SetActive(false);
    ai.gameObject().SetActive(false);
    return gauge;
}

ItemOutPlayer& MakeOutToast(platform::Transform& parent) {
    RectTransform& rect = uikit::At(parent, "OutPlayer", {0, 1}, {0, 0}, {kColumnWidth, ItemOutPlayer::HEIGHT});
    auto& item = rect.gameObject().AddComponent<ItemOutPlayer>();
    uikit::Plain(rect, {0.45f, 0.08f, 0.10f, 0.85f});
    // Lets the toast be faded as a whole, plate and name together.
    item.cavGroup = &rect.gameObject().AddComponent<platform::CanvasGroup>();
    item.rectTransform = &rect;
    RectTransform& label = uikit::Fill(rect, "Name", 4);
    item.txtName = &uikit::Label(label, "", 20, uikit::colors::kCream, TextAnchor::MiddleLeft);
    // A name containing markup tags is shown as typed instead of being styled by them.
    item.txtName->supportRichText = false;
    return item;
}

Ctr_SurvivalProgressUI& Build(RectTransform& safeArea) {
    // The centre is at 176 / 2 + 8 = 96, which puts the left edge 8 units in. The height is 240
    // less than the safe area's and the centre 60 lower, leaving 180 free above and 60 below.
    RectTransform& root = uikit::Rect(safeArea, "SurvivalHud", {0, 0}, {0, 1}, {kColumnWidth / 2 + 8, -60},
                                      {kColumnWidth, -240});
    auto& hud = root.gameObject().AddComponent<Ctr_SurvivalProgressUI>();

    RectTransform& mine = uikit::Rect(root, "MyGauge", {0, 1}, {1, 1}, {0, -18}, {0, 30});
    uikit::Plain(mine, kBarBack);
    hud.imgMyGauge = &FilledBar(uikit::Fill(mine, "Fill", 3), kMyBar);
    RectTransform& remain = uikit::Rect(root, "RemainPlayers", {0, 1}, {1, 1}, {0, -52}, {0, 30});
    hud.txtRemainPlayers = &uikit::Label(remain, "", 20, uikit::colors::kCream, TextAnchor::MiddleLeft);

    // Room for five rows: 5 * (34 + 4) = 190 units. The pivot is at the top, so the box hangs down
    // from -74, under the big gauge and the text.
    RectTransform& gauges = uikit::Rect(root, "Gauges", {0, 1}, {1, 1}, {0, -74}, {0, 5 * (kGaugeHeight + 4)},
                                        {0.5f, 1});
    auto& layout = gauges.gameObject().AddComponent<platform::VerticalLayoutGroup>();
    layout.spacing = 4;
    // With both height options off, each row keeps its own height and a few rows aren't stretched
    // over the box.
    layout.childForceExpandHeight = false;
    layout.childControlHeight = false;
    hud.pivotGauge = &gauges;
    RectTransform& gaugePool = uikit::Fill(root, "GaugePool");
    // Entries parked under an inactive parent are neither drawn nor updated.
    gaugePool.gameObject().SetActive(false);
    hud.poolHPGauge = &gaugePool;
    hud.templateHPGauge = &MakeGauge;

    // Under the gauges in landscape; in portrait beside them, as the board
    // below the HUD spans the window's width.
    constexpr float kToastsUnderGauges = -74 - 5 * (kGaugeHeight + 4) - 8;
    RectTransform& toasts = uikit::Rect(root, "OutPlayers", {0, 1}, {1, 1}, {0, kToastsUnderGauges},
                                        {0, 3 * ItemOutPlayer::HEIGHT}, {0.5f, 1});
    auto& toastPlace = toasts.gameObject().AddComponent<OrientationPlacement>();
    // One column width plus 8 is 184, just right of the gauges and level with their top.
    toastPlace.portraitPosition = {kColumnWidth + 8, -74};
    toastPlace.landscapePosition = {0, kToastsUnderGauges};
    auto& toastLayout = toasts.gameObject().AddComponent<platform::VerticalLayoutGroup>();
    toastLayout.spacing = 2;
    toastLayout.childForceExpandHeight = false;
    toastLayout.childControlHeight = false;
    hud.pivotOutPlayer = &toasts;
    RectTransform& toastPool = uikit::Fill(root, "OutPlayerPool");
    toastPool.gameObject().SetActive(false);
    hud.poolItemOutPlayer = &toastPool;
    hud.templateItemOutPlayer = &MakeOutToast;

    RectTransform& offline = uikit::Rect(root, "Offline", {0, 0}, {1, 0}, {0, 24}, {0, 40});
    uikit::Plain(offline, kOfflineRed);
    RectTransform& offlineText = uikit::Fill(offline, "Text");
    uikit::Term(offlineText, "KEY_BATTLE_OFFLINE", 20, uikit::colors::kCream);
    hud.Obj_Offline = &offline.gameObject();
    offline.gameObject().SetActive(false);

    root.gameObject().SetActive(false);
    return hud;
}

}  // namespace SurvivalHudBuilder

namespace SurvivalHudBuilder {

void BuildInto(platform::Scene& scene, InGameMgr& controller) {
    RectTransform& canvas = UiFactory::MakeCanvas("SurvivalHud", kHudCanvasOrder);
    RectTransform& safe = uikit::Fill(canvas, "SafeArea");
    safe.gameObject().AddComponent<platform::SafeArea>();
    controller.uiSurvivalProgress = &Build(safe);
    // Ready actors wait here between games (an inactive holder runs nothing).
    auto& pools = scene.CreateGameObject("SurvivalActorPools");
    auto& people = scene.CreateGameObject("PoolDummyPlayer");
    auto& ais = scene.CreateGameObject("PoolDummyAI");
    people.transform().SetParent(&pools.transform(), false);
    ais.transform().SetParent(&pools.transform(), false);
    pools.SetActive(false);
    controller.poolDummyPlayer = &people.transform();
    controller.poolDummyAI = &ais.transform();
}

void Register() {
    AddInGameSceneBuilder([](platform::Scene& scene, InGameMgr& controller) { BuildInto(scene, controller); });
    // Each hook asks for the controller when it runs instead of capturing one, so the hooks stay
    // usable across scene changes and do nothing when no game is present.
    SurvivalMode::GameHooks& hooks = SurvivalMode::Hooks();
    hooks.PlaySurvival = [](SurvivalMode& mode) {
        if (InGameMgr* game = InGameMgr::Instance()) {
            // PlaySurvival takes no argument, so the mode has to be in place before the call.
            game->survivalMode = &mode;
            game->PlaySurvival();
        }
    };
    // The matching overlay of the scene, while the match looks for a room.
    hooks.ShowSurvivalLoading = [](std::function<void()> onCancel) {
        InGameMgr* game = InGameMgr::Instance();
        // Without a loading overlay the cancel handler is dropped and isn't called.
        if (game && game->UI_BattleLoading) game->UI_BattleLoading->ShowSurvivalLoading(std::move(onCancel));
    };
    hooks.HideLoading = [] {
        InGameMgr* game = InGameMgr::Instance();
        if (game && game->UI_BattleLoading) game->UI_BattleLoading->Hide();
    };
    hooks.OnGetFinalRankSuccess = [](SurvivalMode&) {
        if (InGameMgr* game = InGameMgr::Instance()) game->OnGetFinalRankSuccess();
    };
}

}  // namespace SurvivalHudBuilder
