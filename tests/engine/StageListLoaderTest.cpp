/*
 * Checks how stage lists are named, parsed, validated and cached. Parse is fed small JSON texts
 * directly, while Load goes through the shared StageListLoader instance, whose text source a test
 * replaces or StageLists sets up. The shipped lists are parsed one by one and then dealt from, so
 * both the records and their use by the engine are covered. Last, QuickRead and FullRead get the
 * same texts, and their records are compared through the text that Describe makes of them.
 */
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

// Binary mode hands the parser the exact bytes of the file, with no line-ending translation on any
// platform.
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
    // A value outside the named modes falls back to the same list as SIMUL instead of failing.
    EXPECT_EQ(StageListLoader::ResourceName(static_cast<GAME_MODE>(42)), "Data/StageDataList");
}

TEST(StageListLoader, MissingKeysTakeRecordDefaultsAndShapesFillIn) {
    // Stage 4 takes its layout from the shape "duo" and overrides one key of it; stage 5 names no
    // shape, so whatever it leaves out must come from the record defaults.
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
    // The shape says 10 and the stage says 12, so the shape may only fill keys the stage lacks;
    // the deck count of 2 below is such a key.
    EXPECT_EQ(shaped.m_hand_count, 12) << "the stage's own key wins";
    EXPECT_EQ(shaped.m_deck_count, 2);
    EXPECT_EQ(shaped.m_bg, "night");
    ASSERT_EQ(shaped.m_listSlot.size(), 2u);
    // The coordinates 1.5, -2 and 0.25 have exact binary forms, which is why plain equality works
    // here.
    EXPECT_EQ(shaped.m_listSlot[0].m_pos, (platform::Vector3{1.5f, -2, 0.25f}));
    EXPECT_EQ(shaped.m_listSlot[1].m_open_slot, (std::vector<int32_t>{1}));
    ASSERT_EQ(shaped.m_seeds_3.size(), 1u);
    EXPECT_EQ(shaped.m_seeds_3[0].m_win_rate, 30);

    const auto& plain = stages[1];
    // Neither key appears in stage 5 or in any shape it names, so 1 and 24 are the defaults of the
    // record itself.
    EXPECT_EQ(plain.m_deck_count, 1);
    EXPECT_EQ(plain.m_hand_count, 24);
    const auto& slot = plain.m_listSlot[0];
    EXPECT_TRUE(slot.m_back);
    EXPECT_FALSE(slot.m_touch_enable);
    EXPECT_EQ(slot.m_scale, (platform::Vector3{1, 1, 1}));
    // With only the heart box checked, Kind gives 4, the same number that the hand card below uses
    // for HEART.
    EXPECT_EQ(slot.m_ConditionCard.Kind(), 4);
    EXPECT_EQ(slot.m_ConditionCard.m_card_no_max, 4);
    EXPECT_EQ(slot.m_ConditionCard.Notes, "Random and 0 is Random");
    ASSERT_EQ(plain.m_listHand.size(), 1u);
    EXPECT_EQ(plain.m_listHand[0].kind, Lumo::CARD_KIND::HEART);
    EXPECT_EQ(plain.m_listHand[0].no, 12);
}

