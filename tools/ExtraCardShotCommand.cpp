// lumo-tool extracards OUT_DIR: the hints and extra cards rendered offscreen
// in both orientations (hint_flight_, extracard_button_, extracard_offer_ and
// extracard_arrival_ with _portrait and _landscape), on a fresh data folder so
// no player's data is touched. A winning deal is played as a person plays it:
// the HUD's hint button (the ghost caught mid-flight), the stock drawn dry (the
// button that comes), a tap on a card that does not fit (the offer panel), and
// the panel's free offer (the five cards caught arriving).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/input/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/HeadlessWindow.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/Ctr_GameMainUi.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;
using platform::Vector2;
// Frames between two draws: the drawn card lands and the stock settles.
constexpr int kDrawFrames = 24;
// Frames into the ghost's half-second flight and into the batch's arrival
// (after the button's hide) at which the frame is kept.
constexpr int kHintFrames = 14;
constexpr int kArrivalFrames = 24;

bool Complain(const char* suffix, const char* what) {
    std::fprintf(stderr, "lumo-tool extracards (%s): %s\n", suffix, what);
    return false;
}

Vector2 OnScreen(const CardCtr& card) {
    const platform::Vector3 s = platform::Camera::main()->WorldToScreenPoint(card.transform().position());
    return {s.x, s.y};
}

Vector2 CentreOf(const platform::GameObject& widget) {
    platform::Vector3 corners[4];
    widget.GetComponent<platform::RectTransform>()->GetWorldCorners(corners);
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

const platform::GameObject* Shown(const std::vector<platform::GameObject*>& list) {
    for (const platform::GameObject* object : list)
        if (object && object->activeInHierarchy()) return object;
    return nullptr;
}

bool Resting(const InGameMgr& game) {
    for (const auto* pile : {&game.listPlayCards, &game.listStockCards, &game.listWasteCards})
        for (const CardCtr* card : *pile)
            if (card->IsTweening()) return false;
    return true;
}

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return Complain(suffix, "cannot make an offscreen renderer");
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played, Keys::MODE_WINNING_OPENED, Keys::PREREGISTRATION});

    if (!LoadGameData(window)) return Complain(suffix, "the data never loaded");

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return Complain(suffix, "the game scene never settled");
    auto game = [] { return InGameMgr::Instance(); };
    InGameMgr& mgr = *game();
    const auto path = [&](const char* name) { return ShotFile(outDir, name, suffix); };

    mgr.useLevelSelect = true;
    mgr.stageWinningDeal = 1;
    mgr.seedLevelSelect = 1;
    mgr.NewWinningDeal(1);
    if (!RunUntil(window, [&] { return mgr.NowGameState() == InGameMgr::GameState::PLAYING; }))
        return Complain(suffix, "the deal never reached play");
    window.RunFrames(60);

    // The HUD's hint button: the ghost of the first playable card on its way.
    const platform::GameObject* hint = Shown(screens.hud->List_ObjBtnHint);
    if (!hint) return Complain(suffix, "the HUD shows no hint button");
    window.Tap(CentreOf(*hint));
    window.RunFrames(kHintFrames);
    if (!mgr.cardHint) return Complain(suffix, "no ghost after the hint button");
    bool ok = window.SavePng(path("hint_flight"));
    if (!RunUntil(window, [&] { return !mgr.isHintShowing; })) return Complain(suffix, "the hint never ended");

    // The stock drawn dry: the button comes a second after the last card lands.
    while (!mgr.listStockCards.empty()) {
        window.Tap(OnScreen(*mgr.listStockCards.front()));
        window.RunFrames(kDrawFrames);
    }
    Ctr_AddExtraCardBtn& button = *screens.extraCardButton;
    if (!RunUntil(window, [&] { return button.IsShow() && !button.seqMovement && Resting(mgr); }))
        return Complain(suffix, "the extra-card button never came");
    window.RunFrames(5);
    ok = window.SavePng(path("extracard_button")) && ok;

    // A card that does not fit the waste: the offer panel.
    platform::GameObject& panel = screens.extraCardPanel->gameObject();
    for (int taps = 0; !panel.activeInHierarchy() && taps < 40; ++taps) {
        const CardCtr* target = nullptr;
        for (const CardCtr* card : mgr.listPlayCards)
            if (card->data->isFront && !mgr.IsBlockedByOtherCards(card) && !mgr.IsMatchWithWaste(card)) target = card;
        // Everything uncovered fits: play one and look again.
        if (!target)
            for (const CardCtr* card : mgr.listPlayCards)
                if (mgr.IsMatchWithWaste(card)) target = card;
        if (!target) return Complain(suffix, "no uncovered card to tap");
        window.Tap(OnScreen(*target));
        window.RunFrames(kDrawFrames);
    }
    if (!panel.activeInHierarchy()) return Complain(suffix, "the offer panel never opened");
    window.RunFrames(20);
    ok = window.SavePng(path("extracard_offer")) && ok;

    // The free offer taken: the five cards on their way into the stock.
    window.Tap(CentreOf(*screens.extraCardPanel->Obj_BtnNoAD));
    window.RunFrames(static_cast<int>(button.durationHide * 60) + kArrivalFrames);
    if (mgr.listStockCards.size() != 5) return Complain(suffix, "the offer brought no five cards");
    ok = window.SavePng(path("extracard_arrival")) && ok;
    return ok;
}

}  // namespace

int RunExtraCardShot(Args args) {
    return ShootBothOrientations(args, "extracards", Shoot,
                                 "hint_flight, extracard_button, extracard_offer and extracard_arrival in portrait and landscape");
}

}  // namespace lumo_tool
