#pragma once
// What the classic screens ask of a service that has no home yet: the check
// that reports the game achievements a cleared game newly reached. The
// program fills it at start-up; until then it does nothing.

#include <functional>

struct ClassicScreenHooks {
    std::function<void()> CheckGameClear;

    // The hooks in use; Reset restores the do-nothing defaults (tests).
    static ClassicScreenHooks& Get();
    static void Reset();

    // Safe whether or not the hook is filled.
    static void GameClearAchievements();
};
