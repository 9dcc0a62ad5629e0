// libFuzzer target of the JSON files the game reads. The first byte picks the
// reader, the rest is the file: settings.json over the shipped defaults,
// prefs.json, remote_config.json, a stage list, and the deal document the
// game builds its board from. Each reader must refuse or accept without
// crashing, leaking or tripping a sanitizer; the files go through the same
// bounded reading as in the game, so a deep or huge input is refused there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/define/InitResult.h"
#include "app/records/Json.h"
#include "engine/data/StageListLoader.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/storage/Preferences.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("lumo-json-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made);
        platform::log::SetSink([](platform::log::Level, std::string_view) {});
        return made;
    }();
    return folder;
}

fs::path Place(const char* name, std::string_view text) {
    const fs::path file = Folder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
}

// A refused file is kept aside; the next input starts from a clean folder.
void ClearAside() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) fs::remove(entry.path(), ec);
}

void ReadSettings(std::string_view text) {
    platform::Settings settings;
    settings.Load(fs::path(LUMO_DEFAULT_ASSETS_DIR) / "settings.default.json", Place("settings.json", text));
    (void)settings.Dump();
    (void)settings.GetString("leaderboard.url");
    (void)settings.GetLong("game.random_seed");
}

void ReadPreferences(std::string_view text) {
    Place(platform::Preferences::kFileName, text);
    platform::Preferences::Load(Folder());
    (void)platform::Preferences::GetInt("TUTORIAL_PLAYED");
    (void)platform::Preferences::GetString("LANGUAGE");
    (void)platform::Preferences::GetFloat("VOLUME");
    ClearAside();
}

void ReadRemoteConfig(std::string_view text) {
    platform::cloud::RemoteConfig config(Place(platform::cloud::RemoteConfig::kFileName, text));
    config.Fetch([&](const platform::cloud::RemoteConfig::FetchResult&) { config.Activate(); });
    while (platform::Dispatch::Drain() > 0) {
    }
    (void)config.GetLong("interstitial_cooldown");
    (void)config.GetBool("ads_enabled");
}

void ReadStageList(std::string_view text) {
    const auto result = Lumo::Data::StageListLoader::Parse("Data/LevelStageList", text);
    (void)result;
}

void ReadDealDocument(std::string_view text) {
    std::string error;
    const auto deal = records::ReadJsonText<AppDefine::InitResult>(text, &error);
    if (!deal) return;
    // What is accepted writes again and reads back the same.
    const std::string again = records::ToJsonText(*deal);
    const auto back = records::ReadJsonText<AppDefine::InitResult>(again);
    if (!back || records::ToJsonText(*back) != again) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0: ReadSettings(text); break;
        case 1: ReadPreferences(text); break;
        case 2: ReadRemoteConfig(text); break;
        case 3: ReadStageList(text); break;
        default: ReadDealDocument(text); break;
    }
    return 0;
}
