#include "backend/server/BattleLedger.h"

#include "platform/cloud/DatabasePath.h"

namespace backend {

namespace {

constexpr int64_t kDayMs = 86'400'000;

}  // namespace

std::string BattleDaysPath(const std::string& uid) { return "_battle/played/" + uid; }

void RecordBattle(platform::cloud::Database& database, const std::string& uid, int64_t nowMs) {
    if (!platform::cloud::IsValidKey(uid)) return;
    const std::string path = BattleDaysPath(uid) + "/" + std::to_string(nowMs / kDayMs);
    const nlohmann::json count = database.Get(path);
    database.Set(path, (count.is_number_integer() ? count.get<int64_t>() : 0) + 1);
}

std::map<int64_t, int64_t> BattleDays(const platform::cloud::Database& database, const std::string& uid) {
    std::map<int64_t, int64_t> days;
    if (!platform::cloud::IsValidKey(uid)) return days;
    const nlohmann::json node = database.Get(BattleDaysPath(uid));
    if (!node.is_object()) return days;
    for (const auto& [day, count] : node.items()) {
        if (!count.is_number_integer() || day.empty() || day.size() > 12 ||
            day.find_first_not_of("0123456789") != std::string::npos)
            continue;
        days[std::stoll(day)] += count.get<int64_t>();
    }
    return days;
}

}  // namespace backend
