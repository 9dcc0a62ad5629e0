#include "app/config/ConfigData.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/util/Debug.h"

namespace {

using Json = nlohmann::json;
using ConfigData = AppDataMgrConfigTypes::ConfigData;
using InterstitialType = AppDataMgrConfigTypes::InterstitialType;
using DifficultyChangeType = AppDataMgrConfigTypes::DifficultyChangeType;

// A refused set: the message names the key that broke it.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value as text: a string is itself, a whole number its decimal digits,
// anything else its JSON form (so 5.0 stays "5.0" and is not an int).
std::string TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A decimal 32-bit integer with an optional sign and surrounding blanks.
std::optional<int32_t> ParseInt(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

class Reader {
public:
    explicit Reader(const Json& dic) : dic_(dic) {}

    const Json& Value(const char* key) const {
        const auto it = dic_.find(key);
        if (it == dic_.end()) throw Refused(std::string("missing key ") + key);
        return *it;
    }
    bool Has(const char* key) const { return dic_.contains(key); }
    std::string Text(const char* key) const { return TextOf(Value(key)); }
    int32_t Int(const char* key) const { return IntOf(Value(key), key); }
    bool Flag(const char* key) const { return Int(key) > 0; }

    static int32_t IntOf(const Json& value, const char* key) {
        const auto parsed = ParseInt(TextOf(value));
        if (!parsed) throw Refused(std::string("key ") + key + " is not a whole number: " + TextOf(value));
        return *parsed;
    }
    static const Json& Member(const Json& element, const char* key, const char* list) {
        if (!element.is_object() || !element.contains(key))
            throw Refused(std::string("an element of ") + list + " lacks " + key);
        return element.at(key);
    }
    const Json& Array(const char* key) const {
        const Json& value = Value(key);
        if (!value.is_array()) throw Refused(std::string("key ") + key + " is not an array");
        return value;
    }

private:
    const Json& dic_;
};

void ReadAdInfo(const Reader& r, ConfigData& config, InterstitialType type, const std::string& mode) {
    auto key = [&](const char* what) { return "Ad_" + mode + what; };
    ConfigData::AdInfo info;
    info.adInterstitialType = type;
    info.sec = r.Int(key("_Sec").c_str());
    info.sec_newgame = r.Int(key("_Sec_NewGame").c_str());
    info.sec_replay = r.Int(key("_Sec_Replay").c_str());
    info.rate = r.Int(key("_Rate").c_str());
    info.rate_newgame = r.Int(key("_Rate_NewGame").c_str());
    info.rate_replay = r.Int(key("_Rate_Replay").c_str());
    config.Dic_AdInfo[type] = info;
}

void ReadDiffInfo(const Reader& r, ConfigData& config, DifficultyChangeType type, const std::string& rule) {
    const std::string count = "DIFF_" + rule + "_COUNT";
    const std::string impact = "DIFF_" + rule + "_IMPACT";
    config.Dic_DiffInfo[type] = ConfigData::DifficultyInfo(type, r.Int(count.c_str()), r.Int(impact.c_str()));
}

std::vector<int32_t> ReadOrder(const std::string& text) {
    std::vector<int32_t> order;
    std::string_view rest(text);
    bool blank = true;
    for (char c : rest) blank = blank && IsSpace(c);
    if (blank) return order;  // no promotion targets
    while (true) {
        const auto comma = rest.find(',');
        const auto piece = rest.substr(0, comma);
        const auto value = ParseInt(piece);
        if (!value) throw Refused("CrossPromotion_Order holds " + std::string(piece));
        order.push_back(*value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return order;
}

void ReadFixedSeeds(const Reader& r, const char* key, std::map<int32_t, int32_t>& seeds, const char* duplicateLog) {
    for (const Json& element : r.Array(key)) {
        const int32_t lv = Reader::IntOf(Reader::Member(element, "lv", key), key);
        const int32_t seed = Reader::IntOf(Reader::Member(element, "seed", key), key);
        const auto [it, added] = seeds.emplace(lv, seed);
        if (!added) Debug::LogErrorFormat(duplicateLog, lv, it->second, seed);
    }
}

void ReadCombos(const Reader& r, ConfigData& config) {
    config.listComboInfo.clear();
    config.TotalComboRate = 0;
    if (!r.Has("Combo")) return;
    for (const Json& element : r.Array("Combo")) {
        ConfigData::ComboInfo combo;
        combo.count = Reader::IntOf(Reader::Member(element, "count", "Combo"), "Combo.count");
        combo.rate = Reader::IntOf(Reader::Member(element, "rate", "Combo"), "Combo.rate");
        combo.mixScore = Reader::IntOf(Reader::Member(element, "mixScore", "Combo"), "Combo.mixScore");
        combo.oneScore = Reader::IntOf(Reader::Member(element, "oneScore", "Combo"), "Combo.oneScore");
        config.listComboInfo.push_back(combo);
        config.TotalComboRate += combo.rate;
    }
}

ConfigData Read(const Json& dic) {
    if (!dic.is_object()) throw Refused("the set is not a JSON object");
    const Reader r(dic);
    ConfigData config;
    config.UID = r.Text("UID");
    config.AdShowable = r.Flag("Ad_Show");
    config.AdTryCount = r.Int("AdTryCount");
    config.Ad_First_Sec = r.Int("Ad_First_Sec");
    config.Ad_I_NRU_AfterClearCount = r.Int("Ad_I_NRU_AfterClearCount");
    config.OtherGameShowable = r.Flag("MoreGame_Show");
    config.LeaderboardShowable = r.Flag("Leaderboard");
    config.ExtraCardLV = r.Int("ExtraCardLV");
    config.FreeExtraCardWin = r.Int("FreeExtraCardWin");
    const std::string reservation = r.Text("Reservation");
    const auto date = platform::DateTime::TryParse(reservation);
    if (!date) throw Refused("Reservation is not a date: " + reservation);
    config.Reservation = *date;
    config.version = r.Int("version");
    ReadAdInfo(r, config, InterstitialType::DailyGame, "Daily");
    ReadAdInfo(r, config, InterstitialType::WinningGame, "Winning");
    ReadAdInfo(r, config, InterstitialType::LevelGame, "Level");
    config.BattleResultCount = r.Has("Ad_BattleResult_Count") ? r.Int("Ad_BattleResult_Count") : 2;
    config.DiffLockWonCount = r.Int("DIFF_LOCK_WON_COUNT");
    ReadDiffInfo(r, config, DifficultyChangeType::STREAK, "STREAK");
    ReadDiffInfo(r, config, DifficultyChangeType::LOST, "LOST");
    ReadDiffInfo(r, config, DifficultyChangeType::RECONNECT, "RECONNECT");
    ReadDiffInfo(r, config, DifficultyChangeType::EXTRACARD_AD, "VIEW_AD");
    config.CrossPromotion.use = r.Flag("CrossPromotion_Use");
    config.CrossPromotion.minimumWin = r.Int("CrossPromotion_Miminum_Win");
    config.CrossPromotion.begin = r.Int("CrossPromotion_Begin");
    config.CrossPromotion.interval = r.Int("CrossPromotion_Interval");
    config.CrossPromotion.listOrder = ReadOrder(r.Text("CrossPromotion_Order"));
    config.DailyInduceCount = r.Int("DailyInduceCount");
    config.DailyWontPlayableMinTier = r.Int("DailyWontPlayableMinTier");
    ReadFixedSeeds(r, "Fixed_Seed_Level", config.Dic_LevelFixedSeed,
                   "[Config] 레벨 고정 시드 중복 발생 - 레벨:{0} 기존시드:{1} 새로운시드:{2}");
    ReadFixedSeeds(r, "Fixed_Seed_Winning", config.Dic_WinningFixedSeed,
                   "[Config] 위닝 고정 시드 중복 발생 - 레벨:{0} 기존시드:{1} 새로운시드:{2}");
    ReadCombos(r, config);
    config.DefaultGameMode =
        r.Int("DefaultGameMode") == 0 ? AppDefine::GameMode::LevelChallenge : AppDefine::GameMode::WinningDeal;
    config.MinimumTireForDaily = r.Int("MinimumTireForDaily");
    config.MinimumTireForWinning = r.Int("MinimumTireForWinning");
    config.RvPlayableFutureDays = r.Int("Rv_Playable_Future_Days");
    return config;
}

}  // namespace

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

std::optional<int32_t> AppDataMgrConfigTypes::ParseConfigInt(const Json& value) { return ParseInt(TextOf(value)); }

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
    if (ec != std::errc() || end != view.data() + view.size()) return std::nullopt;
    return number;
}
