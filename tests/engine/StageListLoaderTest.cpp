#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineTestSupport.h"
#include "engine/data/StageListLoader.h"

using engine_test::Assets;
using engine_test::LogCapture;
using engine_test::StageLists;
using Lumo::Data::StageListLoader;

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(StageListLoader, ResourceNamesPerMode) {
    using Lumo::GAME_MODE;
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::WINNING), "Data/WinningStageList");
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::LEVEL), "Data/LevelStageList");
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::DAILY), "Data/DailyStageList");
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::TUTORIAL), "Data/TutorialStageList");
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::BATTLE), "Data/BattleStageList");
    EXPECT_EQ(StageListLoader::ResourceName(GAME_MODE::SIMUL), "Data/StageDataList");
    EXPECT_EQ(StageListLoader::ResourceName(static_cast<GAME_MODE>(42)), "Data/StageDataList");
}

TEST(StageListLoader, MissingKeysTakeRecordDefaultsAndShapesFillIn) {
    const auto result = StageListLoader::Parse("Data/Test", R"({
        "shapes": {"duo": {"m_hand_count": 10, "m_deck_count": 2, "m_bg": "night",
                           "m_listSlot": [{"m_id": 1, "m_pos": [1.5, -2, 0.25]}, {"m_id": 2, "m_open_slot": [1]}],
                           "m_seeds_3": [{"m_seed": 9, "m_win_rate": 30}]}},
        "m_listStage": [
            {"m_stage": 4, "shape": "duo", "m_hand_count": 12},
            {"m_stage": 5, "m_listSlot": [{"m_id": 8, "m_ConditionCard": {"m_heart_check": true, "m_card_no_max": 4}}],
             "m_listHand": [{"kind": 4, "no": 12}]}
        ]})");
    ASSERT_TRUE(result) << result.error;
    const auto& stages = result.list->m_listStage;
    ASSERT_EQ(stages.size(), 2u);

    const auto& shaped = stages[0];
    EXPECT_EQ(shaped.m_stage, 4);
    EXPECT_EQ(shaped.m_hand_count, 12) << "the stage's own key wins";
    EXPECT_EQ(shaped.m_deck_count, 2);
    EXPECT_EQ(shaped.m_bg, "night");
    ASSERT_EQ(shaped.m_listSlot.size(), 2u);
    EXPECT_EQ(shaped.m_listSlot[0].m_pos, (platform::Vector3{1.5f, -2, 0.25f}));
    EXPECT_EQ(shaped.m_listSlot[1].m_open_slot, (std::vector<int32_t>{1}));
    ASSERT_EQ(shaped.m_seeds_3.size(), 1u);
    EXPECT_EQ(shaped.m_seeds_3[0].m_win_rate, 30);

    const auto& plain = stages[1];
    EXPECT_EQ(plain.m_deck_count, 1);
    EXPECT_EQ(plain.m_hand_count, 24);
    const auto& slot = plain.m_listSlot[0];
    EXPECT_TRUE(slot.m_back);
    EXPECT_FALSE(slot.m_touch_enable);
    EXPECT_EQ(slot.m_scale, (platform::Vector3{1, 1, 1}));
    EXPECT_EQ(slot.m_ConditionCard.Kind(), 4);
    EXPECT_EQ(slot.m_ConditionCard.m_card_no_max, 4);
    EXPECT_EQ(slot.m_ConditionCard.Notes, "Random and 0 is Random");
    ASSERT_EQ(plain.m_listHand.size(), 1u);
    EXPECT_EQ(plain.m_listHand[0].kind, Lumo::CARD_KIND::HEART);
    EXPECT_EQ(plain.m_listHand[0].no, 12);
}

