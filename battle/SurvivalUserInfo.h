#pragma once
// One Survival participant's state: a person or an AI actor. The hit-point
// rules live here: 0 to 100, and a participant at or below 0 is dead and its
// hit points never change again.

#include <cstdint>
#include <string>

#include "platform/core/Record.h"

namespace Battle::Survival {

struct RoomData;

struct UserInfo {
    static constexpr float MAX_HP = 100;
    static constexpr float START_HP = 50;

    std::string uid;
    float hp = START_HP;
    int32_t rank = 0;
    std::string name;
    std::string state;
    int32_t indexStage = 0;
    bool isUser = true;  // not part of the JSON form

    bool isDead() const { return hp <= 0; }
    void SetHP(float value);
    void ApplyDamage(float amount);
    void ApplyHeal(float amount);
    float GetHpRate() const { return isDead() ? 0 : hp / MAX_HP; }

    // A user node from the server over this record: rank, state and name
    // taken; the hit points taken clamped to 0..100, and never by a dead
    // participant (the dead stay dead). Answers whether it died by it.
    bool ApplyReceived(const UserInfo& received);

    LUMO_RECORD(UserInfo, "Battle.Survival.UserInfo", uid, hp, rank, name, state, indexStage)
};

struct AIInfo : UserInfo {
    int32_t indexAI = 0;
    int32_t indexAction = 0;  // the step being replayed; -1 between stages

    AIInfo() { isUser = false; }
    // A new AI with that index and a fresh name, which is also its id.
    explicit AIInfo(int32_t index);

    // The received state of the same AI over this one. The name is the id.
    void Parse(const AIInfo& other);
    // The same from the room owner's upload, held to what the room's replay
    // allows: the progress within the room data, the hit points no higher
    // than the heals of the steps done so far give, the dead staying dead.
    // Answers whether it died by it. False, changing nothing, for a state
    // of another index or a progress the room data does not have.
    bool ApplyReceived(const AIInfo& other, const RoomData& roomData);

    // The JSON keys go the person's first, then the AI's own two; the
    // derived-record list would put them the other way round.
    LUMO_RECORD(AIInfo, "Battle.Survival.AIInfo", uid, hp, rank, name, state, indexStage, indexAI, indexAction)
};

}  // namespace Battle::Survival
