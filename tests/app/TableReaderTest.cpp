// The data-table reader's rules in one table, the row accessors, and every
// table the game ships.

#include <gtest/gtest.h>

#include <clocale>
#include <set>

#include "app/define/DummyRankItem.h"
#include "app/define/PathTableData.h"
#include "app/records/TableText.h"
#include "app/tables/TableLoader.h"
#include "app/define/NameTables.h"
#include "app/tables/TableRows.h"
#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"

using namespace AppDefine;

namespace {
// One field of each kind the tables use.
struct Row {
    // The text starts as a visible word, so a field that was never read can be told from one that
    // was read as empty.
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    bool b = false;
    std::string s = "default";
    LUMO_RECORD(Row, "Test.Row", i, l, f, b, s)
};
}  // namespace

TEST(TableReader, ValuesAreTakenAsTextAndParsedByTheFieldType) {
    // A locale with a decimal comma, when the machine has one, must change nothing.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the next setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string saved = previous ? previous : "C";
    // On a machine without this locale the call returns null and changes nothing; the cases then
    // run under the current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    struct Case { const char* name; const char* object; bool ok; Row expected; };
    // The first case uses 9007199254740993, which is 2 to the power 53 plus 1 and has no exact
    // double, so it only survives if its digits are parsed as an integer. Quoted and bare values
    // follow the same rules. An int written as 5.0 is refused here, unlike in the JSON record
    // reader, which takes 3.0. Keys are case-sensitive, so "I" does not fill i.
    const Case cases[] = {
        {"numbers", R"({"i": 5, "l": 9007199254740993, "f": 1.5, "b": true, "s": "x"})", true, {5, 9007199254740993, 1.5f, true, "x"}},
        {"quoted numbers", R"({"i": "5", "l": "-12", "f": "2.25", "b": "False"})", true, {5, -12, 2.25f, false, "default"}},
        {"blanks and signs", R"({"i": " +7 ", "l": "-9223372036854775808", "b": "TRUE"})", true, {7, INT64_MIN, 0, true, "default"}},
        {"exponent in a float", R"({"f": 2e-3})", true, {0, 0, 0.002f, false, "default"}},
        {"number into a text", R"({"s": 5})", true, {0, 0, 0, false, "5"}},
        {"missing keys keep defaults", R"({})", true, {}},
        {"unknown keys are ignored", R"({"other": 1, "I": 3})", true, {}},
        {"5.0 in an int", R"({"i": 5.0})", false, {}},
        {"quoted 5.0 in an int", R"({"i": "5.0"})", false, {}},
        {"int out of range", R"({"i": 2147483648})", false, {}},
        {"decimal comma", R"({"f": "1,5"})", false, {}},
        {"not a number", R"({"f": "nan"})", false, {}},
        {"1 as a flag", R"({"b": 1})", false, {}},
        {"null value", R"({"s": null})", false, {}},
        {"array value", R"({"s": [1]})", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // A table is an array of rows, so each case's object is wrapped in brackets to make a
        // table of one row.
        const auto rows = records::ReadTable<Row>(std::string("[") + c.object + "]", &error);
        // This must be an assertion that stops the test, because the code below dereferences the
        // result when a success was expected.
        ASSERT_EQ(rows.has_value(), c.ok) << error;
        if (!rows) {
            // A refused table must also give a reason, since the message is what leads to the
            // faulty row.
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_EQ(rows->size(), 1u);
        const Row& r = rows->front();
        EXPECT_EQ(r.i, c.expected.i);
        EXPECT_EQ(r.l, c.expected.l);
        EXPECT_FLOAT_EQ(r.f, c.expected.f);
        EXPECT_EQ(r.b, c.expected.b);
        EXPECT_EQ(r.s, c.expected.s);
    }
    // The locale belongs to the whole process, so later tests in the same program would otherwise
    // inherit it.
    std::setlocale(LC_ALL, saved.c_str());

    struct Shape { const char* name; const char* text; };
    // Valid JSON is not enough: the top level has to be an array and each of its elements an
    // object.
    const Shape shapes[] = {{"not JSON", "[{"}, {"an object", "{}"}, {"an element that is no object", "[1]"}};
    for (const auto& c : shapes) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(records::ReadTable<Row>(c.text).has_value());
    }
    // An empty array is a valid table without rows, which differs from the missing result of a
    // failed read.
    EXPECT_TRUE(records::ReadTable<Row>("[]")->empty());
}

TEST(TableReader, RowsOfTheGameTables) {
    // Only three columns are given; the checks below show that the others keep the row's defaults.
    const auto tiers = records::ReadTable<Table_TierLevelData>(R"([{"level": 3, "name": "KEY_TIER", "grade": 9}])");
    ASSERT_TRUE(tiers && tiers->size() == 1);
    EXPECT_EQ(tiers->front().level, 3);
    EXPECT_EQ(tiers->front().name, "KEY_TIER");
    EXPECT_EQ(tiers->front().sub_level, 0);
    EXPECT_EQ(tiers->front().absolute_max_exp, 0);
    EXPECT_EQ(tiers->front().icon_path, "");

    // Rows built without any input show the initial values a column falls back to when a table
    // leaves it out.
    EXPECT_EQ(Table_LevelData().name, "0");
    EXPECT_EQ(Table_CardAnimationData().game_type, "game");
    EXPECT_EQ(Table_GameBgSkinData().game_bg_skin_type, "None");
    EXPECT_EQ(Table_CardFrontSkinData().skin_type, 1);

    struct Case { int unlock; ECardUnlockType type; };
    // Codes 0, 1 and 2 map to their own types; 7 stands for any code without a type and must fall
    // back to None. Both skin tables have to agree on the mapping.
    for (const Case c : {Case{0, ECardUnlockType::None}, Case{1, ECardUnlockType::WatchAD}, Case{2, ECardUnlockType::Tier},
                         Case{7, ECardUnlockType::None}}) {
        SCOPED_TRACE(c.unlock);
        Table_CardFrontSkinData front;
        front.unlock_type = c.unlock;
        EXPECT_EQ(front.UnlockType(), c.type);
        Table_GameBgSkinData bg;
        bg.unlock_type = c.unlock;
        EXPECT_EQ(bg.UnlockType(), c.type);
    }

    // The rows arrive with the order values 3, 1, 2, so the sort has to move them to produce ids
    // 10, 20, 30.
    auto backs = records::ReadTable<Table_CardBackSkinData>(
        R"([{"card_back_skin_id": 30, "order": 3}, {"card_back_skin_id": 10, "order": 1}, {"card_back_skin_id": 20, "order": 2}])");
    ASSERT_TRUE(backs.has_value());
    TableLoader::SortByOrder(*backs);
    std::vector<int> ids;
    for (const auto& row : *backs) ids.push_back(row.card_back_skin_id);
    EXPECT_EQ(ids, (std::vector<int>{10, 20, 30}));
}

namespace {
// Separates a table that is not there from one that is broken. A name that cannot be located gives
// an empty list without a failure, so callers have to accept empty lists. A located table that
// does not load, or loads without rows, is reported, and the test goes on.
template <class Row>
std::vector<Row> LoadShipped(std::string_view name) {
    platform::Resources::ResetRoot();
    if (!platform::Resources::Locate(name)) return {};
    auto rows = TableLoader::Load<Row>(name);
    EXPECT_TRUE(rows.has_value()) << name;
    // value_or turns a failed load into an empty list, so this line reports it as well and never
    // dereferences a missing result.
    EXPECT_FALSE(rows.value_or(std::vector<Row>{}).empty()) << name;
    return rows.value_or(std::vector<Row>{});
}

// The id column has a different name in each skin table, so the caller passes it as a pointer to
// member, and row.*id reads it.
template <class Row, class Id>
void ExpectSkinTableRules(const std::vector<Row>& rows, Id id, const char* name) {
    SCOPED_TRACE(name);
    // Without this return, a table that is absent would fail the check for an obtainable skin at
    // the end.
    if (rows.empty()) return;
    std::set<int> ids, orders;
    bool freeOrGift = false;
    for (const auto& row : rows) {
        // Inserting into a set reports false in second when the value is already there, which is
        // how a repeat is found.
        EXPECT_TRUE(ids.insert(row.*id).second) << "repeated id " << row.*id;
        freeOrGift = freeOrGift || row.price_type == 0 || row.price_type == 1;
        // Decided at compile time: a row type without an order column skips this check instead of
        // failing to compile.
        if constexpr (requires { row.order; }) {
            EXPECT_TRUE(orders.insert(row.order).second) << "repeated order " << row.order;
        }
    }
    EXPECT_TRUE(freeOrGift) << "a new player must own at least one skin";
}
}  // namespace

TEST(TableReader, EveryShippedTableLoadsAndHoldsWhatTheGameRelyOn) {
    namespace P = PathTableData;
    const auto levels = LoadShipped<Table_LevelData>(P::LevelChallenge);
    const auto daily = LoadShipped<Table_DailyChallengeData>(P::DailyChallenge);
    const auto tiers = LoadShipped<Table_TierLevelData>(P::TierLevel);
    const auto cards = LoadShipped<Table_CardData>(P::CardTable);
    const auto fronts = LoadShipped<Table_CardFrontSkinData>(P::CardFrontSkin);
    const auto backs = LoadShipped<Table_CardBackSkinData>(P::CardBackSkin);
    const auto animations = LoadShipped<Table_CardAnimationData>(P::CardAnimation);
    const auto backgrounds = LoadShipped<Table_GameBgSkinData>(P::GameBgSkin);
    const auto dummies = LoadShipped<DummyRankItem>(P::DummyRanking);
    // The test is skipped only when all three of these tables are empty. If just some are absent,
    // the checks below pass over the empty ones.
    if (levels.empty() && tiers.empty() && cards.empty()) GTEST_SKIP() << "no tables shipped yet";

    // Chapters follow each other without gaps from level 1.
    int next = 1;
    // Here next is the first level not yet covered. If a chapter ends at level 20, the following
    // one must begin at 21; a gap or an overlap fails.
    for (const auto& chapter : levels) {
        EXPECT_EQ(chapter.begin_level, next) << chapter.chapter_id;
        EXPECT_GE(chapter.end_level, chapter.begin_level);
        next = chapter.end_level + 1;
    }
    if (!levels.empty()) {
        // After the loop, next - 1 is the last level of the last chapter.
        EXPECT_GE(next - 1, 300);
        // Every level the chapters hold has a layout entry of its own: a level
        // past the end of the stage list would replay an earlier level's deals.
        const auto text = platform::Resources::LoadText("Data/LevelStageList");
        ASSERT_TRUE(text.has_value());
        const auto stages = Lumo::Data::StageListLoader::Parse("Data/LevelStageList", *text);
        // Stops the test on a parse failure, because the next line reads through the list pointer.
        ASSERT_TRUE(stages) << stages.error;
        EXPECT_GE(static_cast<int>(stages.list->m_listStage.size()), next - 1);
    }

    std::set<int> months;
    // The set merges repeats, so a month may have several rows, but all twelve must occur and no
    // other number may.
    for (const auto& row : daily) months.insert(row.month_time);
    if (!daily.empty()) {
        EXPECT_EQ(months, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }

    // Each row is compared with the one before it, and equal values fail too. Starting at 1 means
    // an empty or one-row table passes.
    for (std::size_t i = 1; i < tiers.size(); ++i)
        EXPECT_LT(tiers[i - 1].absolute_max_exp, tiers[i].absolute_max_exp) << "tier row " << i;

    // A suit is one of the suit names; the wild card (id 52) has no suit and
    // keeps the row's default.
    for (const auto& card : cards) {
        namespace Suit = AppDefine::CardTypeName;
        const bool suitName = card.card_type == Suit::Spade || card.card_type == Suit::Diamond ||
                              card.card_type == Suit::Heart || card.card_type == Suit::Clover;
        // The expected suit is read from a freshly built row, so the check follows the default if
        // that changes.
        if (card.card_id == 52) EXPECT_EQ(card.card_type, Table_CardData{}.card_type);
        else EXPECT_TRUE(suitName) << card.card_id << ": " << card.card_type;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix without scanning the rest.
        EXPECT_EQ(card.card_number.rfind("Num_", 0), 0u) << card.card_number;
    }

    ExpectSkinTableRules(fronts, &Table_CardFrontSkinData::card_front_skin_id, "card fronts");
    ExpectSkinTableRules(backs, &Table_CardBackSkinData::card_back_skin_id, "card backs");
    ExpectSkinTableRules(backgrounds, &Table_GameBgSkinData::game_bg_skin_id, "backgrounds");
    for (const auto& bg : backgrounds)
        EXPECT_TRUE(bg.game_bg_skin_type == "Tiling" || bg.game_bg_skin_type == "Picture" || bg.game_bg_skin_type == "WOS");
    // "game" is the row's default, so a shipped row that still has it did not set the column.
    for (const auto& animation : animations) EXPECT_NE(animation.game_type, "game") << animation.card_animation_id;
    for (const auto& dummy : dummies) EXPECT_FALSE(dummy.uid.empty());
}
