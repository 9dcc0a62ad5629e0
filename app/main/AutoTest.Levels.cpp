// The goal "levels": the start after "resume" (level 2 in play). The player
// opens the game menu from the HUD, opens the level list, pages one chapter
// right, comes back with the return button and starts the current level.

#include "app/main/AutoTest.h"

LUMO_AUTOTEST_GOAL(levels, "the start after resume: the level list from the game menu, a chapter paged and back, the current level started") {
    using namespace Lumo;
    autotest::AgreeOnConsent(script);
    autotest::WaitForGameScene(script);
    autotest::OpenGameMenu(script);
    autotest::PageLevelsAndStartCurrent(script, 2);
}
