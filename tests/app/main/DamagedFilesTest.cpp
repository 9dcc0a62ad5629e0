// Every JSON file the game reads, damaged as the outside world may damage it
// (nested 200,000 levels deep, or larger than any file the game writes): the
// program still starts and reaches the game scene on its defaults, the
// refusal is logged with its reason, and a player's file the design keeps
// aside is found beside it as ".corrupt". Data-folder files are placed in an
// empty data folder; a shipped file is damaged in a copy of the assets, which
// the game reads at start like its own (LUMO_ASSETS_DIR).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main/AutoTest.h"
#include "app/main/GameScenes.h"
#include "app/main/HeadlessRun.h"
#include "platform/core/Settings.h"
#include "platform/input/Input.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/HeadlessWindow.h"
#include "support/EnvGuard.h"
#include "tests/app/main/HeadlessStartTest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { Deep, Oversized };

struct DamagedFile {
    const char* file;      // relative to the data folder, or to the assets with shipped
    bool shipped;
    const char* reader;    // what the refusal's log line names
    bool keptAside;        // found again as "<file>.corrupt"
    const char* goal = "reachgame";  // played until the file has been read
};

// The files a new player's first minutes read (the games service's file is
// read at sign-in, the install attribution's by the other attribution only).
const DamagedFile kFiles[] = {
    {"settings.json", false, "settings.json", false},
    {"remote_config.json", false, "remote_config.json", false},
    {"prefs.json", false, "prefs.json", true},
    {"notifications.json", false, "notifications.json", true},
    {"cloud_database.json", false, "cloud_database.json", true},
    {"settings.default.json", true, "settings.default.json", false},
    {"config.json", true, "[Config]", false},
    {"Data/TutorialStageList.json", true, "TutorialStageList", false},
    {"UIVariable/UIAssetData.json", true, "UIAssetData", false, "newplayer"},
    {"remote_config.json", true, "remote_config.json", false},
    {"TweenAssetData.json", true, "TweenAssetData", false},
    {"GameSoundAssetData.json", true, "GameSoundAssetData", false},
    {"l10n/English/common.json", true, "common.json", false},
    {"TableData/card_table.json", true, "card_table", false},
};

// An object nested 200,000 levels deep: a few hundred kilobytes.
std::string DeepDocument() {
    constexpr int kLevels = 200000;
    std::string text;
    text.reserve(kLevels * 6 + 1);
    for (int i = 0; i < kLevels; ++i) text += "{\"a\":";
    text += '1';
    text.append(kLevels, '}');
    return text;
}

// A valid opening and 17 MiB in all, sparse, so no disk space is spent.
void WriteOversized(const fs::path& file) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "{\"a\":\"";
    }
    fs::resize_file(file, (17u << 20));
}

class DamagedFilesTest : public HeadlessStartTest<::testing::TestWithParam<std::tuple<DamagedFile, Damage>>> {
protected:
    fs::path Place(const DamagedFile& file) {
        if (!file.shipped) return dir.path() / file.file;
        const fs::path copy = assets.path() / "assets";
        fs::copy(LUMO_DEFAULT_ASSETS_DIR, copy, fs::copy_options::recursive);
        env.Set("LUMO_ASSETS_DIR", copy.string());
        platform::Resources::ResetRoot();
        return copy / file.file;
    }

    testing_support::TempDir assets;
};

TEST_P(DamagedFilesTest, TheGameStartsOnItsDefaultsAndSaysWhy) {
    const auto& [file, damage] = GetParam();
    const fs::path path = Place(file);
    fs::create_directories(path.parent_path());
    if (damage == Damage::Deep) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << DeepDocument();
    } else {
        WriteOversized(path);
    }

    LogCapture log;
    platform::Preferences::ResetForTests(dir.path());
    run = Lumo::HeadlessRun::Start(360, 640);
    ASSERT_TRUE(run);
    Lumo::AutoTest autotest(run->window().engine(),
                            [](platform::Vector2 screen) { platform::Input::InjectTap(screen); }, [] {}, file.goal);
    ASSERT_TRUE(autotest.Install());
    ASSERT_TRUE(run->RunUntil([&] { return autotest.done(); }, 30000));
    EXPECT_EQ(autotest.exitCode(), 0) << autotest.message() << "\n" << log.All();
    EXPECT_EQ(run->SceneName(), Lumo::GameScenes::kGameScene);
    run->RunUntil([] { return false; }, 180);  // the game scene's first deal

    const std::string reason = damage == Damage::Deep ? "nested deeper than" : "larger than";
    const std::string name = path.filename().string();
    bool named = false;
    for (const auto& line : log.errors) {
        const bool names = line.find(file.reader) != std::string::npos || line.find(name) != std::string::npos;
        named = named || (names && line.find(reason) != std::string::npos);
    }
    EXPECT_TRUE(named) << "no error names " << file.reader << " and \"" << reason << "\":\n" << log.All();

    std::error_code ec;
    EXPECT_EQ(fs::exists(path.string() + ".corrupt", ec), file.keptAside);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<DamagedFile, Damage>>& info) {
    const auto& [file, damage] = info.param;
    std::string name = std::string(file.shipped ? "asset_" : "data_") + file.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + (damage == Damage::Deep ? "_deep" : "_oversized");
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedFilesTest,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::Values(Damage::Deep, Damage::Oversized)),
                         CaseName);

}  // namespace
