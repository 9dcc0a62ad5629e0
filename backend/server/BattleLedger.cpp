#include "backend/server/BattleLedger.h"

#include "platform/cloud/DatabasePath.h"

namespace backend {

namespace {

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

std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid) {
    std::map<int64_t, int64_t> days;
    if (!platform::cloud::IsValidKey(uid)) return days;
    const nlohmann::json node = database.Get(BattleDaysPath(uid));
    if (!node.is_object()) return days;
    for (const auto& [day, battles] : node.items()) {
        if (day.empty() || day.size() > 12 || day.find_first_not_of("0123456789") != std::string::npos) continue;
        int64_t count = 0;
        if (battles.is_object()) {
            for (const auto& [unused, value] : battles.items()) count += Battles(value);
        } else if (battles.is_number_integer()) {
            count = battles.get<int64_t>();
        } else {
            continue;
        }
        days[std::stoll(day)] += count;
    }
    return days;
}

}  // namespace backend
