#include "engine/data/StageListLoader.h"

#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace Lumo::Data {
namespace {

using Json = nlohmann::json;

// A fault of the asset's content, with what and where.
struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename T>
void Read(const Json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    try {
        out = it->get<T>();
    } catch (const Json::exception& e) {
        throw AssetError(platform::Format("{0}: {1}", key, e.what()));
    }
}

void ReadVector3(const Json& object, const char* key, platform::Vector3& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    const bool numbers = it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() &&
                         (*it)[2].is_number();
    if (!numbers) throw AssetError(platform::Format("{0} must be an array of three numbers", key));
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

const Json* ReadArray(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw AssetError(platform::Format("{0} must be an array", key));
    return &*it;
}

void RequireObject(const Json& node, std::string_view what) {
    if (!node.is_object()) throw AssetError(platform::Format("{0} must be an object", what));
}

void ReadSeeds(const Json& object, const char* key, std::vector<SeedInfo>& out) {
    const Json* seeds = ReadArray(object, key);
    if (!seeds) return;
    for (const Json& entry : *seeds) {
        RequireObject(entry, platform::Format("an entry of {0}", key));
        SeedInfo seed;
        Read(entry, "m_seed", seed.m_seed);
        Read(entry, "m_win_rate", seed.m_win_rate);
        out.push_back(seed);
    }
}

DataSlotCard ReadCondition(const Json& object) {
    RequireObject(object, "m_ConditionCard");
    DataSlotCard condition;
    Read(object, "Notes", condition.Notes);
    Read(object, "m_spade_check", condition.m_spade_check);
    Read(object, "m_heart_check", condition.m_heart_check);
    Read(object, "m_diamond_check", condition.m_diamond_check);
    Read(object, "m_clover_check", condition.m_clover_check);
    Read(object, "m_wild_check", condition.m_wild_check);
    Read(object, "m_card_no_min", condition.m_card_no_min);
    Read(object, "m_card_no_max", condition.m_card_no_max);
    return condition;
}

DataSlotInfo ReadSlot(const Json& object, size_t position) {
    RequireObject(object, "a slot");
    DataSlotInfo slot;
    Read(object, "m_id", slot.m_id);
    try {
        ReadVector3(object, "m_pos", slot.m_pos);
        ReadVector3(object, "m_scale", slot.m_scale);
        Read(object, "m_rotate", slot.m_rotate);
        Read(object, "m_sortingOrder", slot.m_sortingOrder);
        Read(object, "m_back", slot.m_back);
        Read(object, "m_child", slot.m_child);
        Read(object, "m_lock", slot.m_lock);
        Read(object, "m_touch_enable", slot.m_touch_enable);
        if (const auto it = object.find("m_ConditionCard"); it != object.end() && !it->is_null()) {
            slot.m_ConditionCard = ReadCondition(*it);
        }
        Read(object, "m_open_slot", slot.m_open_slot);
        Read(object, "m_link_slot", slot.m_link_slot);
        Read(object, "m_child_slot", slot.m_child_slot);
    } catch (const AssetError& e) {
        throw AssetError(platform::Format("slot {0} (position {1}): {2}", slot.m_id, position + 1, e.what()));
    }
    return slot;
}

DataStageInfo ReadStage(const Json& object) {
    DataStageInfo stage;
    Read(object, "m_stage", stage.m_stage);
    Read(object, "m_stage_name", stage.m_stage_name);
    Read(object, "m_bg", stage.m_bg);
    Read(object, "m_deck_count", stage.m_deck_count);
    Read(object, "m_hand_count", stage.m_hand_count);
    ReadSeeds(object, "m_seeds", stage.m_seeds);
    ReadSeeds(object, "m_seeds_1", stage.m_seeds_1);
    ReadSeeds(object, "m_seeds_2", stage.m_seeds_2);
    ReadSeeds(object, "m_seeds_3", stage.m_seeds_3);
    ReadSeeds(object, "m_seeds_4", stage.m_seeds_4);
    ReadSeeds(object, "m_seeds_5", stage.m_seeds_5);
    ReadSeeds(object, "m_seeds_6", stage.m_seeds_6);
    Read(object, "m_clear", stage.m_clear);
    Read(object, "m_lock", stage.m_lock);
    Read(object, "m_commingsoon", stage.m_commingsoon);
    if (const Json* slots = ReadArray(object, "m_listSlot")) {
        stage.m_listSlot.reserve(slots->size());
        for (size_t i = 0; i < slots->size(); ++i) stage.m_listSlot.push_back(ReadSlot((*slots)[i], i));
    }
    if (const Json* hand = ReadArray(object, "m_listHand")) {
        for (const Json& entry : *hand) {
            RequireObject(entry, "an entry of m_listHand");
            int32_t kind = ToInt(CARD_KIND::SPADE);
            CARD card;
            Read(entry, "kind", kind);
            Read(entry, "no", card.no);
            card.kind = static_cast<CARD_KIND>(kind);
            stage.m_listHand.push_back(card);
        }
    }
    return stage;
}

// The stage entry with its shape's keys filled in where it gives none itself.
Json Resolve(const Json& entry, const Json* shapes) {
    RequireObject(entry, "a stage entry");
    const auto named = entry.find("shape");
    if (named == entry.end()) return entry;
    if (!named->is_string()) throw AssetError("\"shape\" must be a text");
    const auto& name = named->get_ref<const std::string&>();
    const auto shape = shapes ? shapes->find(name) : Json::const_iterator();
    if (!shapes || shape == shapes->end()) throw AssetError(platform::Format("names the unknown shape \"{0}\"", name));
    RequireObject(*shape, platform::Format("shape \"{0}\"", name));
    Json merged = *shape;
    for (const auto& [key, value] : entry.items()) {
        if (key != "shape") merged[key] = value;
    }
    return merged;
}

void ValidateStage(const DataStageInfo& stage, const std::string& where, std::vector<std::string>& errors) {
    std::set<int32_t> ids;
    for (const auto& slot : stage.m_listSlot) {
        if (!ids.insert(slot.m_id).second) errors.push_back(platform::Format("{0}, slot {1}: duplicate slot id", where, slot.m_id));
    }
    for (const auto& slot : stage.m_listSlot) {
        const std::string at = platform::Format("{0}, slot {1}", where, slot.m_id);
        for (int32_t cover : slot.m_open_slot) {
            if (cover == slot.m_id) errors.push_back(at + ": covers itself");
            else if (!ids.count(cover)) errors.push_back(platform::Format("{0}: covering slot {1} is not a slot of the layout", at, cover));
        }
        for (int32_t child : slot.m_child_slot) {
            if (child == slot.m_id) errors.push_back(at + ": lists itself as a child slot");
            else if (!ids.count(child)) errors.push_back(platform::Format("{0}: child slot {1} is not a slot of the layout", at, child));
        }
        const auto& condition = slot.m_ConditionCard;
        for (int32_t rank : {condition.m_card_no_min, condition.m_card_no_max}) {
            if (rank < 0 || rank > 13) {
                errors.push_back(platform::Format("{0}: condition rank {1} is outside 0..13", at, rank));
                break;
            }
        }
    }
}

}  // namespace

StageListLoader& StageListLoader::Instance() {
    static StageListLoader instance;
    return instance;
}

std::string_view StageListLoader::ResourceName(GAME_MODE mode) {
    switch (mode) {
        case GAME_MODE::WINNING: return "Data/WinningStageList";
        case GAME_MODE::LEVEL: return "Data/LevelStageList";
        case GAME_MODE::DAILY: return "Data/DailyStageList";
        case GAME_MODE::TUTORIAL: return "Data/TutorialStageList";
        case GAME_MODE::BATTLE: return "Data/BattleStageList";
        default: return "Data/StageDataList";
    }
}

void StageListLoader::SetTextSource(TextSource source) {
    m_source = std::move(source);
    m_loaded.clear();
}

void StageListLoader::Reset() {
    SetTextSource(nullptr);
}

StageListLoader::Result StageListLoader::Load(std::string_view resourceName) {
    if (const auto it = m_loaded.find(resourceName); it != m_loaded.end()) return {it->second, {}};
    Result result;
    if (!m_source) {
        result.error = platform::Format("{0}: no stage-list source is set", resourceName);
    } else if (auto text = m_source(resourceName)) {
        result = Parse(resourceName, *text);
    } else {
        result.error = platform::Format("{0}: the stage-list asset is missing", resourceName);
    }
    if (!result) {
        LUMO_LOG_ERROR(result.error);
        return result;
    }
    m_loaded.emplace(std::string(resourceName), result.list);
    return result;
}

StageListLoader::Result StageListLoader::Parse(std::string_view resourceName, std::string_view text) {
    Result result;
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        result.error = platform::Format("{0}: not a JSON object", resourceName);
        return result;
    }
    const auto shapes = root.find("shapes");
    const bool hasShapes = shapes != root.end() && shapes->is_object();
    const auto stages = root.find("m_listStage");
    if (stages == root.end() || !stages->is_array()) {
        result.error = platform::Format("{0}: no m_listStage array", resourceName);
        return result;
    }