TEST(StageListLoader, FaultyAssetsAreReportedWithTheirNameAndSlot) {
    // Puts the given slots into the second stage, behind a good first stage that owns slot 1. The
    // expected messages therefore say "entry 2", counted from one, and a fault in a later entry is
    // shown to refuse the whole list.
    const auto stage = [](const std::string& slots) {
        return R"({"m_listStage": [{"m_stage": 1, "m_listSlot": [{"m_id": 1}]}, {"m_stage": 2, "m_listSlot": )" + slots +
               "}]}";
    };
    struct Case { const char* name; std::string text; const char* error; };
    // Each row pairs a faulty text with a part of its message. In "cover of another layout" slot 1
    // exists, but in the first stage, so covers are looked up within one layout. In "cover cycle"
    // slots 3, 4 and 5 cover each other in a ring; slot 6 is outside the ring but waits for 4, so
    // it is listed too, while the uncovered slot 7 is not.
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
        {"no slots", stage("[]"), "Data/Test: entry 2 (stage 2): the layout has no slots"},
        {"cover cycle", stage(R"([{"m_id": 3, "m_open_slot": [4]}, {"m_id": 4, "m_open_slot": [5]}, {"m_id": 5, "m_open_slot": [3]}, {"m_id": 6, "m_open_slot": [4]}, {"m_id": 7}])"),
         "entry 2 (stage 2): covering slots form a cycle; slots 3, 4, 5, 6 can never be uncovered"},
        {"a million decks", R"({"m_listStage": [{"m_stage": 1, "m_deck_count": 1000000, "m_listSlot": [{"m_id": 1}]}]})",
         "Data/Test: entry 1 (stage 1): deck count 1000000 is outside 0..52"},
        {"more decks than an int holds", R"({"m_listStage": [{"m_stage": 1, "m_deck_count": 1e300, "m_listSlot": [{"m_id": 1}]}]})",
         "m_deck_count: the number is out of range"},
        {"negative decks", R"({"m_listStage": [{"m_stage": 1, "m_deck_count": -1, "m_listSlot": [{"m_id": 1}]}]})",
         "deck count -1 is outside 0..52"},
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
        // Searching for a part lets a row leave out the prefix, so only the rows that spell out
        // "Data/Test" pin the asset name.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(StageListLoader, LoadKeepsGoodListsAndNeverKeepsAFailure) {
    int reads = 0;
    std::string text = "{";
    StageLists lists(engine_test::Assets{});
    // The source captures text and reads by reference, so assigning a new text below changes what
    // the next Load sees, and every real read is counted.
    StageListLoader::Instance().SetTextSource([&](std::string_view) -> std::optional<std::string> {
        ++reads;
        return text;
    });
    LogCapture log;
    // The lone brace is refused. Since this failure must not be remembered, the later loads of the
    // same name have to ask the source again.
    EXPECT_FALSE(StageListLoader::Instance().Load("Data/LevelStageList"));
    EXPECT_TRUE(log.Contains("Data/LevelStageList: not a JSON object"));
    // A refused layout is logged with its reason and never kept either.
    text = R"({"m_listStage": [{"m_stage": 3, "m_deck_count": 1000000, "m_listSlot": [{"m_id": 1}]}]})";
    EXPECT_FALSE(StageListLoader::Instance().Load("Data/LevelStageList"));
    EXPECT_TRUE(log.Contains("Data/LevelStageList: entry 1 (stage 3): deck count 1000000 is outside 0..52"));
    text = R"({"m_listStage": [{"m_stage": 3, "m_listSlot": [{"m_id": 1}]}]})";
    const auto first = StageListLoader::Instance().Load("Data/LevelStageList");
    ASSERT_TRUE(first);
    // The text source could still answer here, so it is the unchanged read count below that proves
    // this list came from the cache.
    const auto second = StageListLoader::Instance().Load("Data/LevelStageList");
    EXPECT_EQ(first.list, second.list);
    // Four loads make three reads: two for the refused texts, one for the good one, and none for
    // the repeat.
    EXPECT_EQ(reads, 3);
}

TEST(StageListLoader, EngineFixtureListsLoad) {
    // Installs the fixture folder for the shared loader, so the loads below go by mode and cover
    // the step from mode to resource name as well.
    StageLists lists(engine_test::FixtureAssets());
    for (int mode = 0; mode < 6; ++mode) {
        const auto result = StageListLoader::Instance().Load(static_cast<Lumo::GAME_MODE>(mode));
        EXPECT_TRUE(result) << result.error;
    }
}

// Every stage list the game ships must load and pass its checks.
TEST(StageListLoader, EveryShippedListLoadsAndValidates) {
    const std::filesystem::path folder = std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "Data";
    // The skip leaves the whole test, including the deals at the end, so a checkout without the
    // folder does not count as a failure.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no assets/Data folder yet";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        // Dropping the extension gives the same form as ResourceName, such as
        // "Data/BattleStageList", which the comparison further down depends on.
        const std::string name = "Data/" + entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto result = StageListLoader::Parse(name, ReadText(entry.path()));
        // Stops the test on a refused list, because the lines below dereference it.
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
                // The number must equal the position counted from one: the entry at index 2 has to
                // be stage 3. Inserting or reordering battle stages without renumbering them
                // breaks this.
                EXPECT_EQ(stages[i].m_stage, static_cast<int32_t>(i + 1));
                EXPECT_FALSE(stages[i].m_seeds_1.empty()) << "stage " << stages[i].m_stage;
            }
        }
        ++checked;
    }
    // Without this, a folder holding no JSON file would pass with nothing checked.
    EXPECT_GT(checked, 0);

    // Every mode deals its first stage from the shipped lists.
    StageLists lists(engine_test::Folder{LUMO_DEFAULT_ASSETS_DIR});
    // Parsing alone does not show that a layout can be dealt, so each mode value from 0 to 5 also
    // goes through the engine and must put cards on the board.
    for (int mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(mode);
        const auto document = engine_test::Deal(static_cast<Lumo::GAME_MODE>(mode), 1, 1, 1);
        EXPECT_EQ(document["ret"], 0);
        EXPECT_FALSE(document["PlayCard"].empty());
    }
}

