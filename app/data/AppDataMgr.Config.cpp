// The configuration load chain: the install's A/B group, the built-in sets of
// the asset "config", then the group's set and the battle configuration from
// the cloud database, each step continued on the main thread; after them the
// more-games and cross-promotion catalogue.

#include <charconv>
#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/define/SaveDataName.h"
#include "app/records/Json.h"
#include "app/util/Debug.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

namespace {

constexpr int kGroupCount = 2;  // the A/B split
constexpr float kChainStepDelay = 0.2f;

// The configuration nests five levels deep ("Battle" > "Common" > a list > a
// row); a deeper document is refused before it is parsed, so nothing (the
// writer, a copy) recurses through a document built to exhaust the stack.
constexpr int kConfigNestingMax = 8;

nlohmann::json ParseConfigText(std::string_view text, std::string_view what) {
    auto read = platform::ParseJsonText(text, {.maxDepth = kConfigNestingMax});
    if (read.fault == platform::JsonFault::TooDeep || read.fault == platform::JsonFault::TooLarge)
        Debug::LogError(platform::Format("[Config] {0} was refused: {1}", what, read.reason));
    return std::move(read.value);
}

int DrawGroup(int groups) {
    const int group = platform::Random::Range(0, groups);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::UserGroupID, group);
    platform::Preferences::Save();
    return group;
}

}  // namespace

bool AppDataMgr::isInternetConnected() const { return AppServices::Get().isInternetConnected(); }

bool AppDataMgr::DatabaseReadable() const {
    // On a phone only with a network and a cloud database the facade reports
    // usable (otherwise the built-in values stand for the run); on any other
    // platform the database is always read.
    const auto& services = AppServices::Get();
    if (!services.IsMobilePlatform()) return true;
    return services.isInternetConnected() && services.IsCloudUsable();
}

void AppDataMgr::LoadDB_Config(ConfigCallback callBack) {
    // 1. The group, drawn once for good.
    if (platform::Preferences::HasKey(AppDefine::PlayerPrefsKey::UserGroupID))
        UserGroupID = platform::Preferences::GetInt(AppDefine::PlayerPrefsKey::UserGroupID, 0);
    else
        UserGroupID = DrawGroup(kGroupCount);

    // 2. The built-in sets.
    if (const auto text = platform::Resources::LoadText("config")) SetDefaultConfigData(*text);
    else Debug::LogError("[Config] the built-in configuration asset \"config\" is missing");

    // 3. A stored set replaces the built-in one. The game writes none itself;
    // one left by an earlier version is read, and a file that cannot be read
    // as a set is kept aside by AppUtil (logged) and the built-in set stays.
    // Members an older layout lacks keep a new set's initial values.
    if (auto stored = AppUtil::LoadBinaryData<ConfigData>(AppDefine::SaveDataName::ConfigData))
        NowConfigData = std::move(*stored);

    // 4. Reported before the database answers: the built-in (or stored) set's id.
    AppServices::Get().LogSetUserProperty("ab_uid", NowConfigData.UID);

    // 5. The online test.
    if (!DatabaseReadable()) {
        if (callBack) callBack(false, "default");
        LoadDbCompleted = true;
        return;
    }
    ReadConfigSet(std::move(callBack));
}

void AppDataMgr::ReadConfigSet(ConfigCallback callBack) {
    auto& services = AppServices::Get();
    platform::cloud::DatabaseClient* database = services.Database();
    if (database == nullptr) {  // the read cannot be started: the chain ends
        Debug::LogError("[Config] no cloud database to read: the built-in configuration stays");
        LoadDbCompleted = true;
        return;
    }
    const std::string path = services.DatabasePath(platform::Format("config/Config_List/{0}", UserGroupID));
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    database->GetValue(path, [this, alive, callBack](const platform::cloud::ReadResult& result) {
        if (alive.expired()) return;
        if (result.error) {
            if (callBack) callBack(false, "default");
        } else if (!result.snapshot.Exists()) {
            if (callBack) callBack(true, "default");
        } else {
            const auto document = ParseConfigText(result.snapshot.GetRawJsonValue(), "the database's set");
            if (!document.is_discarded() && document.is_object()) {
                std::string why;
                if (auto config = ParseConfigData(document, &why)) NowConfigData = std::move(*config);
                else Debug::LogError("[Config] the database's set was refused: " + why);
            }
            if (callBack) callBack(true, "success");
        }
        Invoke("LoadDB_BattleConfig", [this] { LoadDB_BattleConfig(); }, kChainStepDelay);
    });
}

