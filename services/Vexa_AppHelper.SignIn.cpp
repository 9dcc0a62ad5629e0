// Games-service sign-in, achievements, leaderboard calls and cloud variables.

#include <algorithm>

#include "platform/gamesvc/GamesService.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "services/Vexa_AppHelper.h"

namespace {

platform::gamesvc::GamesService& Games() { return platform::gamesvc::GamesService::Instance(); }

}  // namespace

bool Vexa_AppHelper::isLoginGPGS_AGC() const { return Games().IsSignedIn(); }

void Vexa_AppHelper::Init_GPGS_AGC(std::function<void(bool)> loginCallback) {
    Callback_LoginGPGSAGC = std::move(loginCallback);
    std::weak_ptr<bool> alive = m_alive;
    Games().SignIn(true, [this, alive](bool result) {
        if (alive.expired()) return;
        if (result) {
            m_userId = Games().LocalPlayer().id;
            ConnectIdentity();
            GPGS_AGC_GetUserNickName({});
        }
        if (Callback_LoginGPGSAGC) Callback_LoginGPGSAGC(result);
    });
}

void Vexa_AppHelper::GPGS_AGC_GetUserNickName(std::function<void(const std::string&)> callback) {
    if (!IsMobilePlatform() || !isLoginGPGS_AGC()) {
        if (callback) callback(std::string());
        return;
    }
    StartTask(NickNameWait(std::move(callback)));
}

platform::Task Vexa_AppHelper::NickNameWait(std::function<void(const std::string&)> callback) {
    float budget = 10.0f;
    std::string name = Games().LocalPlayer().name;
    while (name.empty() && budget > 0) {
        co_await platform::NextFrame();
        budget -= platform::Time::deltaTime();
        name = Games().LocalPlayer().name;
    }
    m_nickname = name;
    if (callback) callback(name);
}

bool Vexa_AppHelper::GPGS_AGC_UnlockAchievement(const std::string& achievId, double per,
                                                std::function<void(bool)> answered) {
    // The service refuses an achievement without an id; nothing is sent then.
    if (!IsMobilePlatform() || !isLoginGPGS_AGC() || achievId.empty()) {
        if (answered) answered(false);
        return false;
    }
    Games().ReportProgress(achievId, std::min(per, 100.0), [achievId, answered = std::move(answered)](bool ok) {
        if (!ok) LUMO_LOG_ERROR("achievement report refused: " + achievId);
        if (answered) answered(ok);
    });
    return true;
}

void Vexa_AppHelper::GPGS_AddAchievement(const std::string& achievId, int increase) {
    if (isLoginGPGS_AGC() && increase > 0) Games().Increment(achievId, increase);
}

void Vexa_AppHelper::GPGS_AGC_ShowAchievementUI() {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().ShowAchievementsUI();
}

void Vexa_AppHelper::GPGS_AGC_ShowLeaderboardUI(const std::string& boardId) {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().ShowLeaderboardUI(boardId);
}

void Vexa_AppHelper::GPGS_AGC_SendLeaderboardScore(int64_t score, const std::string& boardId) {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().SubmitScore(boardId, score);
}

void Vexa_AppHelper::GPGS_SignOut() { Games().SignOut(); }

int Vexa_AppHelper::GetCloudVariable(const std::string& name) const {
    return static_cast<int>(Games().GetCloudInt(name, 0));
}

void Vexa_AppHelper::SetCloudVariable(const std::string& name, int value) { Games().SetCloudInt(name, value); }