namespace {

// Every field of every record, for comparing the two readers.
std::string Describe(const Lumo::Data::DataStageList& list) {
    // Flattens a list to text, so that one string comparison covers nested records and a failure
    // prints both sides. A field added to the records must be added here too, or a difference
    // between the readers in it goes unnoticed.
    std::ostringstream out;
    const auto seeds = [&](const std::vector<Lumo::Data::SeedInfo>& list) {
        for (const auto& seed : list) out << seed.m_seed << '/' << seed.m_win_rate << ' ';
        // The closing mark is written even for an empty list, which keeps neighbouring lists
        // apart. One seed 9 at 30 in m_seeds_1 gives ";9/30 ;" at the start, but in m_seeds_2 it
        // gives ";;9/30 ;".
        out << ';';
    };
    const auto ids = [&](const std::vector<int32_t>& list) {
        for (int32_t id : list) out << id << ' ';
        out << ';';
    };
    for (const auto& stage : list.m_listStage) {
        out << stage.m_stage << '|' << stage.m_stage_name << '|' << stage.m_bg << '|' << stage.m_deck_count << '|'
            << stage.m_hand_count << '|' << stage.m_clear << stage.m_lock << stage.m_commingsoon << '|';
        for (const auto* list : {&stage.m_seeds, &stage.m_seeds_1, &stage.m_seeds_2, &stage.m_seeds_3,
                                 &stage.m_seeds_4, &stage.m_seeds_5, &stage.m_seeds_6}) {
            seeds(*list);
        }
        for (const auto& slot : stage.m_listSlot) {
            const auto& c = slot.m_ConditionCard;
            out << "\n  " << slot.m_id << ' ' << slot.m_pos.x << ',' << slot.m_pos.y << ',' << slot.m_pos.z << ' '
                << slot.m_scale.x << ',' << slot.m_scale.y << ',' << slot.m_scale.z << ' ' << slot.m_rotate << ' '
                << slot.m_sortingOrder << ' ' << slot.m_back << slot.m_child << slot.m_lock << slot.m_touch_enable << ' '
                << c.Notes << c.m_spade_check << c.m_heart_check << c.m_diamond_check << c.m_clover_check
                << c.m_wild_check << c.m_card_no_min << '-' << c.m_card_no_max << ' ';
            // The three id lists go out in a fixed order, each with its own end mark, so an id
            // read into the wrong list changes the text.
            ids(slot.m_open_slot);
            ids(slot.m_link_slot);
            ids(slot.m_child_slot);
        }
        for (const auto& card : stage.m_listHand) out << Lumo::ToInt(card.kind) << ':' << card.no << ' ';
        out << '\n';
    }
    return out.str();
}

}  // namespace

// The quick reader gives the full reader's records for every list it takes,
// and leaves to the full reader the texts it does not take.
TEST(StageListLoader, TheQuickReaderAgreesWithTheFullReader) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& folder : {std::filesystem::path(LUMO_DEFAULT_ASSETS_DIR) / "Data",
                               std::filesystem::path(LUMO_FIXTURES_DIR) / "engine" / "Data"}) {
        // Either folder may be absent; the check after the loop asks only that one of them
        // supplied a file.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".json") texts.emplace_back(entry.path().string(), ReadText(entry.path()));
        }
    }
    // Placed before the hand-made text is added, since afterwards the collection could never be
    // empty.
    ASSERT_FALSE(texts.empty());
    // Packs the awkward but accepted forms into one text. The first stage uses a shape that is
    // defined only later, takes stage number 7 from it, and its own empty m_seeds_2 must replace
    // the shape's seed instead of joining it. The second has a negative number and exponents such
    // as 2.5E-1.
    texts.emplace_back("shape after the list, a key replacing the shape's list, unknown keys", R"({
        "m_listStage": [{"shape": "s", "m_seeds_2": [], "x": {"y": [1, "z", null]}},
                        {"m_stage": -3, "m_listHand": [{"kind": 8}], "m_listSlot": [{"m_id": 2, "m_scale": [1e0, 2.5E-1, 0]}]}],
        "extra": [true, false],
        "shapes": {"s": {"m_stage": 7, "m_seeds_2": [{"m_seed": 1}], "m_listSlot": [{"m_id": 1, "m_rotate": 90}]}}})");
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const auto quick = StageListLoader::QuickRead(text);
        const auto full = StageListLoader::FullRead("Data/Test", text);
        // Both results are dereferenced below, so a reader that takes nothing ends the test here.
        ASSERT_TRUE(quick);
        ASSERT_TRUE(full) << full.error;
        EXPECT_EQ(Describe(*quick), Describe(*full.list));
    }

    // Texts the quick reader leaves to the full one, which reads or rejects them.
    const char* const leftAlone[] = {
        R"({"m_listStage": [{"m_stage": null}]})",
        R"({"m_listStage": [{"m_stage_name": "caf\u00e9"}]})",
        R"({"m_listStage": [{"m_stage": 1.0}]})",
        R"({"m_listStage": [{"m_stage": 3000000000}]})",
        R"({"m_listStage": [{"shape": "missing"}]})",
        R"({"m_listStage": [{"m_stage": 01}]})",
        R"({"m_listStage": []} trailing)",
        R"({"m_listStage": [{"m_listSlot": [{"m_pos": [1, 2]}]}]})",
    };
    // These include valid JSON as well as broken text: 3000000000 is a proper number but exceeds
    // 32 bits, while 01 and trailing text break the grammar. Some may still be readable by the
    // full reader, so the quick one must step aside without guessing a value.
    for (const char* text : leftAlone) {
        SCOPED_TRACE(text);
        // An empty result means only "not taken"; QuickRead gives no reason, and error messages
        // come from the full reader.
        EXPECT_FALSE(StageListLoader::QuickRead(text));
    }
}