void AppDataMgr::LoadDB_BattleConfig() {
    auto& services = AppServices::Get();
    platform::cloud::DatabaseClient* database = DatabaseReadable() ? services.Database() : nullptr;
    if (database == nullptr) {
        LoadDbCompleted = true;
        return;
    }
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    database->GetValue(services.DatabasePath("config/Battle"), [this, alive](const platform::cloud::ReadResult& result) {
        if (alive.expired()) return;
        if (!result.error && result.snapshot.Exists()) {
            const std::string raw = result.snapshot.GetRawJsonValue();
            if (!raw.empty()) SetBattleConfig(raw);
        }
        LoadDbCompleted = true;
        Invoke("LoadDB_ConfigOthergame", [this] { LoadDB_ConfigOthergame(); }, kChainStepDelay);
    });
}

namespace {

// The catalogue is read only with a network and a database, on every platform.
platform::cloud::DatabaseClient* CatalogueDatabase() {
    auto& services = AppServices::Get();
    if (!services.isInternetConnected()) return nullptr;
    return services.Database();
}

std::string TextOf(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end()) return {};
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number_integer()) return std::to_string(found->get<int64_t>());
    return {};
}

// Integer text (or a JSON integer); `fallback` for anything else.
int32_t IntOf(const nlohmann::json& entry, const char* key, int32_t fallback) {
    const std::string text = TextOf(entry, key);
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    return (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) ? fallback : value;
}

// Split at each "," without trimming; an empty text gives an empty list.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(text.substr(start, comma - start));
    items.push_back(text.substr(start));
    return items;
}

}  // namespace

void AppDataMgr::LoadDB_ConfigOthergame() {
    platform::cloud::DatabaseClient* database = CatalogueDatabase();
    if (database == nullptr) return;
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    const std::string path = AppServices::Get().DatabasePath("config/MoreGame");
    database->GetValue(path, [this, alive](const platform::cloud::ReadResult& result) {
        if (alive.expired()) return;
        if (!result.error && result.snapshot.Exists()) {
            const std::string raw = result.snapshot.GetRawJsonValue();
            if (!raw.empty()) {
                const auto document = ParseConfigText(raw, "the more-games list");
                if (!document.is_discarded() && document.is_array()) SetConfigOtherGameData(document);
            }
        }
        Invoke("SetConfigOtherGameImage", [this] { SetConfigOtherGameImage(); }, kChainStepDelay);
    });
}

void AppDataMgr::SetConfigOtherGameData(const nlohmann::json& list) {
    if (!list.is_array() || list.empty()) return;
    Config_OtherGameList.clear();
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        AppDefine::OtherGameData game;
        game.url_AOS = TextOf(entry, "AOS_Url");
        game.url_iOS = TextOf(entry, "IOS_Url");
        game.GameTitle = TextOf(entry, "GameTitle");
        game.ImgUrl_Icon = TextOf(entry, "IconImageUrl");
        game.ImgUrl_Inter = TextOf(entry, "InterImageUrl");
        game.ImgUrl_Main = TextOf(entry, "MainImageUrl");
        if (!game.url_AOS.empty()) Config_OtherGameList.push_back(std::move(game));
    }
}

void AppDataMgr::LoadDB_ConfigCrossPromotion() {
    platform::cloud::DatabaseClient* database = CatalogueDatabase();
    if (database == nullptr) return;
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    const std::string path = AppServices::Get().DatabasePath("config/TargetCrossPromotion");
    database->GetValue(path, [this, alive](const platform::cloud::ReadResult& result) {
        if (alive.expired()) return;
        if (!result.error && result.snapshot.Exists()) {
            const std::string raw = result.snapshot.GetRawJsonValue();
            if (!raw.empty()) {
                const auto document = ParseConfigText(raw, "the cross-promotion list");
                if (!document.is_discarded() && document.is_array()) SetCrossPromotionData(document);
            }
        }
        Invoke("SetConfigCrossPromotionImage", [this] { SetConfigCrossPromotionImage(); }, kChainStepDelay);
    });
}

