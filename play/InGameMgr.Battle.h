#pragma once
// What the in-game PvP flow of InGameMgr talks to beyond the board: the match
// that owns the room (IPvpMatch, installed with InGameMgr::SetPvpMatch).
// PvpGameLink joins the controller to the match layer's PvpMode in both
// directions.

#include <functional>
#include <memory>
#include <string>

#include "battle/PvpGameHooks.h"
#include "battle/PvpInfo.h"
#include "engine/CardActionInfo.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

// The PvP match as the game sees it.
class IPvpMatch {
public:
    virtual ~IPvpMatch() = default;
    // The current match; none when no match is set up.
    virtual std::shared_ptr<Battle::PvP::Info> PvpInfo() = 0;
    virtual void OnGameClearByPlayer() = 0;
    virtual void OnGameOverByTimeout() = 0;
    // Lost by going offline or by a long pause: the match leaves its room.
    virtual void OnAppPauseTimeout() = 0;
    // The game could not start: the match leaves its room.
    virtual void QuitPvp() = 0;
    // One own action with the card's own id (the match sends it relative to the deal).
    virtual void PvpSyncToServer(const AiCardActionInfo& action) = 0;
    // An agreed rematch: the new room's set-up; onDone when its game starts.
    virtual void PrepareRematch(const std::string& muid, std::function<void()> onDone) = 0;
};

class InGameMgr;
class PvpMode;

// On the controller's object: registered as the game of the PvP match while
// it lives, and the controller's IPvpMatch over the PvpMode that started the game.
class PvpGameLink : public platform::ComponentOf<PvpGameLink>, public PvpGame, public IPvpMatch {
public:
    InGameMgr* game = nullptr;

    // PvpGame
    void PlayPVP(PvpMode& mode) override;
    void OnRecvGameOver() override;
    void OnOpponentLeft() override;
    void PvpFinish() override;
    int32_t PvpWinState() const override;
    void SetPvpStartType(int32_t type) override;
    int32_t OpponentRemainPlayCardCount() const override;

    // IPvpMatch
    std::shared_ptr<Battle::PvP::Info> PvpInfo() override;
    void OnGameClearByPlayer() override;
    void OnGameOverByTimeout() override;
    void OnAppPauseTimeout() override;
    void QuitPvp() override;
    void PvpSyncToServer(const AiCardActionInfo& action) override;
    void PrepareRematch(const std::string& muid, std::function<void()> onDone) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The match that started the game, else the scene's match manager's.
    PvpMode* Mode() const;
    PvpMode* mode = nullptr;
};
