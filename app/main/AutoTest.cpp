#include "app/main/AutoTest.h"

#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/main/GameScenes.h"
#include "app/records/Json.h"
#include "app/title/Ctr_TermUi.h"
#include "engine/logic/DealBoard.h"
#include "engine/logic/ExactSolver.h"
#include "platform/input/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Window.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"

namespace Lumo {

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using GameState = InGameMgr::GameState;

// The centre of a widget in screen pixels (from the bottom-left): under an
// overlay canvas a rectangle's world corners are screen points.
platform::Vector2 ScreenCentre(const platform::GameObject& widget) {
    auto* rect = widget.GetComponent<platform::RectTransform>();
    if (!rect) return {0, 0};
    platform::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// The agree-to-all button of whichever layout the panel shows.
const platform::GameObject* AgreeToAll(const Ctr_TermUi& terms) {
    for (const platform::GameObject* button : {terms.Obj_BtnAllAgreeUnCheck, terms.Obj_BtnAllAgreeUnCheck_KOR})
        if (button && button->activeInHierarchy()) return button;
    return nullptr;
}

Ctr_GameResultUi* ResultScreen(InGameMgr& game) { return dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult); }

int PlayingLevel() {
    const auto& playing = AppDataMgr::Instance().Data_Playing;
    return playing ? playing->NowLevel : 0;
}

}  // namespace

AutoTest::AutoTest(platform::Engine& engine, TapFn tap, QuitFn quit, Goal goal, int maxFrames)
    : engine_(engine), tap_(std::move(tap)), quit_(std::move(quit)), goal_(goal), maxFrames_(maxFrames) {}

AutoTest::AutoTest(platform::Window& window, Goal goal)
    : AutoTest(
          window.engine(), [&window](platform::Vector2 screen) { window.InjectTap(screen); },
          [] { platform::Window::RequestQuit(); }, goal) {}

void AutoTest::Install() {
    if (goal_ == Goal::PlayDeal) {
        platform::Preferences::SetInt(Key::Tutorial_Played, 1);
        platform::Preferences::SetInt(Key::MODE_WINNING_OPENED, 1);
        platform::Preferences::SetInt(Key::PREREGISTRATION, 1);
        platform::Preferences::Save();
    }
    engine_.AddFrameHook(platform::FrameStage::LateUpdate, [this] { OnFrame(); });
}

void AutoTest::OnFrame() {
    if (done_) return;
    ++frame_;
    const std::string& scene = engine_.scenes().ActiveScene().name();
    if (scene == GameScenes::kGameScene) {
        OnGameFrame();
    } else if (scene == GameScenes::kTitleScene) {
        OnTitleFrame();
    }
    if (!done_ && frame_ >= maxFrames_)
        Finish(1, "gave up on \"" + scene + "\" (step " + std::to_string(static_cast<int>(step_)) + ")");
}

void AutoTest::OnTitleFrame() {
    const Ctr_TermUi* terms = platform::FindObjectOfType<Ctr_TermUi>();
    if (!terms) {
        waitFrames_ = 0;
        return;
    }
    consentShown_ = true;
    if (tapped_ || ++waitFrames_ < kLookFrames) return;
    const platform::GameObject* button = AgreeToAll(*terms);
    if (!button) return Finish(1, "the consent panel shows no agree-to-all button");
    tapped_ = true;
    TapWidget(*button);
}

void AutoTest::OnGameFrame() {
    if (step_ == Step::Title) {
        if (consentShown_ && (platform::Preferences::GetInt(Key::AgreeTerm) != 1 ||
                              platform::Preferences::GetInt(Key::AgreePrivacy) != 1))
            return Finish(1, "the game scene loaded without both consents stored");
        if (goal_ == Goal::ReachGame)
            return Finish(0, consentShown_ ? "agreed on the consent panel and reached the game scene"
                                           : "consent was already given; reached the game scene");
        step_ = Step::Arrive;
        waitFrames_ = 0;
    }
    if (!InGameMgr::Instance()) return;
    switch (step_) {
    case Step::Arrive: return OnArrive();
    case Step::Menu: return OnMenu();
    case Step::Play: return OnPlay();
    case Step::Result: return OnResult();
    case Step::NextDeal: return OnNextDeal();
    case Step::Title: return;
    }
}

// Waits for the scene load to settle: a game in progress passes as resumed,
// an empty table shows the game menu.
void AutoTest::OnArrive() {
    InGameMgr& game = *InGameMgr::Instance();
    if (!game.SceneLoadSettled()) return;
    if (game.NowGameState() == GameState::PLAYING) {
        resumed_ = true;
        return Finish(0, "resumed the game in progress (level " + std::to_string(PlayingLevel()) + ")");
    }
    step_ = Step::Menu;
    waitFrames_ = 0;
}

