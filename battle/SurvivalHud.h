#pragma once
// What the Survival participants and flow need of the Survival HUD, which
// lives with the battle screens above this layer: the gauge each actor keeps,
// and the HUD that hands the gauges out, ranks them and tells drop-outs.

#include <string>

class ISurvivalHPGauge {
public:
    virtual ~ISurvivalHPGauge() = default;
    virtual void Initialize(bool isAI, bool isMine) = 0;
    virtual void SetValue(float rate) = 0;  // hit points as a fraction of the maximum
};

class ISurvivalProgressUI {
public:
    virtual ~ISurvivalProgressUI() = default;
    virtual void Show(bool bShow) = 0;
    virtual void ShowDisconnected(bool bShow) = 0;
    virtual void SetMyGauge(float rate) = 0;
    virtual void SetRemainPlayerCount(int count) = 0;
    // A gauge from the pool, placed in the list; the HUD keeps owning it.
    virtual ISurvivalHPGauge* AddGauge() = 0;
    virtual void SortGauges() = 0;
    virtual void ShowOutPlayer(const std::string& name) = 0;
    virtual void Clear() = 0;
};
