// The goal "reachgame": the start-up alone, consent on a fresh data folder,
// then the game scene.

#include "app/main/AutoTest.h"

LUMO_AUTOTEST_GOAL(reachgame, "agree on the consent panel (when it shows) and reach the game scene") {
    Lumo::autotest::AgreeOnConsent(script);
}