void AppDataMgr::SetCrossPromotionData(const nlohmann::json& list) {
    if (!list.is_array() || list.empty()) return;
    Config_CrossPromotionList.clear();
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        AppDefine::CrossPromotionData data;
        data.id = IntOf(entry, "id", -1);
        data.url_AOS = TextOf(entry, "url_AOS");
        data.url_iOS = TextOf(entry, "url_iOS");
        data.ImgUrl_Main = TextOf(entry, "ImgUrl_Main");
        data.ImgUrl_Icon = TextOf(entry, "ImgUrl_Icon");
        data.GameTitle = TextOf(entry, "GameTitle");
        data.viewCount = IntOf(entry, "viewCount", 0);
        const std::pair<const char*, std::vector<std::string>*> lists[] = {
            {"targetCountry_AOS", &data.targetCountry_AOS},
            {"targetLang_AOS", &data.targetLang_AOS},
            {"targetCountry_iOS", &data.targetCountry_iOS},
            {"targetLang_iOS", &data.targetLang_iOS},
        };
        for (const auto& [key, target] : lists) {
            const std::string text = TextOf(entry, key);
            *target = SplitList(text);
            if (!text.empty())
                Debug::LogError(platform::Format(std::string(key) + " {2} : [{0}] - {1}", text, target->size(), data.id));
        }
        Config_CrossPromotionList.push_back(std::move(data));
    }
}

std::optional<AppDataMgr::ConfigData> AppDataMgr::GetConfigData(const nlohmann::json& dic) {
    std::string why;
    auto config = ParseConfigData(dic, &why);
    if (!config) Debug::LogError("[Config] a configuration set was refused: " + why);
    return config;
}

void AppDataMgr::SetBattleConfig(const std::string& json) {
    if (json.empty()) return;
    std::string why;
    if (!platform::JsonNestingWithin(json, kConfigNestingMax)) {
        Debug::LogError(platform::Format("[Config] the battle configuration was refused: nested deeper than {0} levels",
                                         kConfigNestingMax));
        return;
    }
    auto config = records::ReadJsonText<Config::Battle::BattleConfig>(json, &why);
    if (config) why = Config::Battle::OutOfRange(*config);
    if (!config || !why.empty()) {
        Debug::LogError("[Config] the battle configuration was refused: " + why);
        return;
    }
    battleConfig = std::move(*config);
}

void AppDataMgr::SetDefaultConfigData(const std::string& configStr) {
    const auto root = ParseConfigText(configStr, "the built-in configuration");
    if (root.is_discarded() || !root.is_object()) {
        Debug::LogError("[Config] the built-in configuration is not a JSON object");
        return;
    }
    if (const auto battle = root.find("Battle"); battle != root.end()) SetBattleConfig(battle->dump());
    Config_OtherGameList.clear();
    Config_CrossPromotionList.clear();

    List_ConfigData.clear();
    const auto list = root.find("Config_List");
    if (list != root.end() && list->is_array()) {
        for (const auto& entry : *list) {
            // A refused built-in set keeps its place (the index is the group)
            // with the initial values; the refusal is logged.
            auto config = GetConfigData(entry);
            List_ConfigData.push_back(config ? std::move(*config) : ConfigData{});
        }
    }
    if (List_ConfigData.empty()) {
        Debug::LogError("[Config] the built-in configuration has no sets");
        return;
    }
    // A stored group the asset does not have (an older split) is drawn again.
    const int groups = static_cast<int>(List_ConfigData.size());
    if (UserGroupID < 0 || UserGroupID >= groups) UserGroupID = DrawGroup(std::min(groups, kGroupCount));
    NowConfigData = List_ConfigData[static_cast<std::size_t>(UserGroupID)];
}

void AppDataMgr::CheckConfig_Invoke() {
    const std::string text = AppServices::Get().GetRemoteConfig_String("config");
    if (text.empty()) return;
    const auto document = ParseConfigText(text, "the remote pacing values");
    if (document.is_discarded() || !document.is_object()) return;
    // A value outside its range counts as one that does not parse: the field stays.
    auto readInt = [&](const char* key, int32_t& field, int32_t lo, int32_t hi) {
        if (const auto it = document.find(key); it != document.end())
            if (const auto value = ParseConfigInt(*it); value && *value >= lo && *value <= hi) field = *value;
    };
    readInt("term_interad", Config_TermAd, 0, 1000);
    readInt("ad_start", Config_StartAd, 0, 1000);
    if (const auto it = document.find("ad_gap_time"); it != document.end())
        if (const auto value = ParseConfigFloat(*it); value && *value >= 0.0f && *value <= 86400.0f)
            Config_GapTimeAd = *value;
    readInt("term_review", Config_TermReview, 0, 1000);
}
