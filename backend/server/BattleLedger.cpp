/*
 * Records battles as named marks under a player's day and adds them up again per day. Both
 * recording functions write through the same path, the one for AI games first looking for a mark
 * too close in time. Since a mark is keyed by its battle's name, writing it twice on one day
 * leaves one member.
 */
#include "backend/server/BattleLedger.h"

#include "platform/cloud/DatabasePath.h"

namespace backend {

namespace {

// Dividing Unix milliseconds by this gives the day number: 1,700,000,000,000 falls on day 19675.
constexpr int64_t kDayMs = 86'400'000;

// What one member of a day counts: a battle mark 1, a count carried over that many.
int64_t Battles(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return value.is_number_integer() ? value.get<int64_t>() : 0;
}

}  // namespace

std::string BattleDaysPath(const std::string& uid) { return "_battle/played/" + uid; }

platform::cloud::Error RecordBattle(platform::cloud::Database& database, const std::string& uid,
                                    const std::string& battle, int64_t nowMs) {
    using platform::cloud::ErrorCode;
    if (!platform::cloud::IsValidKey(uid) || !platform::cloud::IsValidKey(battle))
        return platform::cloud::MakeError(ErrorCode::InvalidPath, "no battle of " + uid);
    const std::string day = BattleDaysPath(uid) + "/" + std::to_string(nowMs / kDayMs);
    // A day kept as a bare count keeps it, as a member beside the marks.
    if (const nlohmann::json count = database.Get(day); count.is_number_integer())
        return database.Set(day, {{"counted", count}, {battle, true}});
    return database.Set(day + "/" + battle, true);
}

platform::cloud::Error RecordAiBattle(platform::cloud::Database& database, const std::string& uid, int64_t enteredMs,
                                      int64_t nowMs, int64_t spacingMs, bool& counted) {
    // Cleared first, so a return without error but without a new mark still reports false.
    counted = false;
    if (!platform::cloud::IsValidKey(uid))
        return platform::cloud::MakeError(platform::cloud::ErrorCode::InvalidPath, "no battle of " + uid);
    // The spacing is far less than a day: the last two days hold the one counted last.
    const std::string prefix = "pvpai-";
    for (const int64_t day : {nowMs / kDayMs - 1, nowMs / kDayMs}) {
        const nlohmann::json marks = database.Get(BattleDaysPath(uid) + "/" + std::to_string(day));
        if (!marks.is_object()) continue;
        for (const auto& [name, unused] : marks.items()) {
            // At most 15 digits are accepted, so stoll below can neither throw nor overflow.
            if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 15 ||
                name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
                continue;
            const int64_t other = std::stoll(name.substr(prefix.size()));
            // Both bounds are exclusive: with a spacing of 60000 and a mark at 100000, an entry at
            // 159999 is not counted and one at 160000 is. A repeat of the same entry also stops
            // here.
            if (other > enteredMs - spacingMs && other < enteredMs + spacingMs) return {};
        }
    }
    // The name carries the entry time but the day comes from `nowMs`, so an entry made just before
    // midnight may be filed under the next day.
    if (platform::cloud::Error error = RecordBattle(database, uid, prefix + std::to_string(enteredMs), nowMs))
        return error;
    counted = true;
    return {};
}

std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid) {
    std::map<int64_t, int64_t> days;
    if (!platform::cloud::IsValidKey(uid)) return days;
    const nlohmann::json node = database.Get(BattleDaysPath(uid));
    if (!node.is_object()) return days;
    for (const auto& [day, battles] : node.items()) {
        // Keys that are not plain day numbers are skipped, and the length limit keeps stoll in
        // range.
        if (day.empty() || day.size() > 12 || day.find_first_not_of("0123456789") != std::string::npos) continue;
        int64_t count = 0;
        if (battles.is_object()) {
            for (const auto& [unused, value] : battles.items()) count += Battles(value);
        } else if (battles.is_number_integer()) {
            count = battles.get<int64_t>();
        } else {
            continue;
        }
        // Added rather than assigned, since keys such as "7" and "07" parse to the same day.
        days[std::stoll(day)] += count;
    }
    return days;
}

}  // namespace backend
