/*
 * Turns the player's record into one JSON document and merges such a document back into the
 * record. Both directions walk the same tables of key and member pointer for the int statistics,
 * so a key is spelled once for writing and reading. Merge parses the text and hands the document
 * to one helper per section, all sharing a single flag, which a helper raises when the cloud copy
 * should be rewritten. The read helpers answer none for a value they cannot use, and the merge
 * step then leaves the device's value alone.
 */
#include "services/CloudSaveDocument.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "app/define/UserGameData.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace Vexa::CloudSaveDocument {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using AppDefine::StatisticsData;
using AppDefine::Crypt_Int;
using AppDefine::Crypt_Long;

// How a statistics member is merged.
enum class Rule { Larger, Smaller, Shortest, CurrentStreak };

// One row serves both directions: Statistics reads the member through the pointer to write the
// key, and MergeIntStat writes through it under the row's rule. The rule plays no part when the
// document is built.
struct IntStat {
    const char* key;
    Crypt_Int StatisticsData::*field;
    Rule rule;
};
struct LongStat {
    const char* key;
    Crypt_Long StatisticsData::*field;
};

// In the document's order; "survival_total_play" is handled with its average.
const IntStat kIntStatsHead[] = {
    {"total_won", &StatisticsData::Cnt_TotalWon, Rule::Larger},
    {"total_won_level", &StatisticsData::Cnt_TotalLevelChallengeClear, Rule::Larger},
    {"total_won_winning", &StatisticsData::Cnt_TotalWinningDealClear, Rule::Larger},
    {"total_lost", &StatisticsData::Cnt_TotalLost, Rule::Larger},
    {"winningtime_shortest", &StatisticsData::Sec_ShortestWinningTime, Rule::Shortest},
};
// The int tables break where a 64-bit total or the survival pair stands between them in the
// document. The ordered JSON type keeps insertion order, so joining two tables would move keys in
// the text.
const IntStat kIntStatsMid[] = {
    {"cardleft_most", &StatisticsData::Cnt_MostCardsLeft, Rule::Larger},
};
const IntStat kIntStatsMid2[] = {
    {"win_without_undo", &StatisticsData::Cnt_WinsWithoutUndo, Rule::Larger},
    {"highscore", &StatisticsData::HighScore, Rule::Larger},
};
const IntStat kIntStatsTail[] = {
    {"highest_cardrun", &StatisticsData::Cnt_HighestCardRun, Rule::Larger},
    {"highest_ordered_cardrun", &StatisticsData::Cnt_HighestOrderedCardRun, Rule::Larger},
    {"streak_current_level", &StatisticsData::Cnt_CurrentLevelWinStreak, Rule::CurrentStreak},
    {"streak_longest_level", &StatisticsData::Cnt_LongestLevelWinStreak, Rule::Larger},
    {"streak_current_daily", &StatisticsData::Cnt_CurrentDailyWinStreak, Rule::CurrentStreak},
    {"streak_longest_daily", &StatisticsData::Cnt_LongestDailyWinStreak, Rule::Larger},
    {"streak_current_winning", &StatisticsData::Cnt_CurrentWinningWinStreak, Rule::CurrentStreak},
    {"streak_longest_winning", &StatisticsData::Cnt_LongestWinningWinStreak, Rule::Larger},
    {"pvp_total_play", &StatisticsData::Cnt_Pvp_TotalPlay, Rule::Larger},
    {"pvp_total_won", &StatisticsData::Cnt_Pvp_TotalWon, Rule::Larger},
};
const IntStat kIntStatsBattle[] = {
    {"honorpoint", &StatisticsData::Cnt_HonorPoint, Rule::Larger},
    {"earn_battle_platinum", &StatisticsData::Cnt_Earn_Platinum, Rule::Larger},
    {"earn_battle_gold", &StatisticsData::Cnt_Earn_Gold, Rule::Larger},
    {"earn_battle_silver", &StatisticsData::Cnt_Earn_Silver, Rule::Larger},
    {"earn_battle_bronze", &StatisticsData::Cnt_Earn_Bronze, Rule::Larger},
};
// The best rank is the one member where a lower number is better, hence its own rule.
const IntStat kIntStatsEnd[] = {
    {"Cnt_Battle_TotalWon", &StatisticsData::Cnt_Battle_TotalWon, Rule::Larger},
    {"Cnt_Battle_TotalLose", &StatisticsData::Cnt_Battle_TotalLose, Rule::Larger},
    {"Cnt_Battle_BestScore", &StatisticsData::Cnt_Battle_BestScore, Rule::Larger},
    {"Cnt_Battle_BestRank", &StatisticsData::Cnt_Battle_BestRank, Rule::Smaller},
    {"Cnt_Battle_BestGrade", &StatisticsData::Cnt_Battle_BestGrade, Rule::Larger},
    {"Cnt_Battle_LongestWinStreak", &StatisticsData::Cnt_Battle_LongestWinStreak, Rule::Larger},
};

