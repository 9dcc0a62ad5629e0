/*
 * Runs the sign-in state that the other operations depend on and delivers their answers. SignIn
 * picks a profile and sets the player from a queued task; after that Current leads to that
 * player's record and CanUse lets operations through. Queued tasks hold a weak_ptr to alive_,
 * which expires with the service, so a task that outlives it neither touches members nor calls
 * back. lastSignedIn_ is saved while signedIn_ is not, so a new process has to call SignIn again.
 */
#include "platform/gamesvc/GamesService.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Guid.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/gamesvc/Assertion.h"
#include "platform/storage/DataFolder.h"

namespace platform::gamesvc {
namespace {

// Held by pointer so that Reset can destroy the service and the next Instance call builds a new
// one from the file. References obtained before a Reset are no longer valid after it.
std::unique_ptr<GamesService>& Slot() {
    static std::unique_ptr<GamesService> instance;
    return instance;
}

}  // namespace

GamesService& GamesService::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<GamesService>(DataFolder::Path());
    return *slot;
}

void GamesService::Reset() { Slot().reset(); }

GamesService::GamesService(std::filesystem::path dataFolder) : folder_(std::move(dataFolder)) { Load(); }

GamesService::~GamesService() { *alive_ = false; }

// The settings' player when one is named; otherwise the guest of this data
// folder, generated on the first sign-in and kept from then on.
Player GamesService::ResolveProfile() {
    const Settings& settings = Settings::Instance();
    const std::string id = settings.GetString("gamesvc.player_id");
    if (!id.empty()) {
        std::string name = settings.GetString("gamesvc.player_name");
        return {id, name.empty() ? "Player" : name, settings.GetString("gamesvc.player_picture")};
    }
    // Saved at once, so the same guest comes back on the next run. A guid ending in 9a3f gives the
    // name Guest9a3f.
    if (!guest_) {
        const std::string guid = NewGuidText();
        guest_ = Player{"guest-" + guid, "Guest" + guid.substr(guid.size() - 4), ""};
        Save();
    }
    return *guest_;
}

void GamesService::SignIn(bool interactive, Done done) {
    // A silent sign-in with nobody remembered has to stop before ResolveProfile, which could
    // otherwise generate and save a guest.
    if (Fails(Operation::SignIn) || (!interactive && lastSignedIn_.empty())) return Answer(std::move(done), false);
    Player profile = ResolveProfile();
    // When "a" is remembered but the settings now name "b", only an interactive call lets "b" in.
    if (!interactive && profile.id != lastSignedIn_) return Answer(std::move(done), false);
    // The state changes when the answer arrives, as it would from the network.
    Dispatch::Post([this, alive = std::weak_ptr<bool>(alive_), profile = std::move(profile),
                    done = std::move(done)]() mutable {
        if (alive.expired()) return;
        player_ = std::move(profile);
        signedIn_ = true;
        signInMillis_ = Clock::UtcNowUnixMillis();
        lastSignedIn_ = player_.id;
        // Creates an empty record for a new player, so the const Current finds one; an existing
        // record is left alone.
        players_[player_.id];
        Save();
        if (done) done(true);
    });
}

void GamesService::SignOut() {
    if (!signedIn_ && lastSignedIn_.empty()) return;
    signedIn_ = false;
    player_ = {};
    // Forgetting the player is what makes later silent sign-ins fail. The guest profile stays, so
    // an interactive sign-in can bring the same guest back.
    lastSignedIn_.clear();
    Save();
}

Player GamesService::LocalPlayer() const {
    if (!signedIn_) return {};
    Player player = player_;
    // With a delay of 2 seconds and a sign-in at 10000 ms, the name is empty up to 11999 and
    // present from 12000. Only this copy is blanked; SubmitScore still stores the full name.
    if (Clock::UtcNowUnixMillis() < signInMillis_ + nameDelayMillis_) player.name.clear();
    return player;
}

void GamesService::RequestServerAssertion(std::string installId,
                                          std::function<void(bool ok, const std::string& assertion)> done) {
    std::optional<std::string> assertion;
    if (CanUse(Operation::SignIn) && !installId.empty()) {
        const Settings& settings = Settings::Instance();
        const std::string key = settings.GetString("gamesvc.signing_key");
        // Static, so the error is logged once per process, even across a Reset.
        static bool told = false;
        if (!IsKeyText(key)) {
            if (!told) LUMO_LOG_ERROR("gamesvc: no signing key (gamesvc.signing_key); game servers cannot be told who signed in");
            told = true;
        } else {
            // The service's own clock, as the server reads it: never the game's test clock.
            const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch()).count();
            assertion = SignAssertion(key, {player_.id, std::move(installId),
                                            settings.GetString("gamesvc.audience", kDefaultAudience),
                                            now + kAssertionSeconds});
        }
    }
    // Every failure above arrives here without an assertion and is reported as false with an empty
    // string.
    Dispatch::Post([alive = std::weak_ptr<bool>(alive_), done = std::move(done), assertion = std::move(assertion)] {
        if (!alive.expired() && done) done(assertion.has_value(), assertion.value_or(std::string()));
    });
}

GamesService::PlayerData* GamesService::Current() {
    if (!signedIn_) return nullptr;
    return &players_[player_.id];
}

const GamesService::PlayerData* GamesService::Current() const {
    if (!signedIn_) return nullptr;
    auto it = players_.find(player_.id);
    return it == players_.end() ? nullptr : &it->second;
}

int64_t GamesService::GetCloudInt(std::string_view name, int64_t def) const {
    const PlayerData* data = Current();
    if (!data) return def;
    auto it = data->variables.find(name);
    return it == data->variables.end() ? def : it->second;
}

bool GamesService::SetCloudInt(std::string_view name, int64_t value) {
    PlayerData* data = Current();
    if (!data || name.empty()) return false;
    data->variables[std::string(name)] = value;
    return true;
}

// Writes the whole file. Any other Save, such as the one after a score, stores changed variables
// too.
void GamesService::SaveCloudVariables(Done done) {
    Answer(std::move(done), CanUse(Operation::CloudVariables) && Save());
}

bool GamesService::ShowLeaderboardUI(std::string_view boardId) {
    if (!signedIn_) return false;
    OverlayRequest request{OverlayRequest::Kind::Leaderboards, std::string(boardId)};
    // The listener is looked up when the task runs, so the true returned below means the request
    // was queued, not that anything was shown.
    Dispatch::Post([this, alive = std::weak_ptr<bool>(alive_), request] {
        if (!alive.expired() && overlayListener_) overlayListener_(request);
    });
    return true;
}

bool GamesService::ShowAchievementsUI() {
    if (!signedIn_) return false;
    Dispatch::Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired() && overlayListener_) overlayListener_({OverlayRequest::Kind::Achievements, {}});
    });
    return true;
}

void GamesService::SetOverlayListener(std::function<void(const OverlayRequest&)> listener) {
    overlayListener_ = std::move(listener);
}

void GamesService::SetFailure(Operation operation, bool fail) {
    // Removing first keeps at most one entry per operation, so a single call with false lifts the
    // failure however often it was set.
    std::erase(failing_, operation);
    if (fail) failing_.push_back(operation);
}

bool GamesService::Fails(Operation operation) const {
    return std::find(failing_.begin(), failing_.end(), operation) != failing_.end();
}

// The work is already finished by now; only the news of it waits for the queue.
void GamesService::Answer(Done done, bool ok) {
    if (!done) return;
    Dispatch::Post([alive = std::weak_ptr<bool>(alive_), done = std::move(done), ok] {
        if (!alive.expired()) done(ok);
    });
}

}  // namespace platform::gamesvc
