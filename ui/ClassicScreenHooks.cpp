/*
 * Keeps one shared set of callbacks, created on first use, and calls the game-clear check only
 * when filled.
 */
#include "ui/ClassicScreenHooks.h"

namespace {

ClassicScreenHooks& Storage() {
    static ClassicScreenHooks hooks;
    return hooks;
}

}  // namespace

ClassicScreenHooks& ClassicScreenHooks::Get() { return Storage(); }

void ClassicScreenHooks::Reset() { Storage() = ClassicScreenHooks{}; }

void ClassicScreenHooks::GameClearAchievements() {
    if (Get().CheckGameClear) Get().CheckGameClear();
}
