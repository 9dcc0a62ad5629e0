#pragma once
// The leaderboard service of lumo-server under "/oxmire-app-leaderboard/":
// lists of ranks, one user's entry, the rows around a user, uploads and
// deletes, each signed with the shared client secret (RequestGuard). Answers
// are {"resultCode":0,"value":...}; a refusal carries its HTTP status as its
// resultCode and a "message". Uploads and deletes also need the sign-in
// token of the user they name (the battle boards: its id or its install's);
// a classic score at most what a clear of its mode can pay and a time no less
// than a clear can be booked with (ClassicBound), a battle board upload at
// most what the battles this server started for that token's ids can earn
// (BattleBound).
// The handlers run on the HTTP workers; the store is safe for that.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/leaderboard/BattleBound.h"
#include "backend/leaderboard/BoardStore.h"
#include "backend/leaderboard/ClassicBound.h"
#include "backend/leaderboard/LeaderboardSettings.h"
#include "backend/leaderboard/RequestGuard.h"
#include "backend/server/Module.h"

namespace backend {

class LeaderboardModule final : public Module {
public:
    LeaderboardModule(std::unique_ptr<leaderboard::BoardStore> store, leaderboard::LeaderboardSettings settings);
    const char* Name() const override { return "leaderboard"; }
    void Install(ServerContext& context) override;

private:
    std::unique_ptr<leaderboard::BoardStore> m_store;
    leaderboard::LeaderboardSettings m_settings;
    leaderboard::RequestGuard m_guard;
    leaderboard::BattleEarnings m_builtIn;  // of the game's built-in battle configuration
    leaderboard::ComboPay m_builtInCombos;  // of the game's built-in configuration sets
    // Classic category -> the shapes of its stage list's deals; a category
    // whose list could not be read is missing, and its scores are refused.
    std::map<std::string, std::vector<leaderboard::DealShape>> m_classicDeals;
};

}  // namespace backend
