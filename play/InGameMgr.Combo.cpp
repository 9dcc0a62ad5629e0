// Combos and score: the combo target in progress, its completion bonus and
// the two scores (the game score in the snapshot and the displayed NowScore,
// which counts a bonus up).

#include <algorithm>
#include <cmath>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Shortcuts.h"
#include "play/ComboSlot.h"
#include "play/InGameMgr.h"

namespace {

using AppDefine::CardType;
using AppDefine::ComboTargetData;

// Null while there is no game data, so each caller tests the pointer before using it.
AppDefine::GamePlayingData* Playing() { return AppDataMgr::Instance().Data_Playing.get(); }

bool IsRed(CardType type) { return type == CardType::Diamond || type == CardType::Heart; }
bool IsBlack(CardType type) { return type == CardType::Spade || type == CardType::Clover; }

// Both colours among the counted cards; wild cards have no colour.
bool IsMixed(const ComboTargetData& target) {
    // Heart, wild, Spade gives red and black, so mixed. Heart, wild gives red alone, and so does
    // not count as mixed; neither does a combo of wild cards only.
    bool red = false, black = false;
    for (const auto& card : target.listCombo) {
        red = red || IsRed(card.type);
        black = black || IsBlack(card.type);
    }
    return red && black;
}

// Returns a pointer into the configuration's own list, or null when no entry has this count. With
// duplicate counts the first entry wins.
const AppDataMgr::ConfigData::ComboInfo* ComboEntry(int targetCount) {
    for (const auto& info : AppDataMgr::Instance().NowConfigData.listComboInfo)
        if (info.count == targetCount) return &info;
    return nullptr;
}

}  // namespace

// ---- scores ----

void InGameMgr::AddScore(int score) {
    AppDefine::GamePlayingData* game = Playing();
    if (score == 0 || !game) return;
    // The game score never drops below 0: at 30 points, adding -50 leaves 0.
    game->score = std::max(0, game->score + score);
    if (NowGameMode == AppDefine::GameMode::Battle_PVP) RefreshPvpUndoBtn();  // its price is paid from the score
}

// Changes only the displayed number. The count-up calls this on every frame, and the early return
// spares the HUD a refresh on frames whose step is 0.
void InGameMgr::AddUiScore(int score) {
    if (score == 0) return;
    NowScore.SetNumber(std::max(0, NowScore.Number() + score));
    if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
}

// Overwrites the displayed score with the game score, so whatever part of a bonus is still
// uncounted appears at once.
void InGameMgr::SyncUIScore() {
    if (const AppDefine::GamePlayingData* game = Playing()) NowScore.SetNumber(game->score);
    if (Ui_MainMenu) Ui_MainMenu->RefreshPlayInfoUi();
}

// ---- targets ----

void InGameMgr::InitCombo() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game) return;
    // The history runs from newest to oldest, with the target in progress at index 0. It must be
    // emptied first so that undo cannot step back into an earlier game.
    game->comboHistory.clear();
    SetNewComboTarget(-1);
}

// Puts the stored target back on the indicator without drawing a new one, so cards already counted
// stay counted.
void InGameMgr::LoadCombo() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || NowGameMode == AppDefine::GameMode::Tutorial) return;
    if (game->comboHistory.empty()) {
        Debug::LogError("[Combo] LoadCombo: the combo history is empty");
        return;
    }
    if (!comboIndicator) return;
    comboIndicator->SetActive(true);
    comboIndicator->SetComboTarget(game->comboHistory[0]);
    comboIndicator->RefreshUI();
}

