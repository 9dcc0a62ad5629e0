// The configuration: the strict set parser, the built-in asset, the A/B
// group, and the load chain against a cloud database.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "platform/cloud/Backend.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/storage/Resources.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
using Json = nlohmann::json;
using ConfigData = AppDataMgr::ConfigData;

namespace {

// Parses the shipped asset afresh for every call, so a test may change the tree it gets without
// affecting a later call. The asset has to be present and hold valid JSON, since the loaded text
// is dereferenced directly.
Json BuiltIn() { return Json::parse(*platform::Resources::LoadText("config")); }

// Cuts one group's raw set out of the asset, before any parsing. It is returned by value because
// the tree it comes from is a temporary that ends with the statement.
Json GroupSet(int group) { return BuiltIn()["Config_List"][group]; }

// Gives these tests their own suite name on top of the shared fixture and serves as the base of
// the cloud tests further down.
class ConfigTest : public DataMgrTest {};

}  // namespace

// Guards the shipped data itself: an edit to the asset that breaks a set or the battle tree fails
// here rather than when a player starts the game.
TEST_F(ConfigTest, BuiltInAssetHasTwoCompleteGroupsAndTheBattleTree) {
    const Json root = BuiltIn();
    for (const char* member : {"Battle", "Config_List", "MoreGame", "TargetCrossPromotion"})
        EXPECT_TRUE(root.contains(member)) << member;
    // Stops the test here if a group is missing, because the loop below indexes groups 0 and 1. A
    // third group would pass this check but not be examined.
    ASSERT_GE(root["Config_List"].size(), 2u);
    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        std::string why;
        const auto config = AppDataMgr::ParseConfigData(GroupSet(group), &why);
        ASSERT_TRUE(config) << why;
        EXPECT_EQ(config->Dic_AdInfo.size(), 3u);
        EXPECT_EQ(config->Dic_AdInfo.count(AppDataMgr::InterstitialType::PvP), 0u);
        EXPECT_EQ(config->Dic_DiffInfo.size(), 4u);
        EXPECT_EQ(config->TotalComboRate, 100);
        EXPECT_LT(config->MinimumTireForDaily, config->MinimumTireForWinning);
    }
    // Takes the text of the whole asset, not of one group, and fills battleConfig from its
    // "Battle" member as part of the same call.
    Mgr().SetDefaultConfigData(root.dump());
    const auto& battle = Mgr().battleConfig;
    EXPECT_FALSE(battle.Common.gradeBP.empty());
    // Every AI difficulty (1 to 5) has its own think-time row; a missing one
    // would fall back to the first row, the slowest.
    for (int diff = 1; diff <= 5; ++diff) {
        const auto& rows = battle.Common.aiDifficult;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.diff == diff; });
        ASSERT_NE(row, rows.end()) << "no think times for AI difficulty " << diff;
        EXPECT_LE(row->min, row->max);
        // std::prev is the row stored just before, so this compares neighbouring difficulties only
        // while the rows are stored in ascending order of diff. Difficulty 1 is left out because
        // it has no easier row before it.
        if (diff > 1) { EXPECT_LT(row->max, std::prev(row)->max) << "a harder AI thinks faster"; }
    }
    EXPECT_FALSE(battle.pvp.rewardBP.empty());
    EXPECT_FALSE(battle.survival.rewardBP.empty());
    EXPECT_GT(battle.pvp.unlock, 0);
    EXPECT_TRUE(log.errors.empty()) << log.All();
}

