// A participant's hit points change only through its record's rules; the
// player's actor pushes each change it makes (never the drain's) to the server
// and, with the drain alone, about once a second.

#include "battle/DummyActor.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/records/Json.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalHud.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using Battle::Survival::UserInfo;

// A mode set on the actor wins over the manager's. The lookup doesn't create a manager, so callers
// must handle null.
SurvivalMode* DummyActor::Mode() const {
    if (survivalMode) return survivalMode;
    MatchManager* manager = MatchManager::InstanceOrNull();
    return manager ? dynamic_cast<SurvivalMode*>(manager->survivalMode) : nullptr;
}

void DummyActor::Initialize(std::shared_ptr<UserInfo> info, bool isAI, ISurvivalHPGauge* gauge, bool mine) {
    // Ends the previous game's task and subscription before the record changes. It also clears
    // notifyDead and NotifyHP, so these handlers have to be set after Initialize.
    Release();
    userInfo = std::move(info);
    hpGauge = gauge;
    // A record that arrives dead counts as already told, so joining late raises no second death
    // notice.
    deathNoticed = userInfo && userInfo->isDead();
    requestHeartbeat = false;
    heartbeatElapsedTime = 0;
    if (hpGauge) hpGauge->Initialize(isAI, mine);
    isMine = mine;
    SetGaugeValue();
    if (isMine) taskHeartBeat = StartTask(HeartBeatRoutine());
    else if (userInfo && userInfo->isUser) SubscribeUserInfo();
}

void DummyActor::SetGaugeValue() {
    if (!userInfo) return;
    if (hpGauge) hpGauge->SetValue(userInfo->GetHpRate());
    else LUMO_LOG_ERROR(platform::Format("SetGaugeValue hpGauge:{0}  userInfo:{1}", "true", "false"));
    if (isMine && progressUI) progressUI->SetMyGauge(userInfo->GetHpRate());
}

void DummyActor::OnUndo() {
    SurvivalMode* mode = Mode();
    if (!mode || !mode->info) return;
    // This undo pays the current price and only the next one pays more: at price 2 and step 3, the
    // first costs 2 and the second 5. Without AppDataMgr the step is 0 and the price stays.
    ApplyDamage(static_cast<float>(mode->info->undoPrice));
    const int32_t step = AppDataMgr::isExist() ? AppDataMgr::Instance().battleConfig.survival.undo : 0;
    mode->info->undoPrice += step;
}

void DummyActor::ApplyHeal(float amount) {
    if (!userInfo) return;
    userInfo->ApplyHeal(amount);
    SetGaugeValue();
    if (isMine) SendHpChange();
}

void DummyActor::ApplyDamage(float amount) {
    // ApplyDoT calls DamageStep directly and so skips the push below; the drain reaches the server
    // with the periodic heartbeat instead of one request per tick.
    DamageStep(amount);
    if (isMine) SendHpChange();
}

void DummyActor::SetHP(float value) {
    if (!userInfo) return;
    userInfo->SetHP(value);
    SetGaugeValue();
    if (isMine) SendHpChange();
}

void DummyActor::DamageStep(float amount) {
    if (!userInfo) return;
    userInfo->ApplyDamage(amount);
    SetGaugeValue();
    NoticeDeathOnce();
}

void DummyActor::RefreshFromRecord() {
    SetGaugeValue();
    NoticeDeathOnce();
}

// Whatever brought the death (damage, the drain, a received node), the notice
// goes out once per game.
void DummyActor::NoticeDeathOnce() {
    if (deathNoticed || !IsDead()) return;
    // Set before OnDead, so a handler that comes back through RefreshFromRecord or more damage
    // can't tell the death twice.
    deathNoticed = true;
    OnDead();
}

void DummyActor::OnDead() {
    if (notifyDead && userInfo) notifyDead(userInfo->uid);
}

// Can be called repeatedly, as the handle, id and pointers are cleared once used. The record is
// kept, so IsDead still answers afterwards.
void DummyActor::Release() {
    if (taskHeartBeat.IsRunning()) StopTask(taskHeartBeat);
    taskHeartBeat.Reset();
    if (refUserInfo && userInfoDb) userInfoDb->Unsubscribe(refUserInfo);
    refUserInfo = 0;
    userInfoDb = nullptr;
    notifyDead = nullptr;
    NotifyHP = nullptr;
    hpGauge = nullptr;
}

// ---- the player's heartbeat -------------------------------------------------

void DummyActor::SendHpChange() {
    // The local listener hears the value even when the heartbeat below is held back.
    if (NotifyHP && userInfo) NotifyHP(userInfo->hp);
    SendHeartBeat();
}

void DummyActor::SendHeartBeat() {
    SurvivalMode* mode = Mode();
    // One request at a time: a change made while one is pending isn't queued, and a later
    // heartbeat carries the hit points of that moment.
    if (!mode || !mode->IsHeartBeatNeed() || requestHeartbeat || !userInfo) return;
    // Raised before the call, so an answer delivered inside RequestHeartBeat can still lower it.
    // The answer's success flag is ignored, and a failed request frees the next one too.
    requestHeartbeat = true;
    mode->RequestHeartBeat(userInfo->hp, [this](bool) {
        heartbeatElapsedTime = 0;
        requestHeartbeat = false;
    });
}

platform::Task DummyActor::HeartBeatRoutine() {
    heartbeatElapsedTime = 0;
    while (true) {
        co_await platform::NextFrame();
        // Time spent waiting for an answer isn't counted, and the final report of a death waits
        // until the pending request is answered.
        if (requestHeartbeat) continue;
        if (IsDead()) {
            if (SurvivalMode* mode = Mode(); mode && mode->IsHeartBeatNeed()) mode->RequestHeartBeat(0, {});
            co_return;
        }
        heartbeatElapsedTime += platform::Time::deltaTime();
        // The comparison is strict: with frames of 0.4 s the sum goes 0.4, 0.8, 1.2 and the third
        // frame sends.
        if (heartbeatElapsedTime > HEARTBEAT_SEC) SendHpChange();
    }
}

// ---- another person's user node ---------------------------------------------

void DummyActor::SubscribeUserInfo() {
    SurvivalMode* mode = Mode();
    if (!mode || !mode->info || !userInfo) return;
    // Kept beside the id so that Release unsubscribes on the same client that issued it.
    userInfoDb = mode->firebaseDB;
    if (!userInfoDb) return;
    userTable = Battle::Survival::Paths::User(mode->info->muid, userInfo->uid);
    refUserInfo = userInfoDb->Subscribe(userTable, [this](const platform::cloud::ValueChangedEvent& event) {
        OnValueChangeUserInfo(event);
    });
}

void DummyActor::OnValueChangeUserInfo(const platform::cloud::ValueChangedEvent& event) {
    if (!userInfo) return;
    if (event.error) {
        LUMO_LOG_ERROR(platform::Format("[유저] UID:[{0}] - 정보 구독 에러 발생 : {1}", userInfo->uid, event.error.message));
        return;
    }
    // A missing node, like an error or unreadable text, leaves the local record as it was.
    if (!event.snapshot.Exists()) return;
    auto received = records::ReadJsonText<UserInfo>(event.snapshot.GetRawJsonValue());
    if (!received) return;
    // The received values replace the local ones, held to the hit-point
    // range; the dead stay dead, and a death is told once.
    userInfo->ApplyReceived(*received);
    // Goes through the gauge and death notice only; a received state isn't sent back to the
    // server.
    RefreshFromRecord();
}