// Weighted draw: each entry owns a stretch of the range as wide as its rate. With rates 50, 30, 20
// and r = 65, the first entry fails (65 >= 50) and leaves 15, and 15 < 30 picks the second.
std::optional<ComboTargetData> InGameMgr::GetRandomComboTarget() {
    const auto& config = AppDataMgr::Instance().NowConfigData;
    // Without a positive total r is 0, which still picks the first entry with a positive rate. If
    // no entry has one, the loop runs through and the result is empty.
    int r = config.TotalComboRate > 0 ? platform::Random::Range(0, config.TotalComboRate) : 0;
    Debug::LogErrorFormat("[Combo] 새로운 콤보 목표 찾기 - Total:{0}  Random:{1}", config.TotalComboRate, r);
    for (const auto& info : config.listComboInfo) {
        if (r < info.rate) return ComboTargetData(info.count);
        r -= info.rate;
    }
    Debug::LogErrorFormat("[Combo] no combo target for Random:{0} in {1} entries", r, config.listComboInfo.size());
    return std::nullopt;
}

// A targetCount of -1 asks for a random draw; any other value is taken as the count itself. When
// the draw yields nothing, the history and the indicator stay as they were.
void InGameMgr::SetNewComboTarget(int targetCount) {
    AppDefine::GamePlayingData* game = Playing();
    if (!game) return;
    const std::optional<ComboTargetData> target =
        targetCount == -1 ? GetRandomComboTarget() : std::optional<ComboTargetData>(ComboTargetData(targetCount));
    if (!target) {
        Debug::LogError("[Combo] no new combo target: this game has no combos");
        return;
    }
    if (comboIndicator) comboIndicator->SetActive(true);
    game->AddNewComboTarget(*target);
    if (comboIndicator) {
        comboIndicator->SetComboTarget(game->comboHistory[0]);
        comboIndicator->RefreshUI();
    }
}

void InGameMgr::AddCardToCombo(CardType cardType, int number) {
    AppDefine::GamePlayingData* game = Playing();
    // An empty history means the game has no combos, which is a normal state here, so nothing is
    // logged.
    if (!game || NowGameMode == AppDefine::GameMode::Tutorial || game->comboHistory.empty()) return;
    game->comboHistory[0].listCombo.emplace_back(cardType, number);
    // Refresh before the check: completing the combo puts the next target on the indicator, and
    // the last card has to show on the old one first.
    if (comboIndicator) comboIndicator->RefreshUI();
    CheckComboComplete();
}

void InGameMgr::CheckComboComplete() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || game->comboHistory.empty()) return;
    const ComboTargetData& target = game->comboHistory[0];
    // An exact match, so cards short of the count change nothing. With a target of 3, the third
    // card starts the completion.
    if (static_cast<int>(target.listCombo.size()) != target.targetCount) return;
    RestartTask(handleComboComplete, DoCompleteCombo([this] { handleComboComplete.Reset(); }));
}

// Ends the run without paying. The abandoned target keeps its cards one place further back, and
// UndoComboByStock brings it back by erasing the newer one.
void InGameMgr::CancelCombo() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || NowGameMode == AppDefine::GameMode::Tutorial || game->comboHistory.empty()) return;
    // Either way one new target stands at index 0, so undoing the draw can remove it.
    const ComboTargetData& current = game->comboHistory[0];
    if (!current.listCombo.empty()) SetNewComboTarget(-1);
    else SetNewComboTarget(current.targetCount);
}

void InGameMgr::UndoComboByStock() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || NowGameMode == AppDefine::GameMode::Tutorial) return;
    auto& history = game->comboHistory;
    if (history.empty()) {
        Debug::LogError("[Combo] UndoComboByStock: the combo history is empty");
        return;
    }
    // Cards counted since the draw must already have been taken back one by one through
    // UndoComboByPlay; erasing a target that still holds cards would lose them.
    if (!history[0].listCombo.empty()) {
        Debug::LogError("[Combo] 카드가 스톡으로 돌아갔는데 콤보 카드 존재함.. 뭔가 에러!!");
        return;
    }
    history.erase(history.begin());
    if (comboIndicator && !history.empty()) {
        comboIndicator->SetComboTarget(history[0]);
        comboIndicator->RefreshUI();
    }
}

