#pragma once
// The checks every leaderboard request passes before it is read: the client
// key, a timestamp within the window of the server's clock and the signature
// (compared in constant time). A write that is otherwise accepted is then
// held to its callers' rates and claims its signature once: a signature
// already claimed while it could still be valid is a replay. Reads are not
// claimed: they are public and change nothing, and two players reading the
// same page in the same millisecond send the same signature. Any thread.
//
// The claims live in the board store (shared by every server of it, kept
// across restarts) until the signature's timestamp leaves the window, and
// are forgotten after that. The rates live in this process: each player and
// each install may write `writesPerMinute` times in any minute, and one
// caller over its rate holds back no one else.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/leaderboard/BoardStore.h"
#include "backend/leaderboard/LeaderboardSettings.h"

namespace backend::leaderboard {

enum class Verdict { Ok, NotConfigured, BadKey, BadTimestamp, BadSignature, Replay, TooMany, StoreFailed };

class RequestGuard {
public:
    RequestGuard(const LeaderboardSettings& settings, BoardStore& store) : m_settings(settings), m_store(store) {}

    Verdict Check(std::string_view clientKey, std::string_view timestamp, std::string_view signature,
                  std::string_view method, std::string_view path, int64_t nowMs);
    // Ok when every one of `callers` (a player's and an install's key) has
    // written fewer than its rate in the minute before `nowMs`; the write is
    // then counted for each. TooMany counts nothing.
    Verdict Admit(const std::vector<std::string>& callers, int64_t nowMs);
    // Ok when the (checked) signature of `timestamp` is new; it stays taken
    // until the timestamp leaves the window.
    Verdict Claim(const std::string& signature, std::string_view timestamp, int64_t nowMs);
    // What Claim takes, for a store write that takes it along with its row
    // (BoardStore::SubmitClaimed); nothing for a timestamp that is no number.
    // Forgets the expired claims when that is due, as Claim does.
    std::optional<SignatureClaim> ClaimOf(const std::string& signature, std::string_view timestamp, int64_t nowMs);

private:
    const LeaderboardSettings& m_settings;
    BoardStore& m_store;
    std::mutex m_mutex;  // the rates
    std::unordered_map<std::string, std::deque<int64_t>> m_writes;  // per caller, its last writes in order
    int64_t m_writesSweptMs = 0;
    std::atomic<int64_t> m_claimsSweptMs{0};
};

const char* VerdictText(Verdict verdict);

}  // namespace backend::leaderboard
