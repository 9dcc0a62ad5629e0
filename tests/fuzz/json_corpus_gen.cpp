// Writes the JSON fuzzer's seed corpus, one file per reader, each the reader's
// byte and then a file as the game has it: the shipped settings defaults,
// preferences saved by Preferences itself, published remote values, the
// tutorial's stage list, and a deal document the engine deals from it.
// Usage: json_corpus_gen <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& folder, const std::string& name, char reader, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << reader << text;
}

std::string Asset(std::string_view name) { return platform::Resources::LoadText(name).value_or(""); }

std::string SavedPreferences(const fs::path& scratch) {
    platform::Preferences::ResetForTests(scratch);
    platform::Preferences::SetInt("TUTORIAL_PLAYED", 1);
    platform::Preferences::SetFloat("VOLUME", 0.5f);
    platform::Preferences::SetString("LANGUAGE", "Korean");
    platform::Preferences::Save();
    return platform::storage::ReadFile(scratch / platform::Preferences::kFileName).value_or("");
}

std::string TutorialDeal() {
    Lumo::Data::StageListLoader::Instance().SetTextSource([](std::string_view name) { return Asset(name); });
    std::string text;
    Lumo::Logic::LogicManager::Instance().RequestInit(Lumo::GAME_MODE::TUTORIAL, 1, 1, 1,
                                                      [&](const Lumo::Logic::DealAnswer& answer) { text = answer.Text(); });
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path scratch = folder / ".scratch";
    fs::create_directories(scratch);
    Write(folder, "settings", 0, Asset("settings.default"));
    Write(folder, "prefs", 1, SavedPreferences(scratch));
    Write(folder, "remote_config", 2,
          nlohmann::json{{"interstitial_cooldown", "30"}, {"ads_enabled", true}, {"ratio", 0.5}}.dump());
    Write(folder, "stagelist", 3, Asset("Data/TutorialStageList"));
    Write(folder, "deal", 4, TutorialDeal());
    fs::remove_all(scratch);
    return 0;
}