TEST(StageListLoader, FaultyAssetsAreReportedWithTheirNameAndSlot) {
    const auto stage = [](const std::string& slots) {
        return R"({"m_listStage": [{"m_stage": 1, "m_listSlot": [{"m_id": 1}]}, {"m_stage": 2, "m_listSlot": )" + slots +
               "}]}";
    };
    struct Case { const char* name; std::string text; const char* error; };
    const Case cases[] = {
        {"duplicate id", stage(R"([{"m_id": 3}, {"m_id": 3}])"), "Data/Test: entry 2 (stage 2), slot 3: duplicate slot id"},
        {"unknown cover", stage(R"([{"m_id": 3, "m_open_slot": [4]}])"),
         "Data/Test: entry 2 (stage 2), slot 3: covering slot 4 is not a slot of the layout"},
        {"cover of another layout", stage(R"([{"m_id": 3, "m_open_slot": [1]}])"), "slot 3: covering slot 1 is not a slot"},
        {"covers itself", stage(R"([{"m_id": 3, "m_open_slot": [3]}])"), "entry 2 (stage 2), slot 3: covers itself"},
        {"unknown child", stage(R"([{"m_id": 3, "m_child_slot": [9]}])"), "slot 3: child slot 9 is not a slot"},
        {"rank above 13", stage(R"([{"m_id": 3, "m_ConditionCard": {"m_card_no_max": 14}}])"),
         "slot 3: condition rank 14 is outside 0..13"},
        {"negative rank", stage(R"([{"m_id": 3, "m_ConditionCard": {"m_card_no_min": -1}}])"),
         "slot 3: condition rank -1 is outside 0..13"},
        {"wrong type", stage(R"([{"m_id": 3, "m_back": "yes"}])"), "Data/Test: entry 2: slot 3 (position 1): m_back:"},
        {"short position", stage(R"([{"m_id": 3, "m_pos": [1, 2]}])"), "slot 3 (position 1): m_pos must be an array of three numbers"},
        {"unknown shape", R"({"m_listStage": [{"shape": "nope"}]})", "Data/Test: entry 1: names the unknown shape \"nope\""},
        {"no stage array", R"({"stages": []})", "Data/Test: no m_listStage array"},
        {"not JSON", "{", "Data/Test: not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = StageListLoader::Parse("Data/Test", c.text);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(StageListLoader, LoadKeepsGoodListsAndNeverKeepsAFailure) {
    int reads = 0;
    std::string text = "{";
    StageLists lists(engine_test::Assets{});
    StageListLoader::Instance().SetTextSource([&](std::string_view) -> std::optional<std::string> {
        ++reads;
        return text;
    });
    LogCapture log;
    EXPECT_FALSE(StageListLoader::Instance().Load("Data/LevelStageList"));
    EXPECT_TRUE(log.Contains("Data/LevelStageList: not a JSON object"));
    text = R"({"m_listStage": [{"m_stage": 3}]})";
    const auto first = StageListLoader::Instance().Load("Data/LevelStageList");
    ASSERT_TRUE(first);
    const auto second = StageListLoader::Instance().Load("Data/LevelStageList");
    EXPECT_EQ(first.list, second.list);
    EXPECT_EQ(reads, 2);
}

TEST(StageListLoader, EngineFixtureListsLoad) {
    StageLists lists(engine_test::FixtureAssets());
    for (int mode = 0; mode < 6; ++mode) {
        const auto result = StageListLoader::Instance().Load(static_cast<Lumo::GAME_MODE>(mode));
        EXPECT_TRUE(result) << result.error;
    }
}

// Every stage list the game ships must load and pass its checks.
TEST(StageListLoader, EveryShippedListLoadsAndValidates) {
    const std::filesystem::path folder = std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "Data";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no assets/Data folder yet";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = "Data/" + entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto result = StageListLoader::Parse(name, ReadText(entry.path()));
        ASSERT_TRUE(result) << result.error;
        EXPECT_FALSE(result.list->m_listStage.empty());
        const auto& stages = result.list->m_listStage;
        for (const auto& stage : stages) {
            EXPECT_FALSE(stage.m_listSlot.empty()) << "stage " << stage.m_stage;
        }
        if (name == "Data/BattleStageList") {
            // Rooms store m_stage and deal by position; every layout must offer a seed.
            EXPECT_GE(stages.size(), 3u);
            for (size_t i = 0; i < stages.size(); ++i) {
                EXPECT_EQ(stages[i].m_stage, static_cast<int32_t>(i + 1));
                EXPECT_FALSE(stages[i].m_seeds_1.empty()) << "stage " << stages[i].m_stage;
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // Every mode deals its first stage from the shipped lists.
    StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(mode);
        const auto document = engine_test::Deal(static_cast<Lumo::GAME_MODE>(mode), 1, 1, 1);
        EXPECT_EQ(document["ret"], 0);
        EXPECT_FALSE(document["PlayCard"].empty());
    }
}
