/*
 * Reads and writes the match records as JSON text and decides how much of a received record is
 * believed. Room data is parsed first and then checked for its shape, since parsing alone does not
 * reject wrong counts or ranges. Received user states are clamped to the general hit point range,
 * while AI states are also bounded by what the room data's solution paths allow at the progress
 * they claim. In both cases the dead keep their hit points, so a late record cannot revive a
 * participant.
 */
#include "battle/SurvivalInfo.h"

#include <algorithm>
#include <cmath>

#include "app/AppServices.h"
#include "app/records/Json.h"
#include "app/util/GameUtils.h"
#include "platform/core/Format.h"

namespace Battle::Survival {
namespace {

// Heals and damage of one step of a path, as the actors apply them.
constexpr float kPlayHeal = 3;
constexpr float kStageClearBonus = 5;

template <class R>
std::optional<R> ReadRecord(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return records::ReadJsonText<R>(text);
}

}  // namespace

// ---- UserInfo, AIInfo -------------------------------------------------------

void UserInfo::SetHP(float value) {
    if (!isDead()) hp = value;
}

void UserInfo::ApplyDamage(float amount) {
    if (!isDead()) hp = std::max(0.0f, hp - amount);
}

void UserInfo::ApplyHeal(float amount) {
    if (!isDead()) hp = std::min(MAX_HP, hp + amount);
}

// Rank, state and name are taken over before the check, so they change even for a dead user; the
// hit points do not.
bool UserInfo::ApplyReceived(const UserInfo& received) {
    rank = received.rank;
    state = received.state;
    name = received.name;
    if (isDead()) return false;
    // NaN would pass through std::clamp unchanged, so a value that is not finite is turned into 0
    // first.
    hp = std::isfinite(received.hp) ? std::clamp(received.hp, 0.0f, MAX_HP) : 0.0f;
    return isDead();
}

AIInfo::AIInfo(int32_t index) : indexAI(index) {
    isUser = false;
    indexStage = 0;
    indexAction = 0;
    uid = name = GameUtils::CreateAIName();
}

void AIInfo::Parse(const AIInfo& other) {
    indexAI = other.indexAI;
    indexAction = other.indexAction;
    indexStage = other.indexStage;
    uid = other.uid;
    hp = other.hp;
    rank = other.rank;
    state = other.state;
    // An AI has one string for both uid and name, as the constructor sets them, so the name is
    // taken from the uid here too.
    name = other.uid;
}

bool AIInfo::ApplyReceived(const AIInfo& other, const RoomData& roomData) {
    if (other.indexAI != indexAI) return false;
    const int32_t stages = static_cast<int32_t>(roomData.stages.size());
    // A stage index equal to the number of stages means all are cleared. With three stages, index
    // 3 is accepted and 4 is not; index 3 has no steps, so its action index may be -1 or 0.
    if (other.indexStage < 0 || other.indexStage > stages) return false;
    const int32_t steps =
        other.indexStage < stages ? static_cast<int32_t>(roomData.stages[other.indexStage].solution.size()) : 0;
    if (other.indexAction < -1 || other.indexAction >= std::max(steps, 1)) return false;
    const bool wasDead = isDead();
    // Parse overwrites the hit points, so the old value is kept for an AI that was already dead.
    const float before = hp;
    Parse(other);
    if (wasDead) {
        hp = before;  // the dead stay dead
        state = "dead";
        return false;
    }
    const float most = roomData.MaxAiHp(other.indexStage, other.indexAction);
    hp = std::isfinite(other.hp) ? std::clamp(other.hp, 0.0f, most) : 0.0f;
    return isDead();
}

// ---- RoomState --------------------------------------------------------------

std::optional<RoomState> RoomState::Parse(std::string_view json) { return ReadRecord<RoomState>(json); }

// ---- RoomData ---------------------------------------------------------------

std::string RoomData::ToJson() const { return records::ToJsonText(*this); }

std::optional<RoomData> RoomData::Parse(std::string_view json) { return ReadRecord<RoomData>(json); }

bool RoomData::IsValidShape() const {
    if (static_cast<int>(stages.size()) != STAGE_COUNT) return false;
    if (aiDatas.size() > static_cast<size_t>(MAX_AI)) return false;
    for (const auto& stage : stages) {
        if (stage.remainStock < 0) return false;
        for (const auto& step : stage.solution) {
            if (step.type != static_cast<int32_t>(ActionType::STOCK_TOUCH) &&
                step.type != static_cast<int32_t>(ActionType::PLAY_CARD_TOUCH))
                return false;
        }
    }
    // Position and indexAI must agree, so an AI's timings can be found by its index in the list.
    for (size_t i = 0; i < aiDatas.size(); ++i) {
        const AIData& ai = aiDatas[i];
        if (ai.indexAI != static_cast<int32_t>(i) || ai.difficult < 1 || ai.difficult > 5) return false;
        if (static_cast<int>(ai.stageActions.size()) != STAGE_COUNT) return false;
        for (int s = 0; s < STAGE_COUNT; ++s) {
            const AiStageActionData& timing = ai.stageActions[static_cast<size_t>(s)];
            if (timing.indexStage != s || timing.listIdleSec.size() != stages[static_cast<size_t>(s)].solution.size())
                return false;
            for (const float sec : timing.listIdleSec)
                if (!std::isfinite(sec) || sec < 0) return false;
        }
    }
    return true;
}

float RoomData::MaxAiHp(int32_t indexStage, int32_t indexAction) const {
    auto plays = [](const StageData& stage, size_t count) {
        // Bounds the iterator below when the requested count goes past the end of the solution.
        const size_t end = std::min(count, stage.solution.size());
        return static_cast<float>(std::count_if(stage.solution.begin(), stage.solution.begin() + static_cast<long>(end),
                                                [](const CardActionInfo& step) {
                                                    return step.type == static_cast<int32_t>(ActionType::PLAY_CARD_TOUCH);
                                                }));
    };
    // Example: indexStage 1 and indexAction 2, where stage 0 has 10 plays and 4 stock cards left,
    // give 3 * 10 + 4 + 5 = 39. If two of the first three steps of stage 1 are plays, 6 more are
    // added, for START_HP + 45 before the cap.
    float most = UserInfo::START_HP;
    const int32_t cleared = std::clamp(indexStage, 0, static_cast<int32_t>(stages.size()));
    for (int32_t s = 0; s < cleared; ++s) {
        const StageData& stage = stages[static_cast<size_t>(s)];
        most += kPlayHeal * plays(stage, stage.solution.size()) + static_cast<float>(stage.remainStock) + kStageClearBonus;
    }
    // The action index counts from 0, so index 2 covers three steps; -1 means no step of this
    // stage has been done.
    if (cleared < static_cast<int32_t>(stages.size()) && indexAction >= 0)
        most += kPlayHeal * plays(stages[static_cast<size_t>(cleared)], static_cast<size_t>(indexAction) + 1);
    return std::min(most, UserInfo::MAX_HP);
}

// ---- AIStates ---------------------------------------------------------------

std::string AIStates::ToJson() const { return records::ToJsonText(*this); }

std::optional<AIStates> AIStates::Parse(std::string_view json) { return ReadRecord<AIStates>(json); }

// ---- Paths ------------------------------------------------------------------

namespace Paths {

std::string Root() { return platform::Format("{0}{1}", AppServices::Get().DevMode() ? "Dev/" : "", "survival"); }
std::string RoomState(const std::string& muid) { return platform::Format("{0}/{1}/roomState", Root(), muid); }
std::string RoomData(const std::string& muid) { return platform::Format("{0}/{1}/roomData", Root(), muid); }
std::string AIStates(const std::string& muid) { return platform::Format("{0}/{1}/ai", Root(), muid); }
std::string User(const std::string& muid, const std::string& uid) {
    return platform::Format("{0}/{1}/user/{2}", Root(), muid, uid);
}

}  // namespace Paths

}  // namespace Battle::Survival