// Starts from a valid shipped set and changes single keys to values that differ from it, so a key
// read into the wrong field shows up.
TEST_F(ConfigTest, ParserReadsEveryKeyIntoItsField) {
    Json set = GroupSet(0);
    set["UID"] = 12345;  // any value, as text
    set["Ad_Show"] = "0";
    set["AdTryCount"] = "9";  // a string of digits serves as an int
    set["Ad_Level_Rate_Replay"] = 33;
    set["DIFF_VIEW_AD_IMPACT"] = -2;
    set["CrossPromotion_Order"] = "3,1,2";
    set["Reservation"] = "2024-05-06 07:08:09";
    set.erase("Ad_BattleResult_Count");
    const auto config = AppDataMgr::ParseConfigData(set);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->UID, "12345");
    EXPECT_FALSE(config->AdShowable);
    EXPECT_EQ(config->AdTryCount, 9);
    EXPECT_EQ(config->Dic_AdInfo.at(AppDataMgr::InterstitialType::LevelGame).rate_replay, 33);
    EXPECT_EQ(config->Dic_AdInfo.at(AppDataMgr::InterstitialType::DailyGame).adInterstitialType,
              AppDataMgr::InterstitialType::DailyGame);
    // The key speaks of viewing an ad while the enum value is EXTRACARD_AD; this line pins that
    // pairing. It also shows that an impact may be negative.
    EXPECT_EQ(config->Dic_DiffInfo.at(AppDataMgr::DifficultyChangeType::EXTRACARD_AD).impactValue, -2);
    EXPECT_EQ(config->CrossPromotion.listOrder, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(config->Reservation, platform::DateTime(2024, 5, 6, 7, 8, 9));
    // Two different defaults are in play: parsing a set without Ad_BattleResult_Count gives 2,
    // while a ConfigData that no parser has touched holds 3. Merging them into one would change
    // one of the two situations.
    EXPECT_EQ(config->BattleResultCount, 2);  // absent key
    EXPECT_EQ(ConfigData{}.BattleResultCount, 3);  // never parsed

    // Combo is optional as a whole: without it the set is still accepted, with an empty list and a
    // total of 0. A Combo that is present but malformed refuses the set, as the next test shows.
    set.erase("Combo");
    const auto noCombo = AppDataMgr::ParseConfigData(set);
    ASSERT_TRUE(noCombo);
    EXPECT_TRUE(noCombo->listComboInfo.empty());
    EXPECT_EQ(noCombo->TotalComboRate, 0);

    // An unknown mode number does not refuse the set. 0 selects LevelChallenge, 1 selects
    // WinningDeal, and 7, which has no mode of its own here, also becomes WinningDeal.
    const std::pair<int, AppDefine::GameMode> modes[] = {
        {0, AppDefine::GameMode::LevelChallenge}, {1, AppDefine::GameMode::WinningDeal}, {7, AppDefine::GameMode::WinningDeal}};
    for (auto [value, mode] : modes) {
        SCOPED_TRACE(value);
        set["DefaultGameMode"] = value;
        EXPECT_EQ(AppDataMgr::ParseConfigData(set)->DefaultGameMode, mode);
    }
}

