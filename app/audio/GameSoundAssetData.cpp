/*
 * Reads the sound list from JSON and answers lookups of clip and volume by key. Load fetches the
 * text and FromJson fills data_list_; the lookups use data_dict_, so until Init has run every key
 * counts as unknown. The asset keeps a pointer to the clip library, which must outlive it.
 */
#include "app/audio/GameSoundAssetData.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include "platform/audio/ClipLibrary.h"
#include "platform/core/Log.h"
#include "platform/storage/Resources.h"

// The index holds copies, so later edits of data_list_ do not show in lookups. Calling Init again
// keeps the old entries unless UnInit clears them first.
void GameSoundAssetData::Init() {
    // Keys are unique in the asset; a repeated key keeps its first entry.
    for (const AssetData& entry : data_list_) data_dict_.try_emplace(entry.key_, entry);
}

const platform::audio::AudioClip* GameSoundAssetData::GetGameSoundByKey(std::string_view key) const {
    if (key.empty()) return nullptr;
    auto it = data_dict_.find(key);
    if (it == data_dict_.end()) return nullptr;
    AssetData& entry = it->second;
    // The clip found is stored in the mutable index, so later calls skip the library. While an
    // entry has no clip, each call asks again.
    if (!entry.asset && clips && !entry.assetName.empty()) entry.asset = clips->Find(entry.assetName);
    return entry.asset;
}

float GameSoundAssetData::GetVolumeByKey(std::string_view key) const {
    if (key.empty()) return 1.0f;
    auto it = data_dict_.find(key);
    return it == data_dict_.end() ? 1.0f : it->second.volume;
}

std::optional<GameSoundAssetData> GameSoundAssetData::FromJson(std::string_view text,
                                                               platform::audio::ClipLibrary& clipLibrary,
                                                               std::string* why) {
    const auto read = platform::ParseJsonText(text);
    const nlohmann::json& doc = read.value;
    // Set before the outcome is known, so the text means something only when nothing is returned.
    if (why) *why = read ? "does not parse" : read.reason;
    if (!read || !doc.is_object() || !doc.contains("data_list_") || !doc["data_list_"].is_array())
        return std::nullopt;
    GameSoundAssetData asset;
    asset.clips = &clipLibrary;
    for (const auto& item : doc["data_list_"]) {
        if (!item.is_object()) return std::nullopt;
        AssetData entry;
        entry.key_ = item.value("key_", std::string());
        entry.assetName = item.value("asset", std::string());
        const auto volume = item.find("volume");
        // An absent volume leaves 0.5; one that is not a number refuses the whole asset. An
        // unknown clip name below is only logged, and its entry stays.
        if (volume != item.end()) {
            if (!volume->is_number()) return std::nullopt;
            entry.volume = volume->get<float>();
        }
        if (!entry.assetName.empty() && !clipLibrary.Contains(entry.assetName))
            LUMO_LOG_ERROR("GameSoundAssetData: no clip \"" + entry.assetName + "\" for " + entry.key_);
        asset.data_list_.push_back(std::move(entry));
    }
    return asset;
}

std::optional<GameSoundAssetData> GameSoundAssetData::Load(platform::audio::ClipLibrary& clipLibrary) {
    const auto text = platform::Resources::LoadText(kResourceName);
    if (!text) {
        LUMO_LOG_ERROR(std::string("GameSoundAssetData: the resource \"") + kResourceName + "\" is missing");
        return std::nullopt;
    }
    std::string why;
    auto asset = FromJson(*text, clipLibrary, &why);
    if (!asset) LUMO_LOG_ERROR(std::string("GameSoundAssetData: \"") + kResourceName + "\" " + why);
    return asset;
}
