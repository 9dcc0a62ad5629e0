// One tab change of the theme shop after warm-up: the real game scene with
// the classic screens built headless (data manager loaded from the
// repository's assets, null renderer), the shop opened, every tab shown once
// so each list's pool holds its cells, then the tabs selected in turn by
// their toggles as a tap would. Each change parks the cells of both layouts
// and refreshes the preview and the new list; the "cells_made" counter says
// how many cells the timed changes made (0 when the pools serve them all).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/render/NullRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/window/EngineSetup.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "tests/support/GameSceneLoad.h"
#include "ui/ClassicScreens.h"
#include "ui/options/Ctr_ThemeUi.h"

namespace {

std::filesystem::path BenchFolder() {
    std::random_device rd;
    auto folder = std::filesystem::temp_directory_path() / ("lumo-theme-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_ThemeTabChange(benchmark::State& state) {
    const auto folder = BenchFolder();
    platform::DataFolder::Set(folder);
    platform::Preferences::ResetForTests(folder);
    testing_support::UseRepositoryStages();
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
    const bool landscape = state.range(0) != 0;
    const int width = landscape ? 960 : 540, height = landscape ? 540 : 960;
    platform::render::NullRenderer renderer(width, height);
    auto engine = platform::MakeWindowEngine(renderer);
    engine->MakeCurrent();

    ClassicScreens screens;
    ClearInGameSceneBuilders();
    AddInGameSceneBuilder([&](platform::Scene& scene, InGameMgr& game) { screens = ClassicScreens::Build(scene, game); });
    const bool loaded = testing_support::LoadGameData(*engine) && testing_support::OpenGameScene(*engine);
    if (!loaded || !screens.theme) {
        state.SkipWithError("the game scene never settled");
        return;
    }
    Ctr_ThemeUi& shop = *screens.theme;
    shop.gameObject().SetActive(true);
    engine->RunFrames(2);
    platform::Toggle* tabs[] = {shop.List_ToggleCardBack.front(), shop.List_ToggleCardBG.front(),
                                shop.List_ToggleCardAni.front(), shop.List_ToggleCardFront.front()};
    for (platform::Toggle* tab : tabs) tab->SetIsOn(true);  // warm-up: every pool filled

    const int madeBefore = shop.CellsCreated();
    size_t next = 0;
    for (auto _ : state) {
        tabs[next]->SetIsOn(true);
        next = (next + 1) % 4;
    }
    state.counters["cells_made"] = shop.CellsCreated() - madeBefore;
    state.counters["cells_shown"] = static_cast<double>(shop.RTR_ContentCard->childCount());

    engine.reset();
    ClearInGameSceneBuilders();
    platform::DataFolder::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ThemeTabChange)->Arg(0)->Arg(1)->ArgName("landscape")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
