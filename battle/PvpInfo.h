#pragma once
// One PvP match as the device holds it: the room node as last read, the own
// action stream as last written, the opponent's as last read, and the AI
// opponent's data when the match fell back to one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CardActionInfo.h"

namespace Battle::PvP {

// One player's action stream: its JSON keys are the field names in this
// order, and each action is written "type", "cardNum", "cardID", "idleSec".
struct PlayerSync {
    int32_t score = 0;
    float remainSec = 60;
    int32_t remainCard = 52;
    std::vector<AiCardActionInfo> actions;

    std::string ToJson() const;
    // Nothing for empty text, text that is not an object, or a key of the
    // wrong kind.
    static std::optional<PlayerSync> Parse(std::string_view json);
};

enum class BattleResult : int32_t { FLEE = -2, LOSE = -1, DRAW = 0, WIN = 1 };

struct Info {
    struct PlayerData {
        std::string uid;
        std::string name;
        int32_t grade = 0;
        std::string state;
    };
    struct RematchInfo {
        std::string state;
        std::string uid;
        std::string muid;
    };

    struct PvpSyncInfo {
        struct Winner {
            std::string uid;
            float remainSec = 0;
            int32_t remainCard = 0;
            int32_t score = 0;
        };
        // The room node: each field changes only by a key present in the node.
        struct RoomData {
            bool init = false;
            std::string state;
            std::string owner;
            int32_t stage = 0;
            int32_t seed = 0;
            int32_t difficult = 0;
            int32_t grade = 0;
            PlayerData otherData;
            Winner winner;
            RematchInfo rematch;

            // Reads the room node's JSON text over the record, skipping the
            // entry of `ownUid` under "players". All or nothing: a key of the
            // wrong kind leaves the record as it was and answers false, as
            // do empty text and text that is not an object.
            bool Parse(std::string_view json, const std::string& ownUid);
            // The same with the own battle user id.
            bool Parse(std::string_view json);
        };

        RoomData roomData;
        PlayerSync myActions;
        std::optional<PlayerSync> otherActions;  // none until the opponent's node has data
    };

    std::string muid;
    PvpSyncInfo pvpSync;
    int32_t undoPrice = 0;
    bool isVersusAI = false;
    bool loseByOffline = false;
    std::string aiUID;
    int32_t aiGrade = 0;
    int32_t aiDifficulty = 0;
    bool aiCleared = false;
    bool rematchDisabled = false;
    bool opponentLeft = false;  // the opponent's room entry says it left
    // The real clock (Time::realtimeSinceStartup) when the room's "play" reached this device;
    // none before. Both clocks of a game against a person count from it.
    std::optional<float> playStartedAt;
    std::string prevRematch;
    std::vector<AiCardActionInfo> aiSolution;
};

}  // namespace Battle::PvP