void AutoTest::OnMenu() {
    InGameMgr& game = *InGameMgr::Instance();
    const platform::GameObject* menu = game.Obj_PanGamesPopupUi;
    if (!menu || !menu->activeInHierarchy()) {
        waitFrames_ = 0;
        return;
    }
    if (++waitFrames_ < kLookFrames) return;
    auto* popup = menu->GetComponent<Ctr_GamePopupUi>();
    const platform::GameObject* winning = popup ? popup->Obj_PanWinnginEnable : nullptr;
    if (!winning || !winning->activeInHierarchy()) return Finish(1, "the game menu offers no winning deal");
    TapWidget(*winning);
    step_ = Step::Play;
    waitFrames_ = 0;
    path_.clear();
}

// The exact solver's clearing path through the deal just dealt.
bool AutoTest::PlanPath() {
    InGameMgr& game = *InGameMgr::Instance();
    std::string error;
    const auto board =
        Logic::DealBoard::FromDocument(nlohmann::json::parse(records::ToJsonText(game.stageRawData)), &error);
    if (!board) return false;
    Logic::ExactSolver solver;
    const auto result = solver.Solve(*board);
    if (result.verdict != Logic::ExactSolver::Verdict::CLEARABLE) return false;
    for (const auto& move : result.path) path_.push_back({move.draw, move.cardId});
    nextMove_ = 0;
    clearedLevel_ = PlayingLevel();
    return true;
}

void AutoTest::OnPlay() {
    InGameMgr& game = *InGameMgr::Instance();
    if (path_.empty()) {
        if (game.NowGameState() != GameState::PLAYING) return;
        if (++waitFrames_ < kLookFrames) return;  // the deal flies in
        if (!PlanPath()) return Finish(1, "the winning deal has no clearing path");
        waitFrames_ = 0;
    }
    if (nextMove_ == path_.size()) {
        step_ = Step::Result;
        waitFrames_ = 0;
        return;
    }
    if (++waitFrames_ < kTapFrames) return;
    waitFrames_ = 0;
    const Move& move = path_[nextMove_++];
    const CardCtr* target = nullptr;
    if (move.draw) {
        if (!game.listStockCards.empty()) target = game.listStockCards.front();
    } else {
        for (const CardCtr* card : game.listPlayCards)
            if (card->data && card->data->id == move.cardId) target = card;
    }
    if (!target) return Finish(1, "move " + std::to_string(nextMove_) + " of the path has no card on the board");
    const platform::Vector3 screen = platform::Camera::main()->WorldToScreenPoint(target->transform().position());
    tap_({screen.x, screen.y});
}

void AutoTest::OnResult() {
    Ctr_GameResultUi* result = ResultScreen(*InGameMgr::Instance());
    if (!result || !result->gameObject().activeInHierarchy() || result->postPhase != Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE) {
        waitFrames_ = 0;
        return;
    }
    if (++waitFrames_ < kLookFrames) return;
    if (!result->Obj_WinningBtns || result->Obj_WinningBtns->transform().childCount() == 0)
        return Finish(1, "the result screen shows no next-deal button");
    TapWidget(result->Obj_WinningBtns->transform().GetChild(0).gameObject());
    step_ = Step::NextDeal;
    waitFrames_ = 0;
}

void AutoTest::OnNextDeal() {
    InGameMgr& game = *InGameMgr::Instance();
    if (game.NowGameState() != GameState::PLAYING) return;
    if (PlayingLevel() != clearedLevel_ + 1)
        return Finish(1, "the next deal is level " + std::to_string(PlayingLevel()) + ", not " +
                             std::to_string(clearedLevel_ + 1));
    Finish(0, "cleared winning deal " + std::to_string(clearedLevel_) + " and started deal " +
                  std::to_string(clearedLevel_ + 1));
}

void AutoTest::TapWidget(const platform::GameObject& widget) { tap_(ScreenCentre(widget)); }

void AutoTest::Finish(int code, std::string message) {
    done_ = true;
    exitCode_ = code;
    message_ = std::move(message);
    std::fprintf(code == 0 ? stdout : stderr, "lumo --autotest: %s after %d frames: %s\n",
                 code == 0 ? "passed" : "FAILED", frame_, message_.c_str());
    if (quit_) quit_();
}

}  // namespace Lumo
