// Deal documents for a fixed set of requests, dealt from the engine's fixture
// stage lists and compared with the committed documents, so that any change
// to dealing shows. After an intended change, regenerate each document with
//   LUMO_ASSETS_DIR=tests/fixtures/engine lumo-tool deal MODE STAGE DIFFICULTY SEED
// into tests/fixtures/deals/MODE-STAGE-DIFFICULTY-SEED.json (one fresh process
// per deal, so card ids start at 1 as they do here).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "engine/SequenceID.h"
#include "engine/logic/LogicManager.h"

using engine_test::Json;
using Lumo::GAME_MODE;

namespace {

struct GoldenDeal {
    const char* mode;
    GAME_MODE gameMode;
    int stage, difficulty, seed;
    const char* covers;
};

const GoldenDeal kDeals[] = {
    {"WINNING", GAME_MODE::WINNING, 1, 1, 1, "the seed-1 deck on the classic layout"},
    {"WINNING", GAME_MODE::WINNING, 2, 4, 12345, "a known seed and its win rate"},
    {"WINNING", GAME_MODE::WINNING, 5, 6, -2147483648, "stage wrap-around, the lowest seed"},
    {"LEVEL", GAME_MODE::LEVEL, 2, 1, 777, "exact and ranged slot conditions"},
    {"LEVEL", GAME_MODE::LEVEL, 3, 2, 31, "two decks, a slot left empty"},
    {"LEVEL", GAME_MODE::LEVEL, 4, 1, 99, "a predefined stock"},
    {"DAILY", GAME_MODE::DAILY, 2, 3, 424242, "a shorter stock"},
    {"TUTORIAL", GAME_MODE::TUTORIAL, 1, 1, 5, "the tutorial's taught stock"},
    {"BATTLE", GAME_MODE::BATTLE, 3, 5, -1, "a battle stage"},
    {"SIMUL", GAME_MODE::SIMUL, 1, 1, 8, "a stack with child slots"},
};

std::filesystem::path GoldenPath(const GoldenDeal& deal) {
    return std::filesystem::path(LUMO_FIXTURES_DIR) / "deals" /
           (std::string(deal.mode) + "-" + std::to_string(deal.stage) + "-" + std::to_string(deal.difficulty) + "-" +
            std::to_string(deal.seed) + ".json");
}

}  // namespace

TEST(GoldenDeal, DocumentsMatchTheCommittedOnes) {
    engine_test::StageLists lists(engine_test::FixtureAssets());
    for (const auto& deal : kDeals) {
        const auto path = GoldenPath(deal);
        SCOPED_TRACE(path.filename().string() + ": " + deal.covers);
        std::ifstream in(path);
        ASSERT_TRUE(in) << "missing golden document";
        const Json expected = Json::parse(in, nullptr, false);
        ASSERT_FALSE(expected.is_discarded());

        Lumo::SequenceID::Instance().Init();
        std::string text;
        Lumo::Logic::LogicManager::Instance().RequestInit(
            deal.gameMode, deal.stage, deal.difficulty, deal.seed,
            [&](const Lumo::Logic::DealAnswer& answer) { text = answer.Text(); });
        // Byte for byte what serialising the committed document gives.
        EXPECT_EQ(text, expected.dump());
        const Json actual = Json::parse(text, nullptr, false);
        ASSERT_EQ(actual["ret"], 0);
        if (actual != expected) {
            // Name the first differing part rather than printing two whole documents.
            const Json patch = Json::diff(expected, actual);
            ADD_FAILURE() << "deal changed; first differences: " << patch.dump().substr(0, 600);
        }
    }
}
