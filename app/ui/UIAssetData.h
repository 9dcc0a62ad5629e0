#pragma once
// Timings of the result screens, from the resource "UIVariable/UIAssetData"
// (assets/UIVariable/UIAssetData.json), with built-in defaults when the
// resource is missing. Loaded once per run; seconds unless said.
//   {"gameResult": {"afterAllClearDelay": 0.3, ...},
//    "gameDailyResult": {"crownFadeOutEase": "OutQuart", ...}}

#include <memory>
#include <optional>
#include <string_view>

#include "platform/tween/Ease.h"

class UIAssetData {
public:
    static constexpr const char* kResourceName = "UIVariable/UIAssetData";

    struct GameResult {
        float afterAllClearDelay = 0.3f;
        float tierProgressDelay = 0.3f;
        float tierProgressTime = 0.05f;
        float tierUpWaitTime = 0.0f;
    };
    struct GameDailyResult {
        float crownFadeOutTime = 0.4f;
        float crownFadeOutDelay = 0.4f;
        platform::tween::Ease crownFadeOutEase = platform::tween::Ease::OutQuart;
        float crownProgressTime = 0.2f;
        float dealyGauge = 0.5f;
        float calenderFadeOutTime = 0.4f;
        float calenderFadeOutDelay = 1.8f;
        platform::tween::Ease calenderFadeOutEase = platform::tween::Ease::OutCubic;
    };

    GameResult gameResult;
    GameDailyResult gameDailyResult;

    // The loaded asset, or the defaults when the resource is missing.
    static const UIAssetData& instance();
    // The resource, or none when it is missing (unreadable: logged, none).
    static std::optional<UIAssetData> LoadSetting();
    // Fields absent from the text keep their defaults; none when it does not
    // parse (the reason to *why).
    static std::optional<UIAssetData> FromJson(std::string_view text, std::string* why = nullptr);
    // Forgets the loaded asset (tests).
    static void ResetInstance();

private:
    static inline std::unique_ptr<UIAssetData> instance_;
};
