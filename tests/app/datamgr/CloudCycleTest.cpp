// The cloud-save cycle of the data manager: load, merge, write back, one
// cycle at a time, always ending, and reporting failure as failure.

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "app/season/BattleSeasonManager.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;

namespace {

class CloudCycleTest : public DataMgrTest {
protected:
    void SetUp() override {
        services = RecordingServices{};
        answers.clear();
        DataMgrTest::SetUp();
        services.holdCloud = true;
        Mgr().Data_User.UserID = "player-1";
        Mgr().Data_User.NickName = "local";
    }

    bool Running() { return Mgr().isRunning_Coroutine(AppDataMgr::Name_Routine::SaveCloudData); }
    void Start() {
        Mgr().LoadDB_Compaire_Save([this](bool ok) { answers.push_back(ok); });
    }

    std::vector<bool> answers;
};

}  // namespace

TEST_F(CloudCycleTest, LoadsMergesAndWritesBackOneCycleAtATime) {
    // (Without a player id, the battle-point reset of a new season saves locally only.)
    Mgr().Data_User.UserID.clear();
    ASSERT_TRUE(BattleSeasonManager::Instance().Initialize("1615766400000", "1616371200000"));
    Mgr().Data_User.UserID = "player-1";
    Start();
    ASSERT_TRUE(Running());
    ASSERT_EQ(services.loadIds, std::vector<std::string>{"player-1"});

    // A second cycle and a save while this one runs: refused at once, and
    // the save writes only the local file.
    Start();
    EXPECT_EQ(answers, std::vector<bool>{false});
    Mgr().Data_User.NickName = "saved while running";
    Mgr().SaveUserData();
    EXPECT_EQ(services.loadIds.size(), 1u);
    EXPECT_EQ(AppUtil::LoadBinaryData<AppDefine::UserGameData>(AppDefine::SaveDataName::UserData)->NickName,
              "saved while running");

    services.pendingLoads[0]({true, std::string(R"({"tier_exp":5})"), {}});
    Frames(3);
    EXPECT_TRUE(services.merged.empty());  // the merge waits 0.1 s after the answer
    Frames(5);
    ASSERT_EQ(services.merged.size(), 1u);
    EXPECT_EQ(services.merged[0], std::optional<std::string>(R"({"tier_exp":5})"));
    EXPECT_FALSE(services.mergeSignIn[0]);
    EXPECT_TRUE(services.mergeSeason.initialised);
    EXPECT_EQ(services.mergeSeason.currentSeasonKey, BattleSeasonManager::Instance().CurrentSeasonEndTimeString());

    ASSERT_EQ(services.pendingSaves.size(), 1u);
    EXPECT_TRUE(Running());  // until the write has answered
    services.pendingSaves[0](true, "success");
    Frames(2);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Running());

    // The name is free again: the next save starts a new cycle.
    Mgr().SaveUserData();
    EXPECT_EQ(services.loadIds.size(), 2u);
}

TEST_F(CloudCycleTest, EveryEndOfTheCycleFreesItsNameAndSaysWhetherTheCloudIsInStep) {
    struct Case {
        const char* name;
        std::optional<CloudLoadResult> load;  // none: the services drop the load unanswered
        bool merge;
        std::optional<bool> save;             // none: the services drop the write unanswered
        bool merged, wrote, answer;
    };
    const Case cases[] = {
        {"first save, no cloud copy", CloudLoadResult{true, std::nullopt, {}}, true, true, true, true, true},
        {"cloud copy already in step", CloudLoadResult{true, "{}", {}}, false, std::nullopt, true, false, true},
        {"load failed", CloudLoadResult{false, std::nullopt, "faulted"}, true, std::nullopt, false, false, false},
        {"went offline while loading", CloudLoadResult{false, std::nullopt, "network_gone_offline"}, true,
         std::nullopt, false, false, false},
        {"load dropped unanswered", std::nullopt, true, std::nullopt, false, false, false},
        {"write failed", CloudLoadResult{true, "{}", {}}, true, false, true, true, false},
        {"write dropped unanswered", CloudLoadResult{true, "{}", {}}, true, std::nullopt, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        services.mergeAnswer = c.merge;
        Start();
        ASSERT_EQ(services.pendingLoads.size(), 1u);
        if (c.load) services.pendingLoads[0](*c.load);
        services.pendingLoads.clear();
        Frames(10);
        EXPECT_EQ(!services.merged.empty(), c.merged);
        EXPECT_EQ(!services.pendingSaves.empty(), c.wrote);
        if (!services.pendingSaves.empty()) {
            if (c.save) services.pendingSaves[0](*c.save, *c.save ? "success" : "failed");
            services.pendingSaves.clear();
            Frames(2);
        }
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        EXPECT_FALSE(Running());
        // The merged record was saved on this device whether or not the write worked.
        if (c.merged) {
            EXPECT_TRUE(AppUtil::ExistBinaryFile(AppDefine::SaveDataName::UserData));
        }
    }
}

TEST_F(CloudCycleTest, WithoutAPlayerIdOrServicesTheCycleAnswersFalseAndEnds) {
    Mgr().Data_User.UserID.clear();
    Start();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(services.loadIds.empty());

    // The do-nothing services answer inside the call: the cycle still ends.
    Mgr().Data_User.UserID = "player-1";
    services.holdCloud = false;
    answers.clear();
    Start();
    Frames(2);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(Running());
}