// Takes back the last counted card. If a target of 3 was completed for 100 points, the history
// holds an empty new target and the full old one: the new one is erased, 100 is subtracted, and
// the old one goes back to 2 of 3 cards.
void InGameMgr::UndoComboByPlay() {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || NowGameMode == AppDefine::GameMode::Tutorial) return;
    auto& history = game->comboHistory;
    if (history.empty()) {
        Debug::LogError("[Combo] UndoComboByPlay: the combo history is empty");
        return;
    }
    // Stop the completion and its count-up before touching the score; otherwise later frames would
    // go on adding a bonus that has just been withdrawn.
    if (handleComboComplete.IsRunning()) {
        StopTask(handleComboComplete);
        handleComboComplete.Reset();
        StopComboCountUp();
    }
    if (history[0].listCombo.empty()) {
        // The undone card completed the previous target: that one is in progress again.
        history.erase(history.begin());
        if (history.empty()) {
            Debug::LogError("[Combo] UndoComboByPlay: no earlier target to return to");
            return;
        }
        if (comboIndicator) comboIndicator->SetComboTarget(history[0]);
        ComboTargetData& previous = history[0];
        // Only a full target was ever paid. A partly filled one behind an empty target was
        // cancelled by a stock draw, which is UndoComboByStock's case, so neither score nor cards
        // are changed here.
        if (static_cast<int>(previous.listCombo.size()) != previous.targetCount) {
            Debug::LogErrorFormat("[Combo] UndoComboByPlay: target {0} holds {1} cards", previous.targetCount,
                                  previous.listCombo.size());
            return;
        }
        if (previous.earnedScore == 0) Debug::LogError("[Combo] UndoComboByPlay: the completed target paid 0");
        AddScore(-previous.earnedScore);
        SyncUIScore();
    }
    ComboTargetData& current = history[0];
    // Both paths end here: the card comes off the running target or off the one just reopened.
    if (!current.listCombo.empty()) current.listCombo.pop_back();
    if (comboIndicator) comboIndicator->RefreshUI();
}

// ---- completion ----

void InGameMgr::StopComboCountUp() {
    if (!handleComboScore.IsRunning()) return;
    StopTask(handleComboScore);
    handleComboScore.Reset();
    // The count-up may have been cut off halfway, with 40 of 100 points shown; syncing supplies
    // the other 60.
    SyncUIScore();
}

// Pays the bonus and opens the next target straight away, then stays alive only for the count-up.
// Cards played meanwhile already count towards the new target.
platform::Task InGameMgr::DoCompleteCombo(Callback OnFinished) {
    AppDefine::GamePlayingData* game = Playing();
    if (!game || game->comboHistory.empty()) co_return;
    // A count-up still running from an earlier combo ends here with its whole
    // bonus shown, before this bonus is added to the game score.
    StopComboCountUp();

    ComboTargetData& target = game->comboHistory[0];
    const bool mixed = IsMixed(target);
    const AppDataMgr::ConfigData::ComboInfo* entry = ComboEntry(target.targetCount);
    if (!entry)
        Debug::LogErrorFormat("[Combo] no configuration entry for a combo of {0}; no bonus", target.targetCount);
    // The configuration holds two prices per count, one for mixed colours and one for a single
    // colour. A missing entry pays 0, yet the combo still completes and the next target is drawn.
    const int bonus = entry ? (mixed ? entry->mixScore : entry->oneScore) : 0;
    AudioMgr::Instance().PlaySFX_Key(mixed ? "KEY_COMBO_FINISH_MIX" : "KEY_COMBO_FINISH_SINGLE");
    Debug::LogErrorFormat("[Combo] combo of {0} complete, mixed:{1} bonus:{2}", target.targetCount, mixed, bonus);

    // Kept with the target so that undo can subtract exactly what was paid.
    target.earnedScore = bonus;
    AddScore(bonus);
    // Runs before the new target is set, because the effects start from the slots the indicator
    // shows now.
    ShowComboSuccessFX();
    RestartTask(handleComboScore, DoShowEarnComboScore(bonus));
    SetNewComboTarget(-1);  // `target` may move from here on

    // Keeps handleComboComplete running as long as the count-up; UndoComboByPlay tests that handle
    // to know whether there is something to stop.
    co_await platform::WaitWhile([this] { return handleComboScore.IsRunning(); });
    handleComboScore.Reset();
    if (OnFinished) OnFinished();
}

