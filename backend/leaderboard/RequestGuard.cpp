/*
 * Decides whether a leaderboard request may go on, in stages, and names the reason when it may
 * not. Check works from the settings and its arguments alone; Admit counts each caller's recent
 * writes in memory under the mutex; Claim records the signature in the store. Check has to come
 * first for a write, since Claim and ClaimOf do not verify the signature they are given. The time
 * of the last claim sweep is an atomic apart from the mutex, so no store call is made under the
 * lock.
 */
#include "backend/leaderboard/RequestGuard.h"

#include "platform/net/RequestSignature.h"

namespace backend::leaderboard {

namespace {

constexpr int64_t kRateSpanMs = 60'000;
// Expired claims are forgotten at most this often (by the write that finds it due).
constexpr int64_t kClaimSweepMs = 10'000;

}  // namespace

Verdict RequestGuard::Check(std::string_view clientKey, std::string_view timestamp, std::string_view signature,
                            std::string_view method, std::string_view path, int64_t nowMs) {
    if (!m_settings.Usable()) return Verdict::NotConfigured;
    if (!platform::net::ConstantTimeEquals(clientKey, m_settings.clientKey)) return Verdict::BadKey;
    const auto sent = ParseInteger(timestamp);
    // A leading minus is refused on its own account, since "-0" would not count as negative.
    if (!sent || *sent < 0 || timestamp.front() == '-') return Verdict::BadTimestamp;
    const int64_t skew = *sent > nowMs ? *sent - nowMs : nowMs - *sent;
    if (skew > m_settings.timestampWindowMs) return Verdict::BadTimestamp;
    // Signs the timestamp's text as it was received, not the parsed number, so "007" and "7" need
    // different signatures.
    const std::string expected = platform::net::SignRequest(m_settings.clientSecret, timestamp, method, path);
    if (!platform::net::ConstantTimeEquals(signature, expected)) return Verdict::BadSignature;
    return Verdict::Ok;
}

Verdict RequestGuard::Admit(const std::vector<std::string>& callers, int64_t nowMs) {
    std::lock_guard lock(m_mutex);
    // A write exactly a minute old no longer counts: at 100,000 this is 40,000, so one from 40,000
    // is dropped and one from 40,001 stays.
    const int64_t since = nowMs - kRateSpanMs;
    // Callers quiet for a whole minute are dropped, so the table holds only who writes now.
    if (nowMs - m_writesSweptMs >= kRateSpanMs) {
        for (auto it = m_writes.begin(); it != m_writes.end();)
            it = it->second.empty() || it->second.back() <= since ? m_writes.erase(it) : std::next(it);
        m_writesSweptMs = nowMs;
    }
    for (const std::string& caller : callers) {
        auto it = m_writes.find(caller);
        if (it == m_writes.end()) continue;
        std::deque<int64_t>& times = it->second;
        while (!times.empty() && times.front() <= since) times.pop_front();
        if (static_cast<int64_t>(times.size()) >= m_settings.writesPerMinute) return Verdict::TooMany;
    }
    // Counted in a second pass, once no caller has been refused; counting in the first would
    // charge a player for a write that the install's rate then turns away.
    for (const std::string& caller : callers) m_writes[caller].push_back(nowMs);
    return Verdict::Ok;
}

std::optional<SignatureClaim> RequestGuard::ClaimOf(const std::string& signature, std::string_view timestamp,
                                                   int64_t nowMs) {
    const auto sent = ParseInteger(timestamp);
    if (!sent) return std::nullopt;
    int64_t swept = m_claimsSweptMs.load();
    // Of the threads that find the sweep due together, the one whose exchange succeeds runs it;
    // the others go straight on.
    if (nowMs - swept >= kClaimSweepMs && m_claimsSweptMs.compare_exchange_strong(swept, nowMs))
        m_store.ForgetClaims(nowMs);
    // Check takes the timestamp up to a window either side of the clock: past
    // its end the signature is refused as stale, so nothing need remember it.
    return SignatureClaim{signature, *sent + m_settings.timestampWindowMs};
}

Verdict RequestGuard::Claim(const std::string& signature, std::string_view timestamp, int64_t nowMs) {
    const auto claim = ClaimOf(signature, timestamp, nowMs);
    if (!claim) return Verdict::BadTimestamp;
    const auto fresh = m_store.Claim(claim->signature, claim->untilMs);
    if (!fresh) return Verdict::StoreFailed;
    return *fresh ? Verdict::Ok : Verdict::Replay;
}

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok: return "ok";
        case Verdict::NotConfigured: return "the leaderboard has no client key or secret set";
        case Verdict::BadKey: return "unknown client key";
        case Verdict::BadTimestamp: return "timestamp missing or outside the allowed window";
        case Verdict::BadSignature: return "bad signature";
        case Verdict::Replay: return "request already seen";
        case Verdict::TooMany: return "too many writes from this player or install; try again later";
        case Verdict::StoreFailed: return "storage failed";
    }
    return "refused";
}

}  // namespace backend::leaderboard
