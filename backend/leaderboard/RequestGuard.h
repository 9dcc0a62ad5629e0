#pragma once
// The checks every leaderboard request passes before it is read: the client
// key, a timestamp within the window of the server's clock and the signature
// (compared in constant time). A write also claims its signature once it is
// otherwise accepted: a signature already claimed while it could still be
// valid is a replay. Reads are not claimed: they are public and change
// nothing, and two players reading the same page in the same millisecond
// send the same signature. Any thread.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "backend/leaderboard/LeaderboardSettings.h"

namespace backend::leaderboard {

enum class Verdict { Ok, NotConfigured, BadKey, BadTimestamp, BadSignature, Replay, Busy };

class RequestGuard {
public:
    explicit RequestGuard(const LeaderboardSettings& settings) : m_settings(settings) {}

    Verdict Check(std::string_view clientKey, std::string_view timestamp, std::string_view signature,
                  std::string_view method, std::string_view path, int64_t nowMs);
    // Ok when the (checked) signature is new, and remembers it for two
    // windows (a timestamp may be a window ahead of the clock when it arrives).
    Verdict Claim(const std::string& signature, int64_t nowMs);

private:
    const LeaderboardSettings& m_settings;
    std::mutex m_mutex;
    std::unordered_set<std::string> m_seen;
    std::deque<std::pair<int64_t, std::string>> m_order;  // by arrival
};

const char* VerdictText(Verdict verdict);

}  // namespace backend::leaderboard
