#pragma once
// The platform games service, run locally: sign-in of one player, score
// boards, achievements and cloud integer variables, kept in "gamesvc.json" in
// the data folder (written atomically after every change).
//
// The player is the one the settings name ("gamesvc.player_id",
// "gamesvc.player_name", "gamesvc.player_picture": an image file), or else a
// guest profile generated once and kept in the file. Every operation that the
// real service answers over the network answers here through the dispatch
// queue, in a later frame, never inside the call. Operations other than
// sign-in fail while no player is signed in.
//
// The leaderboard and achievement overlays are the game's own lists: the
// Show* calls raise an OverlayRequest that the UI listens for, and the data
// to list comes from LoadScores and Achievements.
//
// A game server learns who signed in from an assertion (Assertion.h) the
// service signs with its key, the setting "gamesvc.signing_key", for the
// server the setting "gamesvc.audience" names.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gamesvc {

struct Player {
    std::string id;
    std::string name;
    std::string picture;  // path of an image file; empty when the player has none
};

struct ScoreEntry {
    std::string playerId;
    std::string playerName;
    int64_t score = 0;
    int64_t unixMillis = 0;  // when this best score was submitted
    int rank = 0;            // 1 for the best; ties keep the earlier submission ahead
};

struct LeaderboardPage {
    std::string boardId;
    std::vector<ScoreEntry> top;        // best first, at most the count asked for
    std::optional<ScoreEntry> player;   // the signed-in player's entry, wherever it ranks
    int totalEntries = 0;
};

struct Achievement {
    std::string id;
    double percent = 0;     // 0..100; never goes down
    int currentSteps = 0;
    int totalSteps = 0;     // 0 for an achievement that is not incremental
    bool unlocked = false;
    bool hidden = false;    // hidden until revealed or unlocked
    int64_t unlockedUnixMillis = 0;
};

struct OverlayRequest {
    enum class Kind { Leaderboards, Achievements };
    Kind kind = Kind::Leaderboards;
    std::string boardId;  // empty: every board
};

// Operations whose failure tests can force.
enum class Operation { SignIn, SubmitScore, LoadScores, Achievements, CloudVariables };

class GamesService {
public:
    static constexpr const char* kFileName = "gamesvc.json";
    // Increments of an achievement that was never defined count in
    // hundredths, so each step is one percent.
    static constexpr int kDefaultTotalSteps = 100;
    static constexpr const char* kDefaultAudience = "lumo-server";
    // How long an assertion holds: long enough to reach the server.
    static constexpr int64_t kAssertionSeconds = 300;

    using Done = std::function<void(bool ok)>;

    static GamesService& Instance();
    static void Reset();

    explicit GamesService(std::filesystem::path dataFolder);
    ~GamesService();
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;

    // Interactive sign-in always lets the player in; a silent one only a
    // player who signed in before and did not sign out since.
    void SignIn(bool interactive, Done done);
    void SignOut();
    bool IsSignedIn() const { return signedIn_; }
    // The signed-in player (empty fields when signed out). The name reads
    // empty until the name delay has passed.
    Player LocalPlayer() const;
    // A signed assertion that the signed-in player signed in on `installId`.
    // Fails signed out and without a signing key (told once).
    void RequestServerAssertion(std::string installId, std::function<void(bool ok, const std::string& assertion)> done);

    // Keeps the player's best (highest) score of the board.
    void SubmitScore(std::string_view boardId, int64_t score, Done done = {});
    void LoadScores(std::string_view boardId, int count,
                    std::function<void(bool ok, const LeaderboardPage& page)> done);
    std::vector<std::string> LeaderboardIds() const;

    // Achievements not defined are created on first report: plain ones by
    // Unlock/ReportProgress, incremental ones (kDefaultTotalSteps) by Increment.
    void DefineAchievement(std::string_view id, int totalSteps, bool hidden = false);
    // Progress in percent, clamped to 0..100; 100 unlocks. Progress never goes back.
    void ReportProgress(std::string_view id, double percent, Done done = {});
    void Unlock(std::string_view id, Done done = {});
    // Adds steps (> 0); the achievement unlocks when they reach its total.
    void Increment(std::string_view id, int steps, Done done = {});
    void Reveal(std::string_view id, Done done = {});
    // The signed-in player's achievements: defined ones and reported ones, by id.
    std::vector<Achievement> Achievements() const;
    std::optional<Achievement> FindAchievement(std::string_view id) const;

    // Cloud variables of the signed-in player. Set changes the local copy;
    // SaveCloudVariables keeps the set. Signed out, Get answers `def` and Set
    // is refused.
    int64_t GetCloudInt(std::string_view name, int64_t def = 0) const;
    bool SetCloudInt(std::string_view name, int64_t value);
    void SaveCloudVariables(Done done = {});

    // Signed out, these do nothing and answer false; otherwise the listener
    // gets the request in a later frame.
    bool ShowLeaderboardUI(std::string_view boardId);
    bool ShowAchievementsUI();
    void SetOverlayListener(std::function<void(const OverlayRequest&)> listener);
    // Something shows the overlays: without a listener a Show* call shows nothing.
    bool HasOverlay() const { return static_cast<bool>(overlayListener_); }

    // Tests.
    void SetFailure(Operation operation, bool fail);
    // The player's name reads empty for this long after each sign-in.
    void SetNameDelaySeconds(double seconds) { nameDelayMillis_ = static_cast<int64_t>(seconds * 1000); }

private:
    struct PlayerData {
        std::map<std::string, Achievement, std::less<>> achievements;
        std::map<std::string, int64_t, std::less<>> variables;
    };
    struct Definition {
        int totalSteps = 0;
        bool hidden = false;
    };

    void Load();
    bool Save();
    Player ResolveProfile();
    PlayerData* Current();
    const PlayerData* Current() const;
    Achievement& AchievementFor(PlayerData& data, std::string_view id, int stepsIfNew);
    bool Fails(Operation operation) const;
    bool CanUse(Operation operation) const { return signedIn_ && !Fails(operation); }
    void Answer(Done done, bool ok);
    template <class Change>
    void ChangeAchievement(std::string_view id, Done done, Change change);

    std::filesystem::path folder_;
    std::optional<Player> guest_;
    std::string lastSignedIn_;  // the player a silent sign-in lets back in
    Player player_;
    bool signedIn_ = false;
    int64_t signInMillis_ = 0;
    int64_t nameDelayMillis_ = 0;
    std::map<std::string, std::vector<ScoreEntry>, std::less<>> boards_;
    std::map<std::string, PlayerData, std::less<>> players_;
    std::map<std::string, Definition, std::less<>> definitions_;
    std::function<void(const OverlayRequest&)> overlayListener_;
    std::vector<Operation> failing_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::gamesvc