platform::Task InGameMgr::DoShowEarnComboScore(int earnedScore) {
    int added = 0;
    float elapsed = 0;
    while (elapsed < kComboCountUpSeconds) {
        // Each step is the total due by now minus what was already added, so rounding losses don't
        // pile up. For 100 points, a quarter of the time gives 25, and half gives 50 - 25 = 25
        // more.
        const int step = static_cast<int>(elapsed / kComboCountUpSeconds * static_cast<float>(earnedScore)) - added;
        AddUiScore(step);
        added += step;
        co_await platform::NextFrame();
        elapsed += platform::Time::deltaTime();
    }
    // The loop ends before the full share is reached, so the remainder is added here and the steps
    // sum to exactly earnedScore.
    if (earnedScore - added > 0) AddUiScore(earnedScore - added);
}

// ---- effects ----

void InGameMgr::ShowComboSuccessFX() {
    if (!comboIndicator || !Ui_MainMenu) return;
    platform::Transform* scorePivot = Ui_MainMenu->ScorePivot();
    if (!scorePivot) return;
    platform::Transform& hud = Ui_MainMenu->ScreenObject().transform();
    const platform::Vector3 target = scorePivot->position();
    for (ComboSlot* slot : comboIndicator->ComboSlots()) {
        if (!slot || !slot->gameObject().activeInHierarchy()) continue;
        platform::GameObject* fx = SpawnComboFX();
        if (!fx) continue;
        const platform::Vector3 cell = slot->transform().position();
        // SpawnComboFX leaves the effect in the pool as its first child. Moving it out here is
        // what makes the next slot get a different one.
        fx->transform().SetParent(&hud);
        fx->transform().SetPosition(cell);
        // The flight bends at half height, shifted sideways by up to 5 units so that the effects
        // spread out: from y 2 to y 10 the waypoint lies at y 6.
        const platform::Vector3 middle{cell.x + platform::Random::Range(-5.0f, 5.0f), (cell.y + target.y) / 2, 0};
        fx->SetActive(true);
        // The effect can be destroyed before the flight ends, so the callback checks the alive
        // token before it uses the raw pointer.
        platform::tween::Path(fx->transform(), {middle, target}, ComboFXDuration)
            .OnComplete([this, fx, alive = fx->AliveToken()] {
                if (!alive.expired()) DelayedDespawn(fx);
            });
    }
}

platform::GameObject* InGameMgr::SpawnComboFX() {
    if (!pivotComboFXPool) return nullptr;
    if (pivotComboFXPool->childCount() == 0) {
        if (!comboFXTemplate) return nullptr;
        comboFXTemplate(*pivotComboFXPool);
        // The factory is expected to put its object under the pool; this second check covers one
        // that made nothing.
        if (pivotComboFXPool->childCount() == 0) return nullptr;
    }
    return &pivotComboFXPool->GetChild(0).gameObject();
}

void InGameMgr::DelayedDespawn(platform::GameObject* fx) {
    if (!fx) return;
    // Leaves the effect visible for one more second after arrival, then switches it off and
    // returns it to the pool for reuse.
    StartTask(SimpleTimer(1.0f, [this, fx, alive = fx->AliveToken()] {
        if (alive.expired()) return;
        fx->SetActive(false);
        if (pivotComboFXPool) fx->transform().SetParent(pivotComboFXPool);
    }));
}

// Plays the effects alone; neither score nor history changes.
void InGameMgr::ComboTest() { ShowComboSuccessFX(); }