// Checks that one bad key is enough to refuse the entire set and that the reason given names that
// key, so a bad upload can be traced.
TEST_F(ConfigTest, ParserRefusesMissingKeysAndValuesOfTheWrongForm) {
    struct Case {
        const char* name;
        const char* key;
        Json value;  // null: remove the key
    };
    // The values sit close to the border of what is accepted. 5.0 equals 5 but is stored as a
    // floating-point number, so it is no int. 4294967296 is 2 to the power 32, which a careless
    // cast to 32 bits would turn into a plausible 0. Text such as "1:2" is refused where an array
    // is expected, although digits in text do serve as an int elsewhere.
    const Case cases[] = {
        {"missing UID", "UID", nullptr},
        {"missing rate", "Ad_Winning_Rate_NewGame", nullptr},
        {"missing diff rule", "DIFF_RECONNECT_IMPACT", nullptr},
        {"missing seeds", "Fixed_Seed_Level", nullptr},
        {"missing tier", "Rv_Playable_Future_Days", nullptr},
        {"flag as True", "Ad_Show", "True"},
        {"flag as JSON true", "Leaderboard", true},
        {"int with a fraction", "AdTryCount", 5.0},
        {"int as decimal text", "ExtraCardLV", "20.5"},
        {"int out of range", "version", 4294967296LL},
        {"order with a letter", "CrossPromotion_Order", "1,x,3"},
        {"seeds not an array", "Fixed_Seed_Winning", "1:2"},
        {"seed element lacks seed", "Fixed_Seed_Level", Json::array({{{"lv", 1}}})},
        {"combo element lacks rate", "Combo", Json::array({{{"count", 3}, {"mixScore", 1}, {"oneScore", 2}}})},
        {"reservation not a date", "Reservation", "soon"},
        // Numbers outside their range refuse the set like the faults above.
        {"combo of two billion cards", "Combo", Json::array({{{"count", 2000000000}, {"rate", 1}, {"mixScore", 1}, {"oneScore", 2}}})},
        {"combo of no card", "Combo", Json::array({{{"count", 0}, {"rate", 1}, {"mixScore", 1}, {"oneScore", 2}}})},
        {"negative combo rate", "Combo", Json::array({{{"count", 3}, {"rate", -1}, {"mixScore", 1}, {"oneScore", 2}}})},
        {"rate above 100", "Ad_Level_Rate", 101},
        {"negative seconds", "Ad_First_Sec", -1},
        {"difficulty step beyond the range", "DIFF_LOST_IMPACT", -6},
        {"fixed seed 0", "Fixed_Seed_Winning", Json::array({{{"lv", 1}, {"seed", 0}}})},
        {"fixed level 0", "Fixed_Seed_Level", Json::array({{{"lv", 0}, {"seed", 5}}})},
        {"negative order target", "CrossPromotion_Order", "1,-2"},
        {"a year of future days", "Rv_Playable_Future_Days", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for every case keeps the faults apart; with a shared one, the second case
        // would already be refused because of the first.
        Json set = GroupSet(1);
        if (c.value.is_null()) set.erase(c.key);
        else set[c.key] = c.value;
        std::string why;
        EXPECT_FALSE(AppDataMgr::ParseConfigData(set, &why));
        // The refusal alone could come from some other key. Finding the changed key in the reason
        // proves that this fault was the one noticed.
        EXPECT_NE(why.find(c.key), std::string::npos) << why;
    }
}

// A document nested far deeper than the configuration needs is refused before
// anything recurses over it (writing it back would exhaust the stack).
TEST_F(ConfigTest, DeeplyNestedDocumentsAreRefusedWithoutRecursing) {
    auto& m = Mgr();
    // Installs a good configuration first, so that there is a known state which the refused
    // documents must leave alone.
    m.SetDefaultConfigData(platform::Resources::LoadText("config").value());
    const auto battleBefore = m.battleConfig;
    const auto setBefore = m.NowConfigData;

    // Builds 200000 opening and 200000 closing brackets as plain text. The result is balanced,
    // valid JSON, so a refusal can only be due to its depth and not to its syntax.
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    Json root = BuiltIn();
    std::string text = root.dump();
    const std::string battleKey = "\"Battle\":";
    // The splice is done on text because dumping a tree this deep would itself recurse. The real
    // battle tree stays in the document under "x", which keeps the whole well formed.
    text.insert(text.find(battleKey) + battleKey.size(), deep + ",\"x\":");  // "Battle": [[[...]]], "x": {...}
    log.errors.clear();
    m.SetDefaultConfigData(text);
    EXPECT_EQ(testing_support::FirstDifference(m.battleConfig, battleBefore), "");
    EXPECT_EQ(m.NowConfigData.UID, setBefore.UID);
    // Has to be an ASSERT, since the next line reads the first entry.
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors[0].find("nested deeper than"), std::string::npos) << log.errors[0];

    // The battle tree alone, as the database sends it.
    log.errors.clear();
    // Here the depth sits two levels down, inside a member the battle tree really has, and it
    // enters through the other setter. Both entry points therefore need the depth check.
    m.SetBattleConfig(R"({"Common": {"gradeBP": )" + deep + "}}");
    EXPECT_EQ(testing_support::FirstDifference(m.battleConfig, battleBefore), "");
    EXPECT_FALSE(log.errors.empty());
}