    auto list = std::make_shared<DataStageList>();
    list->m_listStage.reserve(stages->size());
    for (size_t i = 0; i < stages->size(); ++i) {
        try {
            list->m_listStage.push_back(ReadStage(Resolve((*stages)[i], hasShapes ? &*shapes : nullptr)));
        } catch (const AssetError& e) {
            result.error = platform::Format("{0}: entry {1}: {2}", resourceName, i + 1, e.what());
            return result;
        }
    }

    const auto errors = Validate(resourceName, *list);
    if (!errors.empty()) {
        for (const auto& error : errors) result.error += (result.error.empty() ? "" : "\n") + error;
        return result;
    }
    result.list = std::move(list);
    return result;
}

std::vector<std::string> StageListLoader::Validate(std::string_view resourceName, const DataStageList& list) {
    std::vector<std::string> errors;
    const bool battle = resourceName == ResourceName(GAME_MODE::BATTLE);
    for (size_t i = 0; i < list.m_listStage.size(); ++i) {
        const auto& stage = list.m_listStage[i];
        ValidateStage(stage, platform::Format("{0}: entry {1} (stage {2})", resourceName, i + 1, stage.m_stage), errors);
        // Battle rooms store m_stage but the deal takes a position; they must agree.
        if (battle && stage.m_stage != static_cast<int32_t>(i + 1)) {
            LUMO_LOG_WARNING(platform::Format("{0}: entry {1} has m_stage {2}; battle stages should equal their position",
                                              resourceName, i + 1, stage.m_stage));
        }
    }
    return errors;
}

}  // namespace Lumo::Data
