/*
 * Turns one JSON object into a ConfigData or refuses it as a whole. ParseConfigData calls Read,
 * which takes the values in turn through a Reader; a missing key, an unreadable value or a number
 * out of range throws Refused, which ParseConfigData turns into an empty result with the message.
 * Numbers pass through text on the way (TextOf, then ParseInt), so 7 and "7" read alike. The set
 * is built in a local of Read, so a half-filled one never reaches the caller.
 */
#include "app/config/ConfigData.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/util/Debug.h"

namespace {

using Json = nlohmann::json;
using ConfigData = AppDataMgrConfigTypes::ConfigData;
using InterstitialType = AppDataMgrConfigTypes::InterstitialType;
using DifficultyChangeType = AppDataMgrConfigTypes::DifficultyChangeType;

// Ranges of the numbers of a set. A value outside its range refuses the set
// like a value that does not parse: counts and seconds that no game reaches
// would only make the game build that many objects or wait that long.
constexpr int32_t kMostCount = 1'000'000;  // clears, wins, events, levels
constexpr int32_t kDaySeconds = 86'400;
constexpr int32_t kMostScore = 1'000'000;
constexpr int32_t kMostTier = 1'000;
constexpr int32_t kDeckSize = 52;

// A refused set: the message names the key that broke it.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value as text: a string is itself, a whole number its decimal digits,
// anything else its JSON form (so 5.0 stays "5.0" and is not an int).
std::string TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    // ParseInt accepts neither word, so a flag written as JSON true refuses the set, while 1 or
    // "1" turns it on.
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal 32-bit integer with an optional sign and surrounding blanks.
std::optional<int32_t> ParseInt(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so the plus is dropped by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leftover characters are a failure too: "5.0" stops at the point, and "3000000000" does not
    // fit int32_t, so both give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Typed access to the keys of one set, throwing Refused at the first value that does not fit. It
// holds a reference to the JSON object, and Value, Member and Array return references into it, so
// the object must outlive the reader and all it hands out.
class Reader {
public:
    explicit Reader(const Json& dic) : dic_(dic) {}

    const Json& Value(const char* key) const {
        // Uses find because operator[] on a const JSON object must not be given a missing key.
        const auto it = dic_.find(key);
        if (it == dic_.end()) throw Refused(std::string("missing key ") + key);
        return *it;
    }
    bool Has(const char* key) const { return dic_.contains(key); }
    std::string Text(const char* key) const { return TextOf(Value(key)); }
    int32_t Int(const char* key) const { return IntOf(Value(key), key); }
    // An int that must lie in lo..hi; a value outside refuses the set.
    int32_t Int(const char* key, int32_t lo, int32_t hi) const { return InRange(Int(key), lo, hi, key); }
    // Zero and negative numbers are false and larger ones true, so 2 is true and -1 is false.
    bool Flag(const char* key) const { return Int(key) > 0; }

    // The key serves only the message, so callers may pass a path such as "Combo.rate".
    static int32_t IntOf(const Json& value, const char* key) {
        const auto parsed = ParseInt(TextOf(value));
        if (!parsed) throw Refused(std::string("key ") + key + " is not a whole number: " + TextOf(value));
        return *parsed;
    }
    // Both ends are allowed. The value is handed back so that a check can wrap a read in one
    // expression.
    static int32_t InRange(int32_t value, int32_t lo, int32_t hi, const std::string& key) {
        if (value < lo || value > hi)
            throw Refused("key " + key + " is " + std::to_string(value) + ", outside " + std::to_string(lo) + ".." +
                          std::to_string(hi));
        return value;
    }
    static const Json& Member(const Json& element, const char* key, const char* list) {
        // Tested before at(), so that the message names the list and the member instead of being a
        // general library error.
        if (!element.is_object() || !element.contains(key))
            throw Refused(std::string("an element of ") + list + " lacks " + key);
        return element.at(key);
    }
    const Json& Array(const char* key) const {
        const Json& value = Value(key);
        if (!value.is_array()) throw Refused(std::string("key ") + key + " is not an array");
        // The cap bounds the work for one list, and the sum in ReadCombos relies on it as well.
        if (value.size() > kMostListEntries)
            throw Refused(std::string("key ") + key + " holds more than " + std::to_string(kMostListEntries) + " entries");
        return value;
    }
    static constexpr std::size_t kMostListEntries = 1000;

private:
    const Json& dic_;
};

void ReadAdInfo(const Reader& r, ConfigData& config, InterstitialType type, const std::string& mode) {
    // For the mode "Winning" this builds "Ad_Winning_Sec" and so on. The returned string is a
    // temporary that lives to the end of the full expression, long enough for r.Int to use its
    // c_str().
    auto key = [&](const char* what) { return "Ad_" + mode + what; };
    ConfigData::AdInfo info;
    info.adInterstitialType = type;
    info.sec = r.Int(key("_Sec").c_str(), 0, kDaySeconds);
    info.sec_newgame = r.Int(key("_Sec_NewGame").c_str(), 0, kDaySeconds);
    info.sec_replay = r.Int(key("_Sec_Replay").c_str(), 0, kDaySeconds);
    info.rate = r.Int(key("_Rate").c_str(), 0, 100);
    info.rate_newgame = r.Int(key("_Rate_NewGame").c_str(), 0, 100);
    info.rate_replay = r.Int(key("_Rate_Replay").c_str(), 0, 100);
    config.Dic_AdInfo[type] = info;
}

void ReadDiffInfo(const Reader& r, ConfigData& config, DifficultyChangeType type, const std::string& rule) {
    const std::string count = "DIFF_" + rule + "_COUNT";
    const std::string impact = "DIFF_" + rule + "_IMPACT";
    // A change moves the difficulty within 1..6, so no step is larger than 5.
    config.Dic_DiffInfo[type] = ConfigData::DifficultyInfo(type, r.Int(count.c_str(), 0, kMostCount),
                                                           r.Int(impact.c_str(), -5, 5));
}

// Reads a comma-separated list, keeping its order and any repeats: "3, 1,3" gives 3, 1, 3. Blank
// text gives an empty list, but an empty piece refuses the set, so "3," is not accepted.
std::vector<int32_t> ReadOrder(const std::string& text) {
    std::vector<int32_t> order;
    std::string_view rest(text);
    bool blank = true;
    for (char c : rest) blank = blank && IsSpace(c);
    if (blank) return order;  // no promotion targets
    while (true) {
        const auto comma = rest.find(',');
        // Without a further comma the length is npos, which takes the whole rest as the last
        // piece; the loop ends once that is stored.
        const auto piece = rest.substr(0, comma);
        const auto value = ParseInt(piece);
        if (!value) throw Refused("CrossPromotion_Order holds " + std::string(piece));
        order.push_back(Reader::InRange(*value, 0, kMostCount, "CrossPromotion_Order"));
        if (order.size() > Reader::kMostListEntries) throw Refused("CrossPromotion_Order holds too many targets");
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return order;
}

void ReadFixedSeeds(const Reader& r, const char* key, std::map<int32_t, int32_t>& seeds, const char* duplicateLog) {
    for (const Json& element : r.Array(key)) {
        const std::string at(key);
        const int32_t lv = Reader::InRange(Reader::IntOf(Reader::Member(element, "lv", key), key), 1, kMostCount, at + ".lv");
        // Seed 0 would deal a time-based game, not a fixed one.
        const int32_t seed = Reader::InRange(Reader::IntOf(Reader::Member(element, "seed", key), key), 1,
                                             std::numeric_limits<int32_t>::max(), at + ".seed");
        // emplace leaves an existing level alone, so the first seed wins: level 5 with seed 10 and
        // then 20 keeps 10 and logs 5, 10, 20. A duplicate does not refuse the set.
        const auto [it, added] = seeds.emplace(lv, seed);
        if (!added) Debug::LogErrorFormat(duplicateLog, lv, it->second, seed);
    }
}

void ReadCombos(const Reader& r, ConfigData& config) {
    config.listComboInfo.clear();
    config.TotalComboRate = 0;
    // Without the key the set is still valid, with no combos and a total of 0.
    if (!r.Has("Combo")) return;
    for (const Json& element : r.Array("Combo")) {
        ConfigData::ComboInfo combo;
        // A combo counts cards of one deal; the rates add up without overflow.
        auto member = [&](const char* name, int32_t lo, int32_t hi) {
            // The full path goes into the message, so a bad rate is reported as "Combo.rate".
            const std::string at = std::string("Combo.") + name;
            return Reader::InRange(Reader::IntOf(Reader::Member(element, name, "Combo"), at.c_str()), lo, hi, at);
        };
        combo.count = member("count", 1, kDeckSize);
        combo.rate = member("rate", 0, kMostCount);
        combo.mixScore = member("mixScore", 0, kMostScore);
        combo.oneScore = member("oneScore", 0, kMostScore);
        config.listComboInfo.push_back(combo);
        // At most 1000 entries of 1,000,000 each give 1,000,000,000, below the int32_t limit of
        // 2,147,483,647. Raising kMostListEntries or kMostCount must keep that product within the
        // limit.
        config.TotalComboRate += combo.rate;
    }
}

// The first bad key throws and ends the reading, so the message names that one even when several
// are wrong.
ConfigData Read(const Json& dic) {
    if (!dic.is_object()) throw Refused("the set is not a JSON object");
    const Reader r(dic);
    ConfigData config;
    config.UID = r.Text("UID");
    config.AdShowable = r.Flag("Ad_Show");
    config.AdTryCount = r.Int("AdTryCount", 0, kMostCount);
    config.Ad_First_Sec = r.Int("Ad_First_Sec", 0, kDaySeconds);
    config.Ad_I_NRU_AfterClearCount = r.Int("Ad_I_NRU_AfterClearCount", 0, kMostCount);
    config.OtherGameShowable = r.Flag("MoreGame_Show");
    config.LeaderboardShowable = r.Flag("Leaderboard");
    config.ExtraCardLV = r.Int("ExtraCardLV", 0, kMostCount);
    config.FreeExtraCardWin = r.Int("FreeExtraCardWin", 0, kMostCount);
    const std::string reservation = r.Text("Reservation");
    const auto date = platform::DateTime::TryParse(reservation);
    // An unreadable date refuses the set rather than leaving the default date in place.
    if (!date) throw Refused("Reservation is not a date: " + reservation);
    config.Reservation = *date;
    config.version = r.Int("version", 0, std::numeric_limits<int32_t>::max());
    ReadAdInfo(r, config, InterstitialType::DailyGame, "Daily");
    ReadAdInfo(r, config, InterstitialType::WinningGame, "Winning");
    ReadAdInfo(r, config, InterstitialType::LevelGame, "Level");
    // The key may be absent: a set read without it gets 2, while a default-constructed ConfigData
    // holds 3. The range starts at -1 to let the "never" value through.
    config.BattleResultCount = r.Has("Ad_BattleResult_Count") ? r.Int("Ad_BattleResult_Count", -1, kMostCount) : 2;
    config.DiffLockWonCount = r.Int("DIFF_LOCK_WON_COUNT", 0, kMostCount);
    ReadDiffInfo(r, config, DifficultyChangeType::STREAK, "STREAK");
    ReadDiffInfo(r, config, DifficultyChangeType::LOST, "LOST");
    ReadDiffInfo(r, config, DifficultyChangeType::RECONNECT, "RECONNECT");
    // The key word differs from the enum name here: the keys are DIFF_VIEW_AD_COUNT and
    // DIFF_VIEW_AD_IMPACT.
    ReadDiffInfo(r, config, DifficultyChangeType::EXTRACARD_AD, "VIEW_AD");
    config.CrossPromotion.use = r.Flag("CrossPromotion_Use");
    config.CrossPromotion.minimumWin = r.Int("CrossPromotion_Miminum_Win", 0, kMostCount);
    config.CrossPromotion.begin = r.Int("CrossPromotion_Begin", 0, kMostCount);
    config.CrossPromotion.interval = r.Int("CrossPromotion_Interval", 0, kMostCount);
    config.CrossPromotion.listOrder = ReadOrder(r.Text("CrossPromotion_Order"));
    config.DailyInduceCount = r.Int("DailyInduceCount", 0, kMostCount);
    config.DailyWontPlayableMinTier = r.Int("DailyWontPlayableMinTier", 0, kMostTier);
    ReadFixedSeeds(r, "Fixed_Seed_Level", config.Dic_LevelFixedSeed,
                   "[Config] 레벨 고정 시드 중복 발생 - 레벨:{0} 기존시드:{1} 새로운시드:{2}");
    ReadFixedSeeds(r, "Fixed_Seed_Winning", config.Dic_WinningFixedSeed,
                   "[Config] 위닝 고정 시드 중복 발생 - 레벨:{0} 기존시드:{1} 새로운시드:{2}");
    ReadCombos(r, config);
    // 0 selects LevelChallenge and any other accepted number WinningDeal, so 1 and 5 mean the
    // same.
    config.DefaultGameMode =
        r.Int("DefaultGameMode", 0, kMostCount) == 0 ? AppDefine::GameMode::LevelChallenge : AppDefine::GameMode::WinningDeal;
    config.MinimumTireForDaily = r.Int("MinimumTireForDaily", 0, kMostTier);
    config.MinimumTireForWinning = r.Int("MinimumTireForWinning", 0, kMostTier);
    config.RvPlayableFutureDays = r.Int("Rv_Playable_Future_Days", 0, 366);
    return config;
}

}  // namespace

// Refused carries the reasons made here, and Json::exception those thrown by the JSON library;
// other exceptions pass through. *error is written only on failure and keeps its old text on
// success, so callers must judge by the returned optional.
std::optional<ConfigData> AppDataMgrConfigTypes::ParseConfigData(const Json& dic, std::string* error) {
    try {
        return Read(dic);
    } catch (const Refused& refused) {
        if (error) *error = refused.what();
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

// Applies no range: any number that fits int32_t is returned, and limits are up to the caller.
std::optional<int32_t> AppDataMgrConfigTypes::ParseConfigInt(const Json& value) { return ParseInt(TextOf(value)); }

// Trims and drops a plus as ParseInt does. A JSON integer is accepted too: 5 becomes "5" and then
// 5.0.
std::optional<float> AppDataMgrConfigTypes::ParseConfigFloat(const Json& value) {
    std::string text = TextOf(value);
    std::string_view view(text);
    while (!view.empty() && IsSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && IsSpace(view.back())) view.remove_suffix(1);
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    if (view.empty()) return std::nullopt;
    // from_chars reads the C locale's form only: a comma never counts as the point.
    float number = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), number);
    // The whole text must be used up: "1,5" stops at the comma and gives nothing, while "1e3"
    // reads as 1000. A number too large for a float gives nothing either.
    if (ec != std::errc() || end != view.data() + view.size()) return std::nullopt;
    return number;
}