// Every value is read through its text form: a number may arrive as a string.
std::optional<int64_t> ReadLong(const Json& value) {
    // Floating-point numbers lose their fraction toward zero, so 2.9 reads as 2. Booleans, nulls,
    // arrays and objects give none.
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    int64_t parsed = 0;
    const char* begin = text.data();
    // std::from_chars does not accept a leading plus sign, so "+15" is parsed from its second
    // character.
    if (!text.empty() && text[0] == '+') ++begin;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), parsed);
    // The whole text must be used up: "12a" stops early and " 12" fails at once, since from_chars
    // skips no blanks. An empty string gives none as well.
    if (error != std::errc() || end != text.data() + text.size() || begin == end) return std::nullopt;
    return parsed;
}

// The range is checked on the 64-bit value before narrowing, so 3000000000 gives none instead of
// wrapping to a negative count.
std::optional<int32_t> ReadInt(const Json& value) {
    auto wide = ReadLong(value);
    if (!wide || *wide < INT32_MIN || *wide > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*wide);
}

std::optional<double> ReadDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    // std::stod throws when the text is no number or lies out of range, and both cases become
    // none. It also stops quietly at trailing text, which is why the used length is compared:
    // "2.3x" uses 3 of 4 characters and is refused.
    try {
        size_t used = 0;
        const std::string& text = value.get_ref<const std::string&>();
        double parsed = std::stod(text, &used);
        if (used != text.size()) return std::nullopt;
        return parsed;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Values of other kinds come back as their JSON text, so the number 7 reads as "7". Null reads as
// empty text, the same as an empty string.
std::string ReadText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// The pointer refers into the parsed document and is good only while that document lives. A key
// holding null still yields a pointer, so callers check the kind themselves.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A member holding a whole number of the document; none when absent or unreadable.
template <class T = int32_t>
std::optional<T> Number(const Json& object, const char* key) {
    const Json* member = Member(object, key);
    if (!member) return std::nullopt;
    if constexpr (std::is_same_v<T, int64_t>)
        return ReadLong(*member);
    else
        return ReadInt(*member);
}

// Merge rule "larger", with the mark on equal values the rule asks for.
template <class Crypt, class T>
void TakeLarger(Crypt& device, T cloud, bool& mark) {
    // Zero on the device counts as "nothing recorded" and takes the cloud's number without a mark,
    // even another zero. Device 5 with cloud 8 becomes 8 unmarked; device 5 with cloud 5 or 3
    // stays 5 and marks.
    if (device.Number() == 0 || cloud > device.Number())
        device.SetNumber(cloud);
    else
        mark = true;
}

// Forms a union: the device's ids keep their order and unknown cloud ids are appended once each,
// so nothing owned on the device is removed. An absent key or a value that is no array changes
// nothing.
void MergeSkins(std::vector<int32_t>& device, const Json& document, const char* key, bool& mark) {
    const Json* member = Member(document, key);
    if (!member || !member->is_array()) return;
    const size_t before = device.size();
    for (const Json& item : *member) {
        auto id = ReadInt(item);
        if (id && std::find(device.begin(), device.end(), *id) == device.end()) device.push_back(*id);
    }
    // The size was taken before the loop grew the list. A device that came with 3 ids against a
    // cloud array of 2 therefore asks for a rewrite.
    if (member->size() < before) mark = true;
}

// Equal values leave the mark alone here, unlike TakeLarger, and zero has no special meaning:
// device 120 with cloud 120 is quiet, with cloud 100 it marks, with cloud 150 it becomes 150.
void MergeLevels(AppDefine::UserGameData& data, const Json& document, bool& mark) {
    auto merge = [&](Crypt_Int& device, const char* key) {
        auto cloud = Number(document, key);
        if (!cloud) return;
        if (*cloud > device.Number())
            device.SetNumber(*cloud);
        else if (*cloud < device.Number())
            mark = true;
    };
    merge(data.Tier_Exp, "tier_exp");
}

// The later change wins whatever the difficulty is, so the value and its ticks must be stored
// together or the next comparison would judge a value by another one's time. A cloud copy without
// ticks counts as 0 and loses to a device with positive ticks. On equal ticks the cloud's value is
// taken.
void MergeDifficulty(AppDefine::UserGameData& data, const Json& document, bool& mark) {
    auto difficulty = Number(document, "game_difficulty");
    if (!difficulty) return;
    const int64_t ticks = Number<int64_t>(document, "game_diff_ticks").value_or(0);
    if (ticks < data.GameDiffTicks.Number()) {
        mark = true;
        return;
    }
    data.GameDifficulty.SetNumber(*difficulty);
    data.GameDiffTicks.SetNumber(ticks);
}

// Points, ticks and week describe one state and are replaced together or not at all. The ticks are
// compared before the season, so an older cloud copy marks even when its week is not the current
// one. On equal ticks the cloud's copy goes on to the season check.
void MergeBattlePoint(AppDefine::UserGameData& data, const Json& document, const CloudMergeSeason& season,
                      bool& mark) {
    auto points = Number(document, "battle_point");
    if (!points) return;
    const int64_t ticks = Number<int64_t>(document, "battle_point_ticks").value_or(0);
    const Json* weekMember = Member(document, "battle_point_week");
    const std::string week = weekMember ? ReadText(*weekMember) : std::string();
    platform::log::Write(platform::log::Level::Error,
                         platform::Format("BattlePointTicks  Device:{0}   Server:{1}", data.BattlePointTicks.Number(),
                                          ticks));
    if (ticks < data.BattlePointTicks.Number()) {
        mark = true;
        return;
    }
    // Points of another season are ignored without a mark.
    if (season.initialised && week != season.currentSeasonKey) return;
    data.BattlePoint.SetNumber(*points);
    data.BattlePointTicks.SetNumber(ticks);
    data.BattlePointWeek = week;
    // Reached only once the cloud's points have been accepted, so the callback hears the week now
    // held in the record. It may be unset, and calling an empty std::function would throw.
    if (season.savePlayedSeason) season.savePlayedSeason(week);
}

// "yyyy_MM" into (year, month); none unless exactly two numbers.
std::optional<std::pair<int, int>> MonthKey(const std::string& name) {
    // Exactly one underscore is allowed, so "2024_05_1" is refused. Wrapping each half as a JSON
    // string reuses ReadInt's text rules: "2024_05" gives 2024 and 5, and an empty half gives
    // none. The month's range is left to the caller.
    const size_t split = name.find('_');
    if (split == std::string::npos || name.find('_', split + 1) != std::string::npos) return std::nullopt;
    auto year = ReadInt(Json(name.substr(0, split)));
    auto month = ReadInt(Json(name.substr(split + 1)));
    if (!year || !month) return std::nullopt;
    return std::make_pair(*year, *month);
}

// Compares only year, month and day, so a time of day held in the stored date cannot make the same
// day appear twice.
bool HasDay(const std::vector<AppDefine::DailyChallengeData>& list, int year, int month, int day) {
    return std::any_of(list.begin(), list.end(), [&](const AppDefine::DailyChallengeData& d) {
        return d.Challenge_Date.Year() == year && d.Challenge_Date.Month() == month && d.Challenge_Date.Day() == day;
    });
}

// Adds the days the device lacks and never alters a day it already holds, not even its cleared
// flag. The device's day count is taken first because the loop extends the list, and the final
// comparison is about what the device brought.
void MergeDaily(AppDefine::UserGameData& data, const Json& document, bool& mark) {
    const size_t before = data.Data_DailyChallenge.size();
    const Json* daily = Member(document, "list_daily_clear");
    if (!daily || !daily->is_object()) {
        // With no usable daily object in the cloud, a device that has days of its own needs them
        // written.
        if (before > 0) mark = true;
        return;
    }
    for (const auto& [name, days] : daily->items()) {
        // The counter shares this object with the months, so it is passed over before the key is
        // read as a month.
        if (name.rfind("cnt_clear", 0) == 0 || name.find('_') == std::string::npos) continue;
        auto month = MonthKey(name);
        if (!month || !days.is_object()) continue;
        const auto [year, mon] = *month;
        // Year and month must be in range before DaysInMonth and the date constructor use them.
        // The day is then checked against the real month length, so "d_30" under "2024_02" is
        // dropped, as that month has 29 days.
        if (year < 1 || year > 9999 || mon < 1 || mon > 12) continue;
        for (const auto& [dayKey, cleared] : days.items()) {
            if (dayKey.rfind("d_", 0) != 0) continue;
            auto day = ReadInt(Json(dayKey.substr(2)));
            auto value = ReadInt(cleared);
            if (!day || !value || *day < 1 || *day > platform::DateTime::DaysInMonth(year, mon)) continue;
            if (HasDay(data.Data_DailyChallenge, year, mon, *day)) continue;
            AppDefine::DailyChallengeData entry;
            entry.Challenge_Date = platform::DateTime(year, mon, *day);
            entry.IsClearOnTargetDay = *value > 0;
            data.Data_DailyChallenge.push_back(entry);
        }
    }
    // The counter is the length of the list that was written, cleared or not, so it compares
    // directly with the device's earlier length: 10 days here against a count of 8 marks. Without
    // a readable counter this step adds no mark.
    auto count = Number(*daily, "cnt_clear");
    if (count && *count < static_cast<int64_t>(before)) mark = true;
}

// A key that is absent or unreadable leaves both the field and the mark as they were, so a
// statistic missing from the cloud does not ask for a rewrite by itself.
void MergeIntStat(StatisticsData& device, const Json& stats, const IntStat& stat, bool cloudIsNewer, bool& mark) {
    auto cloud = Number(stats, stat.key);
    if (!cloud) return;
    Crypt_Int& field = device.*stat.field;
    const int32_t value = field.Number();
    switch (stat.rule) {
        case Rule::Larger:
            TakeLarger(field, *cloud, mark);
            break;
        case Rule::Smaller:
            // Zero on the device stands for no rank yet, so a cloud rank of 12 is taken over it.
            // Device 5 against cloud 12 stays 5 and marks, as does an equal rank.
            if (value == 0 || *cloud < value)
                field.SetNumber(*cloud);
            else
                mark = true;
            break;
        case Rule::Shortest:
            // INT32_MAX on the device stands for no time yet and gives way to the cloud's value.
            // Otherwise the lower time stays: device 80 against cloud 95 keeps 80 and marks.
            if (value == INT32_MAX || *cloud < value)
                field.SetNumber(*cloud);
            else
                mark = true;
            break;
        // Equal streaks do not mark under this rule, whereas the other rules mark on a tie with a
        // recorded value.
        case Rule::CurrentStreak:
            // A current streak is the state of the latest games: "larger"
            // would bring a streak back after the loss that ended it. The
            // copy that has seen more games decides.
            if (cloudIsNewer)
                field.SetNumber(*cloud);
            else if (*cloud != value)
                mark = true;
            break;
    }
}

// Merges in the order the document is written. Both play counts must be worked out before the
// first table runs, because that table overwrites the won and lost counters they come from.
void MergeStatistics(StatisticsData& device, const Json& stats, bool& mark) {
    // Games played by each copy, before the counters merge.
    const int64_t devicePlayed =
        static_cast<int64_t>(device.Cnt_TotalWon.Number()) + device.Cnt_TotalLost.Number();
    const int64_t cloudPlayed = Number<int64_t>(stats, "total_won").value_or(0) +
                                Number<int64_t>(stats, "total_lost").value_or(0);
    // With 40 won and 10 lost here against 45 and 12 in the cloud, 57 beats 50 and the cloud's
    // current streaks are taken. Counted after the merge, the device would also show 57 and keep
    // its outdated streaks. On a tie the device's streaks stay.
    const bool cloudIsNewer = cloudPlayed > devicePlayed;

    auto ints = [&](const auto& table) {
        for (const IntStat& stat : table) MergeIntStat(device, stats, stat, cloudIsNewer, mark);
    };
    auto longs = [&](const char* key, Crypt_Long& field) {
        if (auto cloud = Number<int64_t>(stats, key)) TakeLarger(field, *cloud, mark);
    };
    ints(kIntStatsHead);
    longs("winningtime_total", device.Sec_TotalWinningTime);
    ints(kIntStatsMid);
    longs("cardleft_total", device.Cnt_TotalCardsLeft);
    ints(kIntStatsMid2);
    longs("totalscore", device.TotalScore);
    ints(kIntStatsTail);
    // The average belongs to the play count it was computed over, so it follows whichever count
    // wins instead of being merged by size.
    if (auto plays = Number(stats, "survival_total_play")) {
        const int32_t before = device.Cnt_Survival_TotalPlay.Number();
        TakeLarger(device.Cnt_Survival_TotalPlay, *plays, mark);
        // TakeLarger does not report whether it took the cloud's number, so that is read from the
        // change. The zero test covers a device and cloud that both hold 0, where the value is
        // taken but looks unchanged.
        const bool taken = device.Cnt_Survival_TotalPlay.Number() != before || before == 0;
        if (taken)
            if (const Json* avg = Member(stats, "survival_avg_rank"))
                if (auto rank = ReadDouble(*avg)) device.AVG_Survival_Rank.SetNumber(static_cast<float>(*rank));
    }
    ints(kIntStatsBattle);
    longs("total_time", device.Sec_AccPlayTime);
    ints(kIntStatsEnd);
}

// The device's own name is never replaced; the cloud's fills in only an empty one. A cloud name
// that is empty or null marks when the device has one, while two different names are left as they
// are without a mark.
void MergeNickname(AppDefine::UserGameData& data, const Json& document, bool& mark) {
    const Json* member = Member(document, "nickname");
    if (!member) return;
    const std::string name = ReadText(*member);
    if (!name.empty() && data.NickName.empty())
        data.NickName = name;
    else if (name.empty() && !data.NickName.empty())
        mark = true;
}

// Starting from an explicit array makes an empty list go out as [] and not null, which MergeSkins
// would skip as no array.
OrderedJson Skins(const std::vector<int32_t>& list) {
    OrderedJson array = OrderedJson::array();
    for (int32_t id : list) array.push_back(id);
    return array;
}

// Days are grouped by month, so 7 May 2024, cleared, becomes "d_7": 1 inside "2024_05". The month
// is padded and the day is not. Days not cleared are written as 0 and still count in "cnt_clear",
// which MergeDaily relies on.
OrderedJson DailyClears(const std::vector<AppDefine::DailyChallengeData>& list) {
    OrderedJson daily = OrderedJson::object();
    daily["cnt_clear"] = static_cast<int64_t>(list.size());
    for (const auto& entry : list) {
        const platform::DateTime& date = entry.Challenge_Date;
        const std::string month = platform::Format("{0:0000}_{1:00}", date.Year(), date.Month());
        if (!daily.contains(month)) daily[month] = OrderedJson::object();
        daily[month][platform::Format("d_{0}", date.Day())] = entry.IsClearOnTargetDay ? 1 : 0;
    }
    return daily;
}

// The survival average as the record holds it. The masked float keeps it to
// within 0.0005 (its offset sum is a float near the offset), so it is written
// rounded to three decimals: a rank of 2.3 goes out as 2.3, not 2.2998046875.
double HeldAverage(const AppDefine::Crypt_Float& average) {
    // In that example 2.2998046875 times 1000 is 2299.8046875, which rounds to 2300 and divides
    // back to 2.3.
    return std::round(static_cast<double>(average.Number()) * 1000.0) / 1000.0;
}

// The calls alternate between tables and single members to give the fixed key order. A statistic
// added here needs its counterpart in MergeStatistics, or it would be written and never read back.
OrderedJson Statistics(const StatisticsData& s) {
    OrderedJson stats = OrderedJson::object();
    auto ints = [&](const auto& table) {
        for (const IntStat& stat : table) stats[stat.key] = (s.*stat.field).Number();
    };
    ints(kIntStatsHead);
    stats["winningtime_total"] = s.Sec_TotalWinningTime.Number();
    ints(kIntStatsMid);
    stats["cardleft_total"] = s.Cnt_TotalCardsLeft.Number();
    ints(kIntStatsMid2);
    stats["totalscore"] = s.TotalScore.Number();
    ints(kIntStatsTail);
    stats["survival_total_play"] = s.Cnt_Survival_TotalPlay.Number();
    stats["survival_avg_rank"] = HeldAverage(s.AVG_Survival_Rank);
    ints(kIntStatsBattle);
    stats["total_time"] = s.Sec_AccPlayTime.Number();
    ints(kIntStatsEnd);
    return stats;
}

}  // namespace

