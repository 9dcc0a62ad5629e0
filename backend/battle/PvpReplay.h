#pragma once
// The server's replay of a PvP action stream on the room's own deal: each
// action must be legal where it stands (a stock card opened while the stock
// holds one, a play card that is uncovered and fits the waste, an undo of
// something done). What the player claims at the end is then judged by the
// board the replay leaves, not by the claim.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace backend::battle {

// The most a stream can earn, per move and at the clear (the game's own
// scoring stays below this; an exact figure would tie the server to every
// scoring rule of the client).
struct PvpScoreCap {
    int perCard = 450;           // the run score (at most 50) and a share of the largest combo bonus
    int clearBonus = 50;         // clearing the board
    int perStockCardLeft = 100;  // each stock card left at the clear
    int timeBonusMost = 16667;   // the play-time bonus of the fastest clear
};

struct PvpReplayResult {
    bool legal = false;
    std::string fault;      // why not, when not legal
    int remainCard = 52;    // play cards left on the board
    int stockLeft = 0;
    bool cleared = false;
    int64_t scoreCap = 0;   // the most the stream can have earned
};

// `stage`, `difficult` and `seed` are the room's; `actions` the stream's
// "actions" (card ids counted from 1, the deal's lowest card).
PvpReplayResult ReplayPvpStream(int32_t stage, int32_t difficult, int32_t seed, const nlohmann::json& actions,
                                const PvpScoreCap& cap = {});

}  // namespace backend::battle
