#pragma once
// The games-service achievements the game reports itself: those a cleared
// game may have reached and those of rewarded ads watched. Each is reported
// complete once per device: its preference flag (under the achievement's own
// name) turns 1 when it is reported, and a flagged one is never reported
// again. Both checks do nothing off a mobile platform or while signed out.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace AppDefine {
struct Table_LevelData;
}

namespace ZAV {

class Achievements {
public:
    // The figure a goal's threshold is compared with.
    enum class Measure { GamesWon, PlayTimeSeconds, Chapter, WinningDealsCleared, Tier, GoldTrophies, AdsWatched };

    // Reached when the measure is at least the threshold.
    struct Goal {
        const char* name;  // the achievement's id and its preference flag
        Measure measure;
        int64_t threshold;
    };

    // Called when the classic result screen shows a clear.
    static void CheckGameClear();
    // Called once per granted rewarded ad: counts it in the cloud variables.
    static void CheckAD();

    // The chapter of the next level to play after `lastClearLevel`, 1-based:
    // the last chapter once its end level is cleared, 1 when no row holds it.
    static int CurrentChapter(const std::vector<AppDefine::Table_LevelData>& chapters, int lastClearLevel);

    // The games-service id of the achievement `name`: the setting
    // "achievements.{name}", by default the name itself, so none is empty.
    static std::string PlatformId(std::string_view name);

    // The goals in the order they are checked.
    static std::span<const Goal> GameClearGoals();
    static std::span<const Goal> AdGoals();
};

}  // namespace ZAV