// Every key except "auth_type" is read back by Merge under the same name, so renaming one means
// changing both functions. The statistics come from Cloud_Statistics, the copy that Merge updates.
std::string Build(const AppDefine::UserGameData& data, bool android) {
    OrderedJson doc = OrderedJson::object();
    doc["nickname"] = data.NickName;
    doc["tier_exp"] = data.Tier_Exp.Number();
    doc["list_skin_cardfront"] = Skins(data.List_CardFrontSkin);
    doc["list_skin_cardback"] = Skins(data.List_CardBackSkin);
    doc["list_skin_gamebg"] = Skins(data.List_GameBgSkin);
    doc["battle_point"] = data.BattlePoint.Number();
    doc["battle_point_ticks"] = data.BattlePointTicks.Number();
    doc["battle_point_week"] = data.BattlePointWeek;
    doc["max_clear_level"] = data.LastClearLevel.Number();
    doc["last_clear_winning_level"] = data.WinningDealLevel.Number();
    doc["game_difficulty"] = data.GameDifficulty.Number();
    doc["game_diff_ticks"] = data.GameDiffTicks.Number();
    doc["list_daily_clear"] = DailyClears(data.Data_DailyChallenge);
    doc["statistics"] = Statistics(data.Cloud_Statistics);
    doc["auth_type"] = android ? "gpgs" : "agc";
    // By default dump throws on text that is not valid UTF-8, so the nickname and the week must be
    // valid UTF-8 by the time they get here.
    return doc.dump();
}

