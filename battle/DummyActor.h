#pragma once
// One Survival participant on the game scene: the player, another person or
// (DummyAIActor) an AI. The actor applies the hit-point rules to its record,
// keeps its HUD gauge current, reports the player's hit points by heartbeat,
// follows another person's user node, and tells its death once.

#include <functional>
#include <memory>
#include <string>

#include "battle/SurvivalUserInfo.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

class ISurvivalHPGauge;
class ISurvivalProgressUI;
class SurvivalMode;

class DummyActor : public platform::ComponentOf<DummyActor> {
public:
    static constexpr float HEAL_PLAY_CARD = 3;
    static constexpr float DAMAGE_STOCK = 1;
    static constexpr float STAGE_CLEAR_BONUS = 5;
    static constexpr float HEARTBEAT_SEC = 1;

    // The match and HUD this actor belongs to; set before Initialize (the
    // match defaults to the match manager's Survival mode).
    SurvivalMode* survivalMode = nullptr;
    ISurvivalProgressUI* progressUI = nullptr;

    std::shared_ptr<Battle::Survival::UserInfo> userInfo;
    ISurvivalHPGauge* hpGauge = nullptr;
    std::function<void(const std::string&)> notifyDead;
    platform::TaskHandle taskHeartBeat;
    bool requestHeartbeat = false;
    float heartbeatElapsedTime = 0;
    bool isMine = false;
    platform::cloud::SubscriptionId refUserInfo = 0;
    std::string userTable;
    std::function<void(float)> NotifyHP;

    virtual void Initialize(std::shared_ptr<Battle::Survival::UserInfo> info, bool isAI, ISurvivalHPGauge* gauge,
                            bool mine);
    void SetGaugeValue();
    void OnPlayCardMatch() { ApplyHeal(HEAL_PLAY_CARD); }
    void OnStockTouch() { ApplyDamage(DAMAGE_STOCK); }
    void OnUndo();
    void StageClearHeal(int remainStockCount) { ApplyHeal(static_cast<float>(remainStockCount) + STAGE_CLEAR_BONUS); }
    void ApplyHeal(float amount);
    void ApplyDamage(float amount);
    void ApplyDoT(float amount) { DamageStep(amount); }
    void SetHP(float value);
    bool IsDead() const { return userInfo && userInfo->isDead(); }
    // The record was changed from outside (a received state): the gauge shows
    // it and a death it brought is told.
    void RefreshFromRecord();
    // The game is over for this actor: no handler, task or notice of it
    // reaches a later game.
    virtual void Release();

protected:
    virtual void OnDead();
    void OnDestroy() override { Release(); }
    SurvivalMode* Mode() const;

private:
    void DamageStep(float amount);
    void NoticeDeathOnce();
    void SendHpChange();
    void SendHeartBeat();
    void SubscribeUserInfo();
    void OnValueChangeUserInfo(const platform::cloud::ValueChangedEvent& event);
    platform::Task HeartBeatRoutine();

    bool deathNoticed = false;
    platform::cloud::DatabaseClient* userInfoDb = nullptr;
};
