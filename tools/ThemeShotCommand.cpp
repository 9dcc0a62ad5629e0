// lumo-tool themes OUT_DIR: the theme shop rendered offscreen in both
// orientations, one shot per tab (themes_front_, themes_back_, themes_bg_,
// themes_ani_ with _portrait and _landscape; themes_front_square at 700x700),
// on a fresh data folder.

#include <filesystem>
#include <functional>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Toggle.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/options/Ctr_ThemeUi.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;

bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played, Keys::PREREGISTRATION});

    AppDataMgr& data = AppDataMgr::Instance();
    if (!LoadGameData(window)) return false;
    // A player some way in: a tier reached shows its skins with NEW marks.
    data.Data_User.Tier_Exp.SetNumber(60);

    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    window.RunFrames(40);

    Ctr_ThemeUi& shop = *screens.theme;
    shop.gameObject().SetActive(true);
    window.RunFrames(5);
    struct TabShot {
        const char* name;
        std::vector<platform::Toggle*>* toggles;
    };
    const TabShot tabs[] = {{"front", &shop.List_ToggleCardFront},
                            {"back", &shop.List_ToggleCardBack},
                            {"bg", &shop.List_ToggleCardBG},
                            {"ani", &shop.List_ToggleCardAni}};
    bool ok = true;
    // The square window shows the shop fitted into it, one tab is enough.
    const bool square = std::string(suffix) == "square";
    for (const TabShot& tab : tabs) {
        if (square && tab.toggles != &shop.List_ToggleCardFront) continue;
        tab.toggles->front()->SetIsOn(true);
        window.RunFrames(5);
        ok = window.SavePng(ShotFile(outDir, std::string("themes_") + tab.name, suffix)) && ok;
    }
    return ok;
}

}  // namespace

int RunThemeShot(Args args) {
    return ShootShapes(args, "themes", Shoot, "the theme shop's four tabs in portrait and landscape, its first at 700x700",
                       {{"portrait", 540, 960}, {"landscape", 960, 540}, {"square", 700, 700}});
}

}  // namespace lumo_tool
