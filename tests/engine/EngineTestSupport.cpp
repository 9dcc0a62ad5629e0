/*
 * Puts the engine's shared singletons into a known state, feeds them stage lists and hands a deal
 * back as JSON. A StageLists object restarts the card ids and the logic manager, then installs a
 * text source that the loader can ask by name. It has to be alive while Deal runs, because its
 * destructor resets the loader and the run for the next test.
 */
#include "EngineTestSupport.h"

#include <fstream>
#include <sstream>

#include "engine/SequenceID.h"
#include "engine/data/StageListLoader.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Log.h"

namespace engine_test {
namespace {

void FreshRun() {
    Lumo::SequenceID::Instance().Init();
    Lumo::Logic::LogicManager::Instance().Reset();
}

std::string SuitLetter(int kind) {
    switch (kind) {
        case 1: return "S";
        case 2: return "D";
        case 4: return "H";
        case 8: return "C";
        // 15 is all four suit bits, 1, 2, 4 and 8, set together.
        case 15: return "W";
        default: return "?";
    }
}

}  // namespace

StageLists::StageLists(Assets texts) {
    FreshRun();
    // The lambda owns the moved texts, so the source works after the constructor returns; an
    // unknown name gives nullopt, not an empty text.
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [texts = std::move(texts)](std::string_view name) -> std::optional<std::string> {
            const auto it = texts.find(std::string(name));
            if (it == texts.end()) return std::nullopt;
            return it->second;
        });
}

StageLists::StageLists(const Folder& assets) {
    FreshRun();
    Lumo::Data::StageListLoader::Instance().SetTextSource([folder = assets.path](std::string_view name) -> std::optional<std::string> {
        std::ifstream in(folder / (std::string(name) + ".json"), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    });
}

StageLists::~StageLists() {
    Lumo::Data::StageListLoader::Instance().Reset();
    FreshRun();
}

Folder FixtureAssets() {
    return {std::filesystem::path(LUMO_FIXTURES_DIR) / "engine"};
}

std::string OneLayout(const std::string& slotsJson, const std::string& stageKeys) {
    return R"({"m_listStage": [{"m_stage": 1, "m_listSlot": )" + slotsJson + (stageKeys.empty() ? "" : ", " + stageKeys) +
           "}]}";
}

Json Deal(Lumo::GAME_MODE mode, int stage, int difficulty, int seed, bool testWild) {
    Json answer;
    // The callback writes to a local by reference, so it must run before RequestInit returns.
    Lumo::Logic::LogicManager::Instance().RequestInit(mode, stage, difficulty, seed,
                                                      [&](const Json& document) { answer = document; }, testWild);
    return answer;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to remove it before the messages
    // are destroyed.
    platform::log::SetSink([this](platform::log::Level, std::string_view message) { m_messages.emplace_back(message); });
}

LogCapture::~LogCapture() {
    platform::log::SetSink(nullptr);
}

bool LogCapture::Contains(const std::string& part) const {
    for (const auto& message : m_messages) {
        if (message.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string Short(const Json& card) {
    return SuitLetter(card.at("CardKind").get<int>()) + std::to_string(card.at("CardNo").get<int>());
}

std::string Short(const Lumo::Data::DataCard& card) {
    return SuitLetter(Lumo::ToInt(card.m_card_kind)) + std::to_string(card.m_card_no);
}

}  // namespace engine_test
