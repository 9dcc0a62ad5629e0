#pragma once
// What the battle screens of this folder ask of the match side: the PvP
// match's rematch handshake and its end, a new match of either mode, and the
// game scene's rematch start. The game scene hands the screens one
// implementation over the match manager's modes; a screen without one (or
// with one that has no PvP match) treats the rematch as closed and a restart
// as a match that was not found.

#include <cstdint>
#include <functional>
#include <string>

#include "battle/BattleBackend.h"
#include "battle/PvpInfo.h"

class BattleResultMatch {
public:
    using RematchHandler = std::function<void(const Battle::PvP::Info::RematchInfo&)>;

    virtual ~BattleResultMatch() = default;

    // The running PvP match's info; null without a PvP mode or a match.
    virtual const Battle::PvP::Info* PvpInfo() const = 0;
    // Below the limit of rematches in a row with this opponent.
    virtual bool IsRematchableUser() const = 0;
    // Changes of the room's rematch node, as the mode hears them; one
    // subscriber (a second call replaces the first).
    virtual void SubscribeRematchChange(RematchHandler handler) = 0;
    virtual void UnsubscribeRematchChange() = 0;
    // Asks for a rematch or accepts one; onCode hears the answer's code (-1: refused or failed).
    virtual void RequestRematchReq(std::function<void(int32_t code)> onCode) = 0;
    virtual void AddRematchCount() = 0;
    virtual void ClearRematchCount() = 0;
    virtual void QuitPvp() = 0;
    // A new match of the mode; onResult hears how the matching ended.
    virtual void StartPVP(std::function<void(MatchResultCode)> onResult) = 0;
    virtual void StartSurvival(std::function<void(MatchResultCode)> onResult) = 0;
    // An agreed rematch: the game scene opens the lobby and prepares the room `muid`.
    virtual void RematchPVP(const std::string& muid) = 0;
    // How the next battle is started, for its analytics (4: a restart from the result screen).
    virtual void SetPvpStartType(int32_t type) = 0;
};