// Shows that a battle tree is taken over completely or not at all: one number out of range leaves
// every field of the previous tree in place, including those that were fine in the new one.
TEST_F(ConfigTest, BattleTreeWithANumberOutOfRangeIsRefusedWhole) {
    auto& m = Mgr();
    m.SetDefaultConfigData(platform::Resources::LoadText("config").value());
    const auto before = m.battleConfig;
    struct Case { const char* name; const char* path; Json value; };
    // Each path is a JSON pointer to one number in the shipped tree. Most values break a fixed
    // limit, but "difficulty max below min" is a 3 that is wrong only in relation to the min of
    // the same row, so limits on single fields would not catch it.
    const Case cases[] = {
        {"pvp difficulty 7", "/pvp/stageDifficult/0/max", 7},
        {"difficulty max below min", "/survival/stageDifficult/2/max", 3},
        {"survival stage 4", "/survival/stageDifficult/0/seq", 4},
        {"negative think time", "/Common/aiDifficult/0/min", -1.0},
        {"think time of an hour", "/Common/aiDifficult/0/max", 3600.0},
        {"negative drain", "/survival/dot/0/dmg", -0.5},
        {"undo of two billion", "/pvp/undo", 2000000000},
        {"negative honour", "/Common/rewardHonorPoints/0/point", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json battle = BuiltIn()["Battle"];
        battle[Json::json_pointer(c.path)] = c.value;
        log.errors.clear();
        m.SetBattleConfig(battle.dump());
        // The comparison covers the whole record, not just the changed field. An empty text means
        // that no difference was found. The same "before" serves every case because no case may
        // change the tree.
        EXPECT_EQ(testing_support::FirstDifference(m.battleConfig, before), "");
        // Exactly one error is expected per refused tree, so one bad number does not flood the
        // log.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("outside"), std::string::npos) << log.errors[0];
    }
    // The shipped tree itself is in range.
    log.errors.clear();
    // The counter-check: without it, a shipped tree that was itself out of range would make all
    // the cases above pass for the wrong reason.
    m.SetBattleConfig(BuiltIn()["Battle"].dump());
    EXPECT_TRUE(log.errors.empty());
}

// A repeated level is tolerated, unlike the faults that refuse a set. Level 4 comes with seed 111
// and then 222; 111 stays and the set is still accepted.
TEST_F(ConfigTest, DuplicateFixedSeedKeepsTheFirstAndLogsOnce) {
    Json set = GroupSet(0);
    set["Fixed_Seed_Level"] = Json::array({{{"lv", 4}, {"seed", 111}}, {{"lv", 4}, {"seed", 222}}});
    const auto config = AppDataMgr::ParseConfigData(set);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->Dic_LevelFixedSeed.at(4), 111);
    ASSERT_EQ(log.errors.size(), 1u);
    // The message gives the level, then the seed that was kept, then the one that was dropped. The
    // full text is compared, so a change of wording has to be made here too.
    EXPECT_EQ(log.errors[0], "[Config] 레벨 고정 시드 중복 발생 - 레벨:4 기존시드:111 새로운시드:222");
}

