#pragma once
// The battle configuration tree: every tunable value of the battle part. It is
// read with the JSON record reader (keys are the field names, exactly: note
// "Common" against "pvp" and "survival"); absent keys keep the defaults below,
// an absent record or list reads as a default record or an empty list.

#include <cstdint>
#include <string>
#include <vector>

#include "app/records/Record.h"

namespace Config::Battle {

// One grade band; the list is in ascending maxPoint.
struct GradeBP {
    int32_t grade = 0;     // 1 bronze, 2 silver, 3 gold, 4 platinum
    int32_t maxPoint = 0;  // highest battle-point value of the band

    LUMO_RECORD(GradeBP, "Config.Battle.GradeBP", grade, maxPoint)
};

// Honour points for final weekly ranks up to `rank`; the list is in ascending rank.
struct RewardHonorPoint {
    int32_t rank = 0;
    int32_t point = 0;

    LUMO_RECORD(RewardHonorPoint, "Config.Battle.RewardHonorPoint", rank, point)
};

// Think times of an AI opponent of difficulty `diff`, seconds between moves.
struct AiDifficult {
    int32_t diff = 0;
    float min = 0;
    float max = 0;

    LUMO_RECORD(AiDifficult, "Config.Battle.AiDifficult", diff, min, max)
};

struct Common {
    bool activate = true;            // battles are offered
    int32_t rankResetDayOfWeek = 0;  // -1: one-day seasons; any other value: seven days
    std::vector<RewardHonorPoint> rewardHonorPoints;
    std::vector<AiDifficult> aiDifficult;
    std::vector<GradeBP> gradeBP;

    LUMO_RECORD(Common, "Config.Battle.Common", activate, rankResetDayOfWeek, rewardHonorPoints, aiDifficult, gradeBP)
};

struct Pvp {
    // Deal difficulty from min to max (inclusive) for players of a grade.
    struct StageDifficult {
        int32_t grade = 0;
        int32_t min = 0;
        int32_t max = 0;

        LUMO_RECORD(StageDifficult, "Config.Battle.Pvp+StageDifficult", grade, min, max)
    };

    // Battle points added for each result (signed), and whether the result
    // screen offers its rewarded-video bonus after it.
    struct RewardBP {
        int32_t grade = 0;
        int32_t win = 0;
        int32_t lose = 0;
        int32_t draw = 0;
        int32_t flee = 0;
        bool winRV = false;
        bool loseRV = false;
        bool drawRV = false;
        bool fleeRV = false;

        LUMO_RECORD(RewardBP, "Config.Battle.Pvp+RewardBP", grade, win, lose, draw, flee, winRV, loseRV, drawRV,
                    fleeRV)
    };

    int32_t unlock = 0;  // tier level at which PvP opens
    int32_t undo = 0;    // undo price step in score points
    std::vector<StageDifficult> stageDifficult;
    std::vector<RewardBP> rewardBP;

    LUMO_RECORD(Pvp, "Config.Battle.Pvp", unlock, undo, stageDifficult, rewardBP)
};

struct Survival {
    // Deal difficulty from min to max (inclusive) of stage `seq` (1..3).
    struct StageDifficult {
        int32_t seq = 0;
        int32_t min = 0;
        int32_t max = 0;

        LUMO_RECORD(StageDifficult, "Config.Battle.Survival+StageDifficult", seq, min, max)
    };

    // Hit points drained per second until `sec` seconds of play; rows apply in order.
    struct Dot {
        float sec = 0;
        float dmg = 0;

        LUMO_RECORD(Dot, "Config.Battle.Survival+Dot", sec, dmg)
    };

    // Battle points added for a final rank.
    struct RewardBP {
        int32_t rank = 0;
        int32_t point = 0;

        LUMO_RECORD(RewardBP, "Config.Battle.Survival+RewardBP", rank, point)
    };

    int32_t unlock = 0;  // tier level at which Survival opens
    int32_t undo = 0;    // undo price step in hit points
    std::vector<StageDifficult> stageDifficult;
    std::vector<Dot> dot;
    std::vector<RewardBP> rewardBP;

    LUMO_RECORD(Survival, "Config.Battle.Survival", unlock, undo, stageDifficult, dot, rewardBP)
};

struct BattleConfig {
    Battle::Common Common;
    Battle::Pvp pvp;
    Battle::Survival survival;

    LUMO_RECORD(BattleConfig, "Config.Battle.BattleConfig", Common, pvp, survival)
};

// Why the tree cannot be used: the first number outside its range (a
// difficulty outside 1..6, a negative think time, an absurd count of points),
// or empty when every number is in range.
std::string OutOfRange(const BattleConfig& config);

}  // namespace Config::Battle
