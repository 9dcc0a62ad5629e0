#pragma once
// The battle functions: the PvP match queue and rooms ("pvp-call..."), and
// the Survival rooms ("survival-call..."). They run wherever a Functions
// registry runs (lumo-server's data thread, or an embedded cloud), write
// with the database's admin access, and take the caller only from the
// call's authenticated context: "uid" must be the caller, "muid" a room the
// caller is in, and the owner's functions only from the owner the server
// wrote. Answers are JSON records {"code", "error", "error_msg", ...}.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/Functions.h"

namespace backend::battle {

// Time and one-shot timers of the thread the functions run on.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual double Now() const = 0;  // seconds, steady
    // Unix seconds: the times kept in rooms, which outlive this process and are read by other servers.
    virtual double Wall() const;
    virtual uint64_t After(double seconds, std::function<void()> task) = 0;
    virtual void Cancel(uint64_t id) = 0;
    // Runs `task` once the calls that came with this one have run, before
    // their answers go out (the server: later in its loop's round; here: on
    // the dispatch queue).
    virtual void Soon(std::function<void()> task);
    // A timer's work on a room, run the way a call on it runs: on a database shared with
    // other servers, under the room's `lock` after `paths` were read again as stored. False
    // when the work could not be run or its writes were not stored.
    virtual bool RunShared(const std::string& lock, const std::vector<std::string>& paths, std::function<void()> task);
};

class MatchQueue;

struct PvpOptions {
    double resultGraceSeconds = 3;   // after "gameover", the result comes without the late player
    double rematchCloseSeconds = 10;  // an unanswered rematch request closes
    double gameSeconds = 60;
    // A queue entry its device has not entered or asked again for within this is a ghost: the
    // device asks again after 2 s and leaves 2 s after an answer without a room.
    double queueWaitSeconds = 4;
    // A device whose entry is still unpaired this long after entering falls back to a game
    // against AI (asking again after 2 s, leaving 2 s later): an entry left or gone unpaired
    // after it, asked again for on the way, counts as that game, no more often than one
    // game's start and length allow (this plus gameSeconds).
    double fallbackSeconds = 4;
    // A room not in play this long after it was made is removed: the devices give up on its
    // set-up after 15 s and on its start 10 s later.
    double openSeconds = 45;
    // A room still in play this long after the game's own length is judged: the deal's
    // animations, the last report and its repeats fit well inside.
    double playSlackSeconds = 30;
    // A room with its result is removed this long after it, for the result screen's rematch.
    double keepSeconds = 60;
    std::shared_ptr<MatchQueue> queue;  // null: pairing on the tree (MakeTreeMatchQueue)
};

struct SurvivalOptions {
    int maxUsers = 10;
    int minParticipants = 7;
    int maxParticipants = 10;
    double silentDeadSeconds = 10;  // no heartbeat for this long in play: dead
    double healPerSecond = 20;      // the most hit points play can heal per second
    double healAllowance = 30;      // plus one stage-clear heal between beats
    // A room not in play this long after it was made is removed: the owner starts within
    // its 8 s countdown, a member gives up 12 s after reading the room data.
    double openSeconds = 60;
    // A room in play is removed this long after its last person went out, for the ranks asked.
    double keepSeconds = 60;
};

// With `resume`, the room deadlines a former run left in it are armed again once the scheduler runs
// (a room without one gets the deadline its phase and times give).
void RegisterPvp(platform::cloud::Functions& functions, Scheduler& scheduler, PvpOptions options = {},
                 platform::cloud::Database* resume = nullptr);
// A PvP player heard from neither by a heartbeat nor by a growing action stream for this
// long has gone. The game beats every 2 s when it sends no action, and keeps a game through
// 10 s offline or paused, back within a second of its link's return: 15 s leaves it that.
inline constexpr double kPvpSilentSeconds = 15;
// "pvp-callHeartBeat" and the watch that leaves a room for a player gone silent
// (backend/battle/PvpSilence.cpp). With `resume`, the rooms a former run left in play or
// with an open rematch are watched again once the scheduler runs.
void RegisterPvpSilenceWatch(platform::cloud::Functions& functions, Scheduler& scheduler,
                             double silentSeconds = kPvpSilentSeconds, platform::cloud::Database* resume = nullptr);
// With `resume`, the rooms a former run left in play are watched for silence again, and the others'
// deadlines armed again, once the scheduler runs.
void RegisterSurvival(platform::cloud::Functions& functions, Scheduler& scheduler, SurvivalOptions options = {},
                      platform::cloud::Database* resume = nullptr);

// A display name as the server keeps it: control characters and rich-text
// markup ("<...>") removed, at most `maxChars` characters.
std::string CleanName(std::string_view name, size_t maxChars = 20);

// The answer text of a function: {"code":code,"error":"","error_msg":""} plus `extra`.
std::string Answer(int code, const nlohmann::json& extra = nlohmann::json::object(), std::string_view error = {});
// Answers a call with Answer(code, extra).
void Ok(const platform::cloud::Reply& reply, int code, const nlohmann::json& extra = nlohmann::json::object());
// Refuses a call with the error `code` and `message`.
void Refuse(const platform::cloud::Reply& reply, platform::cloud::ErrorCode code, std::string message);
// The call parameter `key` when it is a string; "" otherwise.
std::string Text(const nlohmann::json& params, const char* key);

}  // namespace backend::battle