TEST_F(ConfigTest, RemotePacingReadsCultureFreeNumbersAndKeepsTheRest) {
    struct Case {
        const char* name;
        const char* remote;
        int termAd;
        float gap;
        int review;
    };
    // The expected 2, 30 and 15 are the values set before the call, so seeing them means "left
    // alone". Keys are judged one by one: in "number gap" the 45.25 is taken although "x" is
    // dropped. Depth is judged for the document: in "nested too deep" even the good term_interad
    // of 4 is ignored.
    const Case cases[] = {
        {"empty", "", 2, 30.0f, 15},
        {"not an object", "[1,2]", 2, 30.0f, 15},
        {"all keys", R"({"term_interad":4,"ad_start":1,"ad_gap_time":"12.5","term_review":"20"})", 4, 12.5f, 20},
        {"comma decimal refused", R"({"ad_gap_time":"12,5"})", 2, 30.0f, 15},
        {"number gap", R"({"ad_gap_time":45.25,"term_interad":"x"})", 2, 45.25f, 15},
        {"out of range stays", R"({"ad_gap_time":-1,"term_interad":2000000000,"term_review":-3})", 2, 30.0f, 15},
        {"nested too deep", R"({"term_interad":4,"x":[[[[[[[[[[1]]]]]]]]]]})", 2, 30.0f, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& m = Mgr();
        // The manager outlives a case, so the start values are set again each time. Otherwise the
        // gap of 12.5 from "all keys" would still be there when the refused "12,5" is checked
        // against 30.
        m.Config_TermAd = 2;
        m.Config_GapTimeAd = 30.0f;
        m.Config_TermReview = 15;
        services.remoteConfig = c.remote;
        m.CheckConfig_Invoke();
        EXPECT_EQ(m.Config_TermAd, c.termAd);
        EXPECT_FLOAT_EQ(m.Config_GapTimeAd, c.gap);
        EXPECT_EQ(m.Config_TermReview, c.review);
    }
}

TEST_F(ConfigTest, GroupIsDrawnOnceAndAStoredGroupOutsideTheAssetIsDrawnAgain) {
    // The draw happens when no group is stored, so the test first makes sure that the fixture left
    // the preferences empty.
    ASSERT_FALSE(platform::Preferences::HasKey("USERGROUPID"));
    std::vector<std::pair<bool, std::string>> answers;
    Mgr().LoadDB_Config([&](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
    const int group = Mgr().UserGroupID;
    // An ASSERT, because the group is used as an index into the asset a few lines on.
    ASSERT_TRUE(group == 0 || group == 1);
    EXPECT_EQ(platform::Preferences::GetInt("USERGROUPID", -1), group);
    EXPECT_EQ(Mgr().NowConfigData.UID, GroupSet(group)["UID"].get<std::string>());
    // Offline: the callback says so and the chain is over at once.
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "default"}}));
    EXPECT_TRUE(Mgr().LoadDbCompleted);
    ASSERT_FALSE(services.userProperties.empty());
    EXPECT_EQ(services.userProperties.back(), (std::pair<std::string, std::string>{"ab_uid", Mgr().NowConfigData.UID}));

    // Later runs read the stored group and never draw again.
    for (int seed : {1, 2, 3, 4}) {
        // Stands for a restart of the game: the engine is replaced while the stored preferences
        // remain. The explicit reset matters, because a plain assignment would build the new
        // engine before destroying the old one.
        engine.reset();
        engine = std::make_unique<platform::Engine>();
        platform::Random::Seed(seed);
        Mgr().LoadDB_Config();
        EXPECT_EQ(Mgr().UserGroupID, group);
    }

    // A group the asset does not have is replaced by a drawn one, for good.
    platform::Preferences::SetInt("USERGROUPID", 5);
    engine.reset();
    engine = std::make_unique<platform::Engine>();
    Mgr().LoadDB_Config();
    EXPECT_TRUE(Mgr().UserGroupID == 0 || Mgr().UserGroupID == 1);
    EXPECT_EQ(platform::Preferences::GetInt("USERGROUPID", -1), Mgr().UserGroupID);
    // Loading the configuration does not fetch the catalogue of other games; that needs its own
    // call, LoadDB_ConfigOthergame.
    EXPECT_TRUE(Mgr().Config_OtherGameList.empty());
}

namespace {

// The chain against a cloud database on one connection.
class ConfigChainTest : public ConfigTest {
protected:
    // The base comes first because it resets the preferences and installs the services that are
    // then adjusted here. Storing group 1 avoids a random draw, so the tests know that the set is
    // read from "config/Config_List/1".
    void SetUp() override {
        ConfigTest::SetUp();
        connection.SetIdentity({"player", "device"});
        client = std::make_unique<platform::cloud::DatabaseClient>(backend.database(), connection);
        services.database = client.get();
        services.online = true;
        services.cloudUsable = true;
        platform::Preferences::SetInt("USERGROUPID", 1);
    }
    // The engine goes first, while the client it may still be using exists. The client goes before
    // the base clears the shared state.
    void TearDown() override {
        engine.reset();
        client.reset();
        ConfigTest::TearDown();
    }

