// The controller and the PvP match joined: the match starts, ends and asks
// about the game through PvpGame; the game reports to the match through
// IPvpMatch. Both directions go through this one component.

#include "battle/BattleBackend.h"
#include "battle/MatchManager.h"
#include "battle/PvpMode.h"
#include "play/InGameMgr.Battle.h"
#include "play/InGameMgr.h"

void PvpGameLink::Awake() {
    PvpHooks::SetGame(this);
    InGameMgr::SetPvpMatch(this);
}

void PvpGameLink::OnDestroy() {
    if (PvpHooks::Game() == this) PvpHooks::SetGame(nullptr);
    if (InGameMgr::PvpMatch() == this) InGameMgr::SetPvpMatch(nullptr);
}

PvpMode* PvpGameLink::Mode() const {
    if (mode) return mode;
    MatchManager* manager = MatchManager::InstanceOrNull();
    return manager ? dynamic_cast<PvpMode*>(manager->pvpMode) : nullptr;
}

// ---- the match asks the game ----

void PvpGameLink::PlayPVP(PvpMode& match) {
    mode = &match;
    if (game) game->PlayPVP();
}

void PvpGameLink::OnRecvGameOver() {
    if (game) game->OnRecvGameOver();
}

void PvpGameLink::OnOpponentLeft() {
    if (game) game->OnPvpOpponentLeft();
}

void PvpGameLink::PvpFinish() {
    if (game) game->PvpFinish();
}

int32_t PvpGameLink::PvpWinState() const { return game ? game->pvpWinState : 0; }

void PvpGameLink::SetPvpStartType(int32_t type) {
    if (game) game->evt_pvp_start_type = type;
}

int32_t PvpGameLink::OpponentRemainPlayCardCount() const {
    if (!game || !game->pvpGameBoard) return -1;
    // The opponent is judged by every action of its stream that arrived, replayed here.
    return game->CatchUpOpponentReplay();
}

// ---- the game tells the match ----

std::shared_ptr<Battle::PvP::Info> PvpGameLink::PvpInfo() {
    PvpMode* match = Mode();
    return match ? match->info : nullptr;
}

void PvpGameLink::OnGameClearByPlayer() {
    if (PvpMode* match = Mode()) match->OnGameClearByPlayer();
}

void PvpGameLink::OnGameOverByTimeout() {
    if (PvpMode* match = Mode()) match->OnGameOverByTimeout();
}

void PvpGameLink::OnAppPauseTimeout() {
    if (PvpMode* match = Mode()) match->OnAppPauseTimeout();
}

void PvpGameLink::QuitPvp() {
    if (PvpMode* match = Mode()) match->QuitPvp();
}

void PvpGameLink::PvpSyncToServer(const AiCardActionInfo& action) {
    if (PvpMode* match = Mode()) match->PvpSyncToServer(action);
}

void PvpGameLink::PrepareRematch(const std::string& muid, std::function<void()> onDone) {
    PvpMode* match = Mode();
    if (!match) return;
    match->PrepareRematch(muid, [onDone = std::move(onDone)](MatchResultCode) {
        if (onDone) onDone();
    });
}
