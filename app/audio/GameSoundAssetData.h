#pragma once
// The sound asset: every sound key of the game with its clip and volume,
// authored in assets/GameSoundAssetData.json as
//   {"data_list_": [{"key_": "KEY_PLAY_CARD_MATCH", "asset": "card_play", "volume": 0.5}, ...]}
// where "asset" names a synthesised clip. Init indexes the entries by key.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {
class AudioClip;
class ClipLibrary;
}  // namespace platform::audio

class GameSoundAssetData {
public:
    struct AssetData {
        std::string key_;
        const platform::audio::AudioClip* asset = nullptr;  // none when the clip is unknown
        std::string assetName;                              // the clip's name in the asset file
        float volume = 0.5f;
    };

    static constexpr const char* kResourceName = "GameSoundAssetData";

    std::vector<AssetData> data_list_;
    // Filled by Init. Clips are made when first asked for, so start-up pays
    // only for the sounds that play.
    mutable std::map<std::string, AssetData, std::less<>> data_dict_;
    platform::audio::ClipLibrary* clips = nullptr;  // where clip names are found

    void Init();
    void UnInit() { data_dict_.clear(); }

    // None for an empty or unknown key.
    const platform::audio::AudioClip* GetGameSoundByKey(std::string_view key) const;
    // 1.0 for an empty or unknown key.
    float GetVolumeByKey(std::string_view key) const;

    // The asset from its resource, or none when it is missing or unreadable
    // (logged). Clip names are looked up in `clips`.
    static std::optional<GameSoundAssetData> Load(platform::audio::ClipLibrary& clips);
    static std::optional<GameSoundAssetData> FromJson(std::string_view text, platform::audio::ClipLibrary& clips,
                                                      std::string* why = nullptr);
};