    std::vector<std::pair<bool, std::string>> answers;
    void Start() {
        Mgr().LoadDB_Config([this](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
    }
    // Returns whether the chain finished within the given frames, so callers have to check the
    // result; a chain that hangs fails the test instead of blocking it.
    bool RunUntilCompleted(int frames = 120) {
        return engine->RunUntil([this] { return Mgr().LoadDbCompleted; }, frames);
    }

    // The order of these members matters: the client is built on the backend and the connection,
    // and members are destroyed in reverse order, so it is gone before they are.
    platform::cloud::Backend backend;
    platform::cloud::Connection connection;
    std::unique_ptr<platform::cloud::DatabaseClient> client;
};

}  // namespace

TEST_F(ConfigChainTest, DatabaseSetAndBattleTreeReplaceTheBuiltIns) {
    Json set = GroupSet(1);
    set["UID"] = "B_cloud";
    set["AdTryCount"] = 11;
    ASSERT_TRUE(backend.database().Set("config/Config_List/1", set).ok());
    Json battle = BuiltIn()["Battle"];
    battle["pvp"]["unlock"] = 13;
    ASSERT_TRUE(backend.database().Set("config/Battle", battle).ok());

    Start();
    // Read directly after Start, before any frame has run, so this is still the built-in id.
    // Reading it later would give "B_cloud" and make the checks below meaningless.
    const std::string builtInUid = Mgr().NowConfigData.UID;
    EXPECT_FALSE(Mgr().LoadDbCompleted);  // the answer comes in a later frame
    ASSERT_TRUE(RunUntilCompleted());
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{true, "success"}}));
    EXPECT_EQ(Mgr().NowConfigData.UID, "B_cloud");
    EXPECT_EQ(Mgr().NowConfigData.AdTryCount, 11);
    EXPECT_EQ(Mgr().List_ConfigData[1].UID, builtInUid);  // the built-in sets stay
    EXPECT_EQ(Mgr().battleConfig.pvp.unlock, 13);
    // "ab_uid" went out before the database answered.
    EXPECT_EQ(services.userProperties.back().second, builtInUid);
}

TEST_F(ConfigChainTest, UnusableDocumentsLeaveTheBuiltInsAndTheChainGoesOn) {
    struct Case {
        const char* name;
        Json set;     // null: no node
        Json battle;  // null: no node
        std::pair<bool, std::string> answer;
    };
    Json missingKey = GroupSet(1);
    missingKey.erase("DIFF_LOST_COUNT");
    // The answer reports on the read, not on the usefulness of what was read. A missing node gives
    // true with "default"; a node that exists gives true with "success" even if its content is
    // then refused. The last case spoils both documents, so the chain has to get past two
    // refusals.
    const Case cases[] = {
        {"no nodes", nullptr, nullptr, {true, "default"}},
        {"empty text", "", nullptr, {true, "success"}},
        {"not an object", Json::array({1, 2}), nullptr, {true, "success"}},
        {"mandatory key missing", missingKey, Json{{"pvp", "not a record"}}, {true, "success"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's steps by hand to give each case a new engine and client. The backend
        // is a plain member and survives this, which is why both nodes are written again for every
        // case, with null standing for an absent node.
        TearDown();
        SetUp();
        backend.database().Set("config/Config_List/1", c.set);
        backend.database().Set("config/Battle", c.battle);
        // The list belongs to the fixture object and is not emptied by SetUp, so answers from the
        // previous case would otherwise be counted here.
        answers.clear();
        Start();
        const std::string builtInUid = Mgr().NowConfigData.UID;
        const int builtInUnlock = Mgr().battleConfig.pvp.unlock;
        ASSERT_TRUE(RunUntilCompleted());
        EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{c.answer}));
        EXPECT_EQ(Mgr().NowConfigData.UID, builtInUid);
        EXPECT_EQ(Mgr().battleConfig.pvp.unlock, builtInUnlock);
    }
}

TEST_F(ConfigChainTest, FailedReadAnswersDefaultAndStillReadsTheBattleTree) {
    Json battle = BuiltIn()["Battle"];
    battle["survival"]["unlock"] = 21;
    backend.database().Set("config/Battle", battle);
    Start();
    // Cut after Start and before the first frame, so the read has been asked for but not yet
    // answered.
    connection.SetConnected(false);  // the set's read fails
    engine->RunFrames(3);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "default"}}));
    // The callback concerns the set alone. At this point it has been called with a failure, yet
    // the chain still waits for the battle tree, which arrives once the connection is back.
    EXPECT_FALSE(Mgr().LoadDbCompleted);
    connection.SetConnected(true);
    ASSERT_TRUE(RunUntilCompleted());
    EXPECT_EQ(Mgr().battleConfig.survival.unlock, 21);
}

