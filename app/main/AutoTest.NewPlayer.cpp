// The goal "newplayer" (the default): a new player's first start from an
// empty data folder. Consent, the tutorial played by tapping the card it
// points at, its result screen, level 1 started from there and half of it
// played on the exact solver's path; then the window is closed with the
// level in progress (the goal "resume" picks it up at the next start).

#include "app/main/AutoTest.h"

LUMO_AUTOTEST_GOAL(newplayer, "a new player: consent, the tutorial, its result, half of level 1, then quit") {
    using namespace Lumo;
    autotest::NewPlayerToLevelOne(script);
    autotest::PlayPath(script, 0.5f);
}
