/*
 * Passes the result screen's calls on to the current match modes. The mode is looked up afresh on
 * each call and no call assumes it exists: without one, queries answer null or false, commands do
 * nothing, and calls with a callback report a fallback code. The one pointer kept between calls is
 * the subscribed mode, which is compared with the current one before it is used.
 */
#include "ui/battle/PvpResultMatch.h"

#include "battle/MatchManager.h"
#include "battle/PvpGameHooks.h"
#include "battle/PvpMode.h"
#include "battle/SurvivalMode.h"

PvpResultMatch::~PvpResultMatch() { UnsubscribeRematchChange(); }

PvpMode* PvpResultMatch::Pvp() const {
    MatchManager* manager = MatchManager::InstanceOrNull();
    // No manager, no mode and a mode of another type all come out as null, so callers need a
    // single check.
    return manager ? dynamic_cast<PvpMode*>(manager->pvpMode) : nullptr;
}

const Battle::PvP::Info* PvpResultMatch::PvpInfo() const {
    PvpMode* pvp = Pvp();
    return pvp && pvp->info ? pvp->info.get() : nullptr;
}

bool PvpResultMatch::IsRematchableUser() const {
    PvpMode* pvp = Pvp();
    return pvp && pvp->IsRematchableUser();
}

void PvpResultMatch::SubscribeRematchChange(RematchHandler handler) {
    // Drops the earlier handler first, so this component holds at most one; passing an empty
    // handler therefore just unsubscribes.
    UnsubscribeRematchChange();
    PvpMode* pvp = Pvp();
    if (!pvp || !handler) return;
    pvp->NotifyRematchChange.Add(this, std::move(handler));
    subscribedTo = pvp;
}

void PvpResultMatch::UnsubscribeRematchChange() {
    // Only while the mode that was subscribed to still lives.
    if (subscribedTo && subscribedTo == Pvp()) subscribedTo->NotifyRematchChange.Remove(this);
    subscribedTo = nullptr;
}

void PvpResultMatch::RequestRematchReq(std::function<void(int32_t code)> onCode) {
    PvpMode* pvp = Pvp();
    if (!pvp) {
        // The callback still runs, at once, so a waiting caller isn't left hanging.
        if (onCode) onCode(-1);
        return;
    }
    // An empty answer changes nothing here: the rematch node drives the rest.
    pvp->RequestRematchReq([onCode](std::optional<FirebaseFuncResult> answer) {
        // A missing answer is reported as 0, unlike the -1 for a missing mode.
        if (onCode) onCode(answer ? answer->code : 0);
    });
}

void PvpResultMatch::AddRematchCount() {
    if (PvpMode* pvp = Pvp()) pvp->AddRematchCount();
}

void PvpResultMatch::ClearRematchCount() {
    if (PvpMode* pvp = Pvp()) pvp->ClearRematchCount();
}

void PvpResultMatch::QuitPvp() {
    if (PvpMode* pvp = Pvp()) pvp->QuitPvp();
}

void PvpResultMatch::StartPVP(std::function<void(MatchResultCode)> onResult) {
    PvpMode* pvp = Pvp();
    if (!pvp) {
        if (onResult) onResult(MatchResultCode::UNKNOWN);
        return;
    }
    pvp->StartPVP(std::move(onResult));
}

void PvpResultMatch::StartSurvival(std::function<void(MatchResultCode)> onResult) {
    MatchManager* manager = MatchManager::InstanceOrNull();
    auto* survival = manager ? dynamic_cast<SurvivalMode*>(manager->survivalMode) : nullptr;
    if (!survival) {
        if (onResult) onResult(MatchResultCode::UNKNOWN);
        return;
    }
    survival->StartSurvival(std::move(onResult));
}

void PvpResultMatch::RematchPVP(const std::string& muid) {
    PvpMode* pvp = Pvp();
    if (!pvp) return;
    // Set after the null check, so the game's start type stays as it was when there is no mode to
    // rematch in.
    SetPvpStartType(3);
    pvp->PrepareRematch(muid, {});
}

void PvpResultMatch::SetPvpStartType(int32_t type) {
    if (PvpGame* game = PvpHooks::Game()) game->SetPvpStartType(type);
}