TEST_F(ConfigChainTest, DeveloperModeReadsTheDevNodes) {
    services.devMode = true;
    Json set = GroupSet(1);
    set["UID"] = "dev_set";
    // Both nodes get a set with its own id, so reading the wrong one shows up as "live_set"
    // instead of passing unnoticed.
    backend.database().Set("Dev/config/Config_List/1", set);
    set["UID"] = "live_set";
    backend.database().Set("config/Config_List/1", set);
    Json battle = BuiltIn()["Battle"];
    battle["pvp"]["unlock"] = 2;
    backend.database().Set("Dev/config/Battle", battle);
    Start();
    ASSERT_TRUE(RunUntilCompleted());
    EXPECT_EQ(Mgr().NowConfigData.UID, "dev_set");
    EXPECT_EQ(Mgr().battleConfig.pvp.unlock, 2);
}

TEST_F(ConfigChainTest, WithoutADatabaseTheChainEndsWithoutACallback) {
    // The network still counts as online here, which makes this different from the offline test,
    // where the callback does get an answer. Code that waits for the end of the chain has to look
    // at LoadDbCompleted, since this path calls nobody.
    services.database = nullptr;
    Start();
    EXPECT_TRUE(Mgr().LoadDbCompleted);
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConfigTest, StoredSetReplacesTheBuiltInOneAndNothingWritesIt) {
    platform::Preferences::SetInt("USERGROUPID", 0);
    Mgr().LoadDB_Config();
    EXPECT_FALSE(AppUtil::ExistBinaryFile(AppDefine::SaveDataName::ConfigData));  // the game never writes one

    ConfigData stored = testing_support::FullConfigData();
    // The test writes the file itself, because the load above has just been shown not to create
    // one.
    ASSERT_TRUE(AppUtil::SaveBinaryFile(stored, AppDefine::SaveDataName::ConfigData));
    engine.reset();
    engine = std::make_unique<platform::Engine>();
    // Drops the reports of the first load, so that the last entry checked below must come from the
    // second.
    services.userProperties.clear();
    Mgr().LoadDB_Config();
    const ConfigData& now = Mgr().NowConfigData;
    EXPECT_EQ(testing_support::FirstDifference(now, stored), "");
    // Spot checks inside the two maps, with values from the sample record, so the test does not
    // depend on the comparison helper alone.
    EXPECT_EQ(now.Dic_AdInfo.at(AppDataMgr::InterstitialType::WinningGame).sec, 95);
    EXPECT_EQ(now.Dic_LevelFixedSeed.at(140), 1020);
    EXPECT_NE(Mgr().List_ConfigData[0].UID, stored.UID);  // the built-in sets stay as shipped
    // Reported before any database answer: the stored set's id.
    ASSERT_FALSE(services.userProperties.empty());
    EXPECT_EQ(services.userProperties.back(), (std::pair<std::string, std::string>{"ab_uid", stored.UID}));
    EXPECT_TRUE(log.errors.empty()) << log.All();
}