bool Merge(AppDefine::UserGameData& data, const std::optional<std::string>& loadData, bool signinLoad,
           const CloudMergeSeason& season) {
    if (!loadData || loadData->empty()) return true;
    // With exceptions turned off, malformed text yields a discarded value that is tested next, so
    // bad input ends in a rewrite and not a throw.
    const Json document = Json::parse(*loadData, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        platform::log::Write(platform::log::Level::Error, "Cloud save document is not a JSON object; rewriting it");
        return true;
    }
    // Helpers only ever set this flag and never clear it, so one section in which the device is
    // ahead is enough for a rewrite, whatever the later ones find.
    bool mark = false;
    MergeLevels(data, document, mark);
    MergeSkins(data.List_CardFrontSkin, document, "list_skin_cardfront", mark);
    MergeSkins(data.List_CardBackSkin, document, "list_skin_cardback", mark);
    MergeSkins(data.List_GameBgSkin, document, "list_skin_gamebg", mark);
    // Same rule as in MergeLevels: the higher level wins, and only a cloud value that is behind
    // marks.
    auto level = [&](Crypt_Int& device, const char* key) {
        auto cloud = Number(document, key);
        if (!cloud) return;
        if (*cloud > device.Number())
            device.SetNumber(*cloud);
        else if (*cloud < device.Number())
            mark = true;
    };
    level(data.LastClearLevel, "max_clear_level");
    level(data.WinningDealLevel, "last_clear_winning_level");
    MergeDifficulty(data, document, mark);
    MergeBattlePoint(data, document, season, mark);
    MergeDaily(data, document, mark);
    const Json* stats = Member(document, "statistics");
    if (stats && stats->is_object()) {
        // The merge works on the cloud-side statistics. Only a sign-in load then copies them over
        // the record's other set, and it has to follow the merge so that the copy holds the merged
        // values.
        MergeStatistics(data.Cloud_Statistics, *stats, mark);
        if (signinLoad) data.Statistics = data.Cloud_Statistics;
    }
    MergeNickname(data, document, mark);
    return mark;
}

}  // namespace Vexa::CloudSaveDocument
