#include "backend/leaderboard/RequestGuard.h"

#include "platform/net/RequestSignature.h"

namespace backend::leaderboard {

Verdict RequestGuard::Check(std::string_view clientKey, std::string_view timestamp, std::string_view signature,
                            std::string_view method, std::string_view path, int64_t nowMs) {
    if (!m_settings.Usable()) return Verdict::NotConfigured;
    if (!platform::net::ConstantTimeEquals(clientKey, m_settings.clientKey)) return Verdict::BadKey;
    const auto sent = ParseInteger(timestamp);
    if (!sent || *sent < 0 || timestamp.front() == '-') return Verdict::BadTimestamp;
    const int64_t skew = *sent > nowMs ? *sent - nowMs : nowMs - *sent;
    if (skew > m_settings.timestampWindowMs) return Verdict::BadTimestamp;
    const std::string expected = platform::net::SignRequest(m_settings.clientSecret, timestamp, method, path);
    if (!platform::net::ConstantTimeEquals(signature, expected)) return Verdict::BadSignature;
    return Verdict::Ok;
}

Verdict RequestGuard::Claim(const std::string& signature, int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    const int64_t keep = 2 * m_settings.timestampWindowMs;
    while (!m_order.empty() && m_order.front().first + keep < nowMs) {
        m_seen.erase(m_order.front().second);
        m_order.pop_front();
    }
    if (m_seen.count(signature)) return Verdict::Replay;
    // Full: refuse rather than forget a signature that could still be replayed.
    if (m_seen.size() >= m_settings.replayCacheMax) return Verdict::Busy;
    m_seen.insert(signature);
    m_order.emplace_back(nowMs, signature);
    return Verdict::Ok;
}

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok: return "ok";
        case Verdict::NotConfigured: return "the leaderboard has no client key or secret set";
        case Verdict::BadKey: return "unknown client key";
        case Verdict::BadTimestamp: return "timestamp missing or outside the allowed window";
        case Verdict::BadSignature: return "bad signature";
        case Verdict::Replay: return "request already seen";
        case Verdict::Busy: return "too many requests";
    }
    return "refused";
}

}  // namespace backend::leaderboard