// A stored set that can't be read must neither stop the load nor be lost: the file is moved aside
// under another name and the built-in set of the stored group is used.
TEST_F(ConfigTest, UnreadableStoredSetIsKeptAsideAndTheBuiltInSetStays) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    // Looked up at each use rather than once, so the path follows the data folder that is set at
    // that moment.
    const auto path = [] { return *AppUtil::BinaryFilePath(AppDefine::SaveDataName::ConfigData); };
    const Case cases[] = {
        {"garbage", [&] { std::ofstream(path(), std::ios::binary) << "not a save file"; }},
        {"truncated",
         [&] {
             // Cutting 40 bytes off the end leaves a valid beginning, so the fault appears only
             // once reading is under way, unlike in the garbage case.
             const std::string bytes = records::nrbf::Serialize(testing_support::FullConfigData());
             std::ofstream(path(), std::ios::binary) << bytes.substr(0, bytes.size() - 40);
         }},
        {"another record", [] { AppUtil::SaveBinaryFile(AppDefine::UserGameData{}, AppDefine::SaveDataName::ConfigData); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Empties the folder between the runs. A ".corrupt" file left by the previous case would
        // otherwise satisfy the check below without anything having been moved.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        SetUp();
        platform::Preferences::SetInt("USERGROUPID", 1);
        c.write();
        Mgr().LoadDB_Config();
        EXPECT_EQ(Mgr().NowConfigData.UID, GroupSet(1)["UID"].get<std::string>());
        EXPECT_TRUE(log.HasError("DATA_CONFIGDATA"));
        EXPECT_FALSE(fs::exists(path()));
        bool keptAside = false;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            keptAside = keptAside || entry.path().filename().string().find(".corrupt") != std::string::npos;
        EXPECT_TRUE(keptAside);
        EXPECT_TRUE(Mgr().LoadDbCompleted);
    }
}

TEST_F(ConfigChainTest, CatalogueReadsTheGamesWithALinkThenThePromotionList) {
    // One entry has a link and one does not. The second must be filtered out, which is why a
    // single game is expected later.
    Json more = Json::array();
    more.push_back({{"AOS_Url", "market://details?id=a"}, {"GameTitle", "A"}, {"MainImageUrl", "img/a.png"}});
    more.push_back({{"AOS_Url", ""}, {"GameTitle", "no link"}});
    ASSERT_TRUE(backend.database().Set("config/MoreGame", more).ok());
    Json cross = Json::array();
    // The numbers are given as text, "7" and "2", and have to arrive as integers.
    cross.push_back({{"id", "7"}, {"url_AOS", "https://play.example.com/a"}, {"viewCount", "2"},
                     {"targetCountry_AOS", "kr, us"}, {"targetLang_AOS", ""}});
    ASSERT_TRUE(backend.database().Set("config/TargetCrossPromotion", cross).ok());

    Mgr().LoadDB_ConfigOthergame();
    // Waits for the promotion list because it is read last; once it is filled, the list of games
    // is complete as well.
    ASSERT_TRUE(engine->RunUntil([this] { return !Mgr().Config_CrossPromotionList.empty(); }, 240));
    ASSERT_EQ(Mgr().Config_OtherGameList.size(), 1u);
    EXPECT_EQ(Mgr().Config_OtherGameList[0].GameTitle, "A");
    EXPECT_EQ(Mgr().Config_OtherGameList[0].ImgUrl_Main, "img/a.png");
    const auto& promoted = Mgr().Config_CrossPromotionList[0];
    EXPECT_EQ(promoted.id, 7);
    EXPECT_EQ(promoted.viewCount, 2);
    EXPECT_EQ(promoted.targetCountry_AOS, (std::vector<std::string>{"kr", " us"})) << "\", \" keeps the space";
    // Empty text has to give an empty list, not a list holding one empty string.
    EXPECT_TRUE(promoted.targetLang_AOS.empty());
}

TEST_F(ConfigChainTest, NoGameWithALinkEndsTheChainBeforeThePromotionList) {
    Json more = Json::array();
    more.push_back({{"AOS_Url", ""}, {"GameTitle", "no link"}});
    ASSERT_TRUE(backend.database().Set("config/MoreGame", more).ok());
    Json cross = Json::array();
    cross.push_back({{"id", "7"}, {"url_AOS", "https://play.example.com/a"}});
    ASSERT_TRUE(backend.database().Set("config/TargetCrossPromotion", cross).ok());
    Mgr().LoadDB_ConfigOthergame();
    // Nothing happens that could be waited for, so a fixed number of frames is run. 240 is the
    // same limit within which the previous test expects both lists.
    engine->RunFrames(240);
    EXPECT_TRUE(Mgr().Config_OtherGameList.empty());
    EXPECT_TRUE(Mgr().Config_CrossPromotionList.empty());
}

TEST_F(ConfigChainTest, CatalogueIsNotReadWithoutANetwork) {
    Json more = Json::array();
    more.push_back({{"AOS_Url", "market://details?id=a"}});
    ASSERT_TRUE(backend.database().Set("config/MoreGame", more).ok());
    // The database and its connection stay usable; only the service's answer about the network
    // changes. That answer alone must prevent the read.
    services.online = false;
    Mgr().LoadDB_ConfigOthergame();
    engine->RunFrames(120);
    EXPECT_TRUE(Mgr().Config_OtherGameList.empty());
}
