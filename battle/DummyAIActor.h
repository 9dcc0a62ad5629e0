#pragma once
// An AI participant: replays the room data's solver path of each stage with
// its own think times, owes the replay any paused or offline time (later
// think times are shortened by it), heals at each stage clear and rests 2 s
// between stages.

#include <cstdint>
#include <memory>

#include "battle/DummyActor.h"
#include "battle/SurvivalInfo.h"

class DummyAIActor : public DummyActor {
public:
    static constexpr float SEC_BETWEEN_STAGES = 2;

    std::shared_ptr<Battle::Survival::AIInfo> aiInfo;
    std::shared_ptr<const Battle::Survival::RoomData> roomData;
    int32_t aiIndex = 0;
    platform::TaskHandle taskAIPlay;
    float aiPausedTime = 0;

    std::unique_ptr<platform::Component> Clone() const override { return std::make_unique<DummyAIActor>(*this); }

    void Initialize(std::shared_ptr<Battle::Survival::AIInfo> info,
                    std::shared_ptr<const Battle::Survival::RoomData> room, int32_t index, ISurvivalHPGauge* gauge);
    void PlayAI();
    void StopAI();
    void OnPauseFinished(float pausedSec) { aiPausedTime += pausedSec; }
    void Release() override;

protected:
    void OnDead() override;

private:
    platform::Task PlayAIRoutine();
};
