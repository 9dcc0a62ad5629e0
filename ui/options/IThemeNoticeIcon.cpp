/*
 * Reaches the three screens through the game controller, calling the main menu directly and
 * looking up the interface on each panel object; a null controller, menu, panel or component is
 * skipped.
 */
#include "ui/options/IThemeNoticeIcon.h"

#include "platform/scene/GameObject.h"
#include "play/InGameMgr.h"
#include "play/ScreenInterfaces.h"

namespace {

void RefreshOn(platform::GameObject* panel) {
    if (!panel) return;
    if (auto* icons = panel->GetComponent<IThemeNoticeIcon>()) icons->RefreshThemeNotiIcon();
}

}  // namespace

void IThemeNoticeIcon::RefreshAllMenus() {
    InGameMgr* game = InGameMgr::Instance();
    if (!game) return;
    if (game->Ui_MainMenu) game->Ui_MainMenu->RefreshThemeNotiIcon();
    RefreshOn(game->Ui_Option);
    RefreshOn(game->Ui_Theme);
}
