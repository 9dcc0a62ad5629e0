// Games-service sign-in, achievements, leaderboard calls and cloud variables.

#include <algorithm>

#include "platform/gamesvc/GamesService.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/core/Time.h"
#include "services/Vexa_AppHelper.h"

namespace {

// Passes sign-in, achievement, leaderboard and cloud-variable calls to one shared games service,
// with most player calls doing nothing unless someone is signed in. Init_GPGS_AGC switches the
// facade from the guest id to the player's, and GPGS_SignOut switches it back. The player's name
// and picture can arrive after sign-in, so NickNameWait and UserPicWait poll for them frame by
// frame within a time budget.
platform::gamesvc::GamesService& Games() { return platform::gamesvc::GamesService::Instance(); }

}  // namespace

bool Vexa_AppHelper::isLoginGPGS_AGC() const { return Games().IsSignedIn(); }

void Vexa_AppHelper::Init_GPGS_AGC(std::function<void(bool)> loginCallback) {
    Callback_LoginGPGSAGC = std::move(loginCallback);
    std::weak_ptr<bool> alive = m_alive;
    Games().SignIn(true, [this, alive](bool result) {
        if (alive.expired()) return;
        if (result) {
            // Must come before ConnectIdentity, which passes m_userId on to the cloud connection.
            m_userId = Games().LocalPlayer().id;
            ConnectIdentity();
            RemoteSignInPlayer();
            GPGS_AGC_GetUserNickName({});
        }
        // Runs for failure as well as success, and does not wait for the nickname, which may still
        // be on its way.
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
    // Ends on a name, after ten seconds of frame time, or on sign-out, so it cannot wait for ever.
    while (name.empty() && budget > 0 && isLoginGPGS_AGC()) {
        co_await platform::NextFrame();
        budget -= platform::Time::deltaTime();
        name = Games().LocalPlayer().name;
    }
    // Signed out meanwhile: the device's name stays.
    if (isLoginGPGS_AGC()) m_nickname = name;
    // The callback gets an empty string when the wait ran out without a name.
    if (callback) callback(name);
}

void Vexa_AppHelper::GPGS_AGC_GetUserPic(std::function<void(std::shared_ptr<const platform::render::Sprite>)> callback) {
    if (!IsMobilePlatform() || !isLoginGPGS_AGC()) {
        if (callback) callback(nullptr);
        return;
    }
    StartTask(UserPicWait(std::move(callback)));
}

platform::Task Vexa_AppHelper::UserPicWait(
    std::function<void(std::shared_ptr<const platform::render::Sprite>)> callback) {
    // A picture file is read once per path, so a file that is no picture is
    // not read (and logged) again every frame of the wait.
    std::string triedPath;
    std::shared_ptr<platform::render::Texture> picture;
    auto read = [&] {
        const std::string path = Games().LocalPlayer().picture;
        // An empty path means the picture is not there yet; a new path is tried even after an
        // earlier one failed.
        if (path.empty() || path == triedPath) return;
        triedPath = path;
        picture = platform::render::LoadImageFile(path);
    };
    float budget = 30.0f;
    // Tried once before the loop, so a picture already on the device costs no frame of waiting.
    read();
    while (!picture && budget > 0) {
        co_await platform::NextFrame();
        budget -= platform::Time::deltaTime();
        read();
    }
    if (!callback) co_return;
    if (!picture) {
        // Null tells the caller that no readable picture came within the thirty seconds.
        callback(nullptr);
        co_return;
    }
    auto sprite = std::make_shared<platform::render::Sprite>();
    sprite->name = "user_picture";
    sprite->rect = {0, 0, picture->width(), picture->height()};
    sprite->pivot = {0.5f, 0.5f};
    sprite->texture = std::move(picture);
    callback(std::move(sprite));
}

bool Vexa_AppHelper::GPGS_AGC_UnlockAchievement(const std::string& achievId, double per,
                                                std::function<void(bool)> answered) {
    // The service refuses an achievement without an id; nothing is sent then.
    if (!IsMobilePlatform() || !isLoginGPGS_AGC() || achievId.empty()) {
        if (answered) answered(false);
        return false;
    }
    // Progress is capped at 100 percent, so 250 is sent as 100; smaller values pass unchanged.
    Games().ReportProgress(achievId, std::min(per, 100.0), [achievId, answered = std::move(answered)](bool ok) {
        if (!ok) LUMO_LOG_ERROR("achievement report refused: " + achievId);
        if (answered) answered(ok);
    });
    // True means the report was sent, not that it was accepted; the service's verdict comes
    // through the callback.
    return true;
}

void Vexa_AppHelper::GPGS_AddAchievement(const std::string& achievId, int increase) {
    // Zero and negative steps are dropped here and never reach the service.
    if (isLoginGPGS_AGC() && increase > 0) Games().Increment(achievId, increase);
}

void Vexa_AppHelper::GPGS_AGC_ShowAchievementUI() {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().ShowAchievementsUI();
}

void Vexa_AppHelper::GPGS_AGC_ShowLeaderboardUI(const std::string& boardId) {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().ShowLeaderboardUI(boardId);
}

bool Vexa_AppHelper::CanShowLeaderboardUI() const {
    // Asks for an overlay on top of the usual conditions, so a caller can hide the button where
    // nothing would open.
    return IsMobilePlatform() && isLoginGPGS_AGC() && Games().HasOverlay();
}

void Vexa_AppHelper::GPGS_AGC_SendLeaderboardScore(int64_t score, const std::string& boardId) {
    if (IsMobilePlatform() && isLoginGPGS_AGC()) Games().SubmitScore(boardId, score);
}

void Vexa_AppHelper::GPGS_SignOut() {
    Games().SignOut();
    // The player's id and name leave with the sign-in.
    m_userId = m_evUuid;
    // The guest name uses the id's last four characters: an id ending in 9f3c gives "User9f3c",
    // and an id of four or fewer is used whole.
    m_nickname = "User" + (m_evUuid.size() > 4 ? m_evUuid.substr(m_evUuid.size() - 4) : m_evUuid);
    // Called after m_userId is back to the guest id, so the connection stops stating the player's.
    ConnectIdentity();
    if (m_link) m_link->SignOut({});
}

void Vexa_AppHelper::ResetAllAchievements() {
    if (!IsMobilePlatform() || !isLoginGPGS_AGC()) return;
}

int Vexa_AppHelper::GetCloudVariable(const std::string& name) const {
    // Zero is the fallback passed for the lookup, so a result of 0 does not show whether the
    // variable was ever set.
    return static_cast<int>(Games().GetCloudInt(name, 0));
}

void Vexa_AppHelper::SetCloudVariable(const std::string& name, int value) { Games().SetCloudInt(name, value); }
