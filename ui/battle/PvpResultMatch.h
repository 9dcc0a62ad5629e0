#pragma once
// The battle result screen's match side over the game scene's match manager:
// the PvP mode's rematch node, requests and counters, a new match of either
// mode, and the game's PvP start type. A component on the result screen's
// object, so it lives and goes with the scene.

#include "platform/scene/Component.h"
#include "ui/battle/BattleResultMatch.h"

class PvpMode;

class PvpResultMatch : public platform::Component, public BattleResultMatch {
public:
    ~PvpResultMatch() override;

    const Battle::PvP::Info* PvpInfo() const override;
    bool IsRematchableUser() const override;
    void SubscribeRematchChange(RematchHandler handler) override;
    void UnsubscribeRematchChange() override;
    void RequestRematchReq(std::function<void(int32_t code)> onCode) override;
    void AddRematchCount() override;
    void ClearRematchCount() override;
    void QuitPvp() override;
    void StartPVP(std::function<void(MatchResultCode)> onResult) override;
    void StartSurvival(std::function<void(MatchResultCode)> onResult) override;
    void RematchPVP(const std::string& muid) override;
    void SetPvpStartType(int32_t type) override;

private:
    PvpMode* Pvp() const;
    PvpMode* subscribedTo = nullptr;
};
