#pragma once
// One Survival match as the device holds it, and the records that travel
// through the room node "survival/{muid}": the room state (the server's), the
// room data (the owner's: three stages with their solver paths and the AI
// think times) and the AI states (the owner's upload). JSON keys are the
// field names in declaration order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/SurvivalUserInfo.h"
#include "engine/CardActionInfo.h"
#include "platform/core/Record.h"

namespace Battle::Survival {

struct RoomState {
    std::string state;  // "full": no seat left; "play": the game has started
    std::string owner;
    int32_t userCount = 0;
    int32_t aiCount = 0;
    std::vector<std::string> userUIDs;

    // Nothing for empty text or text that is not a room state.
    static std::optional<RoomState> Parse(std::string_view json);

    LUMO_RECORD(RoomState, "Battle.Survival.RoomState", state, owner, userCount, aiCount, userUIDs)
};

struct RoomData {
    static constexpr int STAGE_COUNT = 3;
    static constexpr int MAX_AI = 9;

    struct StageData {
        int32_t stage = 0;
        int32_t seed = 0;
        int32_t difficult = 0;
        int32_t remainStock = 0;
        // Written "type", "cardNum", "cardID": a step carries no think time.
        std::vector<CardActionInfo> solution;

        LUMO_RECORD(StageData, "Battle.Survival.RoomData+StageData", stage, seed, difficult, remainStock, solution)
    };
    struct AiStageActionData {
        int32_t indexStage = 0;
        std::vector<float> listIdleSec;  // seconds before each step of that stage's solution

        LUMO_RECORD(AiStageActionData, "Battle.Survival.RoomData+AiStageActionData", indexStage, listIdleSec)
    };
    struct AIData {
        int32_t indexAI = 0;
        int32_t difficult = 0;  // 1 to 5
        std::vector<AiStageActionData> stageActions;

        AIData() = default;
        AIData(int32_t index, int32_t diff) : indexAI(index), difficult(diff) {}

        LUMO_RECORD(AIData, "Battle.Survival.RoomData+AIData", indexAI, difficult, stageActions)
    };

    bool initialized = false;
    std::vector<StageData> stages;
    std::vector<AIData> aiDatas;

    std::string ToJson() const;
    // Nothing for empty text or text that is not room data. A record with
    // `initialized` false reads as one, and means "not written yet".
    static std::optional<RoomData> Parse(std::string_view json);

    // The shape every device relies on: three stages, at most nine AIs with
    // indices 0.. in order, difficulties 1 to 5, one timing per stage and one
    // finite, non-negative think time per step, steps that draw or play.
    bool IsValidShape() const;
    // The most hit points an AI can hold after the steps of its progress
    // (stages cleared, then the current stage's steps up to indexAction):
    // the start, +3 per card played, the stage-clear heals; never above 100.
    float MaxAiHp(int32_t indexStage, int32_t indexAction) const;

    LUMO_RECORD(RoomData, "Battle.Survival.RoomData", initialized, stages, aiDatas)
};

struct AIStates {
    std::vector<std::shared_ptr<AIInfo>> aiInfos;

    std::string ToJson() const;
    // Nothing for empty text or text that is not AI states.
    static std::optional<AIStates> Parse(std::string_view json);

    LUMO_RECORD(AIStates, "Battle.Survival.AIStates", aiInfos)
};

struct SyncInfo {
    std::optional<RoomState> roomState;
    std::shared_ptr<RoomData> roomData;  // shared with the AI actors that replay it
    AIStates aiStates;
    std::vector<std::shared_ptr<UserInfo>> userInfos;  // shared with the actors
};

struct SurvivalInfo {
    std::string muid;
    std::string owner;
    SyncInfo sync;
    int32_t undoPrice = 0;
    int32_t rank = 10;
    bool isDead = false;
    bool isVersusAI = false;
};

// The room's database paths; every one under "Dev/" in developer mode.
namespace Paths {
std::string Root();  // "survival", or "Dev/survival"
std::string RoomState(const std::string& muid);
std::string RoomData(const std::string& muid);
std::string AIStates(const std::string& muid);
std::string User(const std::string& muid, const std::string& uid);
}  // namespace Paths

}  // namespace Battle::Survival
