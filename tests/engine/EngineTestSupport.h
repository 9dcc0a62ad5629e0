#pragma once
// Shared helpers of the engine tests: a stage-list source from inline texts
// or a fixture folder, a fresh run (card ids from 1, no stage), a deal that
// hands back its document, and log capture.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"
#include "engine/data/DataCard.h"

namespace engine_test {

using Json = nlohmann::json;

// Asset texts by resource name ("Data/WinningStageList").
using Assets = std::map<std::string, std::string>;

// A folder of stage-list assets: <folder>/<name>.json.
struct Folder {
    std::filesystem::path path;
};

// Sets the stage-list source for the life of the object and starts a fresh
// run; everything is put back afterwards.
class StageLists {
public:
    explicit StageLists(Assets texts);
    explicit StageLists(const Folder& folder);
    ~StageLists();
    StageLists(const StageLists&) = delete;
    StageLists& operator=(const StageLists&) = delete;
};

// The engine's fixture assets under tests/fixtures/engine.
Folder FixtureAssets();

// A one-layout stage list of the given slots (JSON array text) and stage keys.
std::string OneLayout(const std::string& slotsJson, const std::string& stageKeys = "");

// RequestInit, returning the answer (null when the callback never ran).
Json Deal(Lumo::GAME_MODE mode, int stage, int difficulty, int seed, bool testWild = false);

// Collects error (and, with ENABLE_LOG, info and warning) messages.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& messages() const { return m_messages; }
    bool Contains(const std::string& part) const;

private:
    std::vector<std::string> m_messages;
};

// "S7", "H12", "W3": suit letter and rank of a card object or a card.
std::string Short(const Json& card);
std::string Short(const Lumo::Data::DataCard& card);

}  // namespace engine_test
