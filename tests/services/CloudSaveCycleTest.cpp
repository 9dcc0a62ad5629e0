// The cloud copy of the progress end to end: the data manager's save cycle
// through the facade against the embedded cloud server.

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "app/define/SaveDataName.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "tests/services/StartedFacade.h"

using Json = nlohmann::json;
namespace Save = AppDefine::SaveDataName;

namespace {

// Each test starts with a running facade and a data manager that carries the facade's own user id,
// so Node() and the record the manager saves are the same place in the cloud. Tests that need a
// mismatch overwrite Data_User.UserID afterwards. The embedded server and the engine come from the
// base fixture.
class CloudSaveCycle : public services_test::StartedFacade {
protected:
    void SetUp() override {
        StartedFacade::SetUp();
        helper = &Start(Configured());
        mgr = &AppDataMgr::Instance();
        // The save cycle goes by this id, not by the facade's: with another id in it, the cycle in
        // AnotherPlayersCopyCanNeitherBeReadNorWritten answers false.
        mgr->Data_User.UserID = helper->Vexa_UserID();
    }

    std::string Node() const { return "save_data/" + helper->Vexa_UserID(); }

    // Runs one save cycle to its end; its answer.
    std::optional<bool> Cycle() {
        // Stays empty if the callback does not come within the bound of the wait, so a cycle that
        // hangs equals neither true nor false and fails both kinds of expectation.
        std::optional<bool> answer;
        mgr->LoadDB_Compaire_Save([&](bool ok) { answer = ok; });
        engine->RunUntil([&] { return answer.has_value(); }, 120);
        return answer;
    }

    Vexa_AppHelper* helper = nullptr;
    AppDataMgr* mgr = nullptr;
};

}  // namespace

// Two cycles in a row: the first finds no document and creates it from the device record, the
// second has to merge before it writes.
TEST_F(CloudSaveCycle, FirstCycleWritesTheDocumentAndALaterOneBringsTheCloudsValues) {
    mgr->Data_User.Tier_Exp.SetNumber(120);
    mgr->Data_User.List_CardFrontSkin = {1, 2};
    EXPECT_EQ(Cycle(), std::optional<bool>(true));
    const Json first = backend.database().Get(Node());
    EXPECT_EQ(first["tier_exp"], 120);
    EXPECT_EQ(first["list_skin_cardfront"], Json::array({1, 2}));
    EXPECT_EQ(first["auth_type"], "agc");

    // Another device raised the cloud copy meanwhile.
    Json other = first;
    // Built on a copy of the first document, so just these three values differ. The skin list
    // contains the device's 1 and 2, and the merge has to add the 7.
    other["tier_exp"] = 900;
    other["list_skin_cardfront"] = Json::array({1, 2, 7});
    other["statistics"]["total_won"] = 50;
    ASSERT_TRUE(backend.database().Set(Node(), other).ok());
    EXPECT_EQ(Cycle(), std::optional<bool>(true));
    const auto& user = mgr->Data_User;
    EXPECT_EQ(user.Tier_Exp.Number(), 900);
    EXPECT_EQ(user.List_CardFrontSkin, (std::vector<int32_t>{1, 2, 7}));
    EXPECT_EQ(user.Cloud_Statistics.Cnt_TotalWon.Number(), 50);
    // Reading the file back shows that the merged record was also saved on the device, not just
    // changed in memory.
    const auto saved = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Tier_Exp.Number(), 900);
    // The write that ends the cycle must carry the merged value. Had the device's old 120 gone
    // out, the raised 900 would be lost here.
    EXPECT_EQ(backend.database().Get(Node())["tier_exp"], 900);
}

TEST_F(CloudSaveCycle, AnotherPlayersCopyCanNeitherBeReadNorWritten) {
    const Json theirs = {{"tier_exp", 5}};
    ASSERT_TRUE(backend.database().Set("save_data/someone-else", theirs).ok());
    mgr->Data_User.UserID = "someone-else";
    mgr->Data_User.Tier_Exp.SetNumber(1);
    EXPECT_EQ(Cycle(), std::optional<bool>(false));
    // The device holds 1 and the foreign copy 5. The larger tier wins a merge, so a read that got
    // through would leave 5 here, and a write that got through would change the document compared
    // next.
    EXPECT_EQ(mgr->Data_User.Tier_Exp.Number(), 1);
    EXPECT_EQ(backend.database().Get("save_data/someone-else"), theirs);
}

TEST_F(CloudSaveCycle, OverlappingLoadsAreEachAnswered) {
    // The latency keeps the cycle's request open while both loads are asked for. No frame runs
    // between the three calls, so they overlap.
    helper->Database()->connection().SetLatencyFrames(3);
    std::optional<bool> cycle;
    std::vector<CloudLoadResult> loads;
    mgr->LoadDB_Compaire_Save([&](bool ok) { cycle = ok; });
    mgr->LoadDB_UserData([&](const CloudLoadResult& r) { loads.push_back(r); });
    mgr->LoadDB_UserData([&](const CloudLoadResult& r) { loads.push_back(r); });
    // Waits for both plain loads as well as the cycle. A load swallowed because another is under
    // way would keep the count below 2 and end the wait as a failure.
    ASSERT_TRUE(engine->RunUntil([&] { return cycle.has_value() && loads.size() == 2; }, 120));
    EXPECT_TRUE(*cycle);
    for (const auto& load : loads) EXPECT_TRUE(load.ok) << load.reason;
}

TEST_F(CloudSaveCycle, GoingOfflineWhileLoadingEndsTheCycleAsAFailure) {
    auto& connection = helper->Database()->connection();
    connection.SetLatencyFrames(5);
    std::optional<bool> cycle;
    std::optional<CloudLoadResult> load;
    mgr->LoadDB_Compaire_Save([&](bool ok) { cycle = ok; });
    mgr->LoadDB_UserData([&](const CloudLoadResult& r) { load = r; });
    // One frame of the five-frame latency passes, so the connection is cut while the requests are
    // still unanswered.
    engine->RunFrames(1);
    connection.SetConnected(false);
    ASSERT_TRUE(engine->RunUntil([&] { return cycle.has_value() && load.has_value(); }, 120));
    EXPECT_FALSE(*cycle);
    EXPECT_FALSE(load->ok);
    EXPECT_TRUE(load->reason == "network_gone_offline" || load->reason == "faulted") << load->reason;
    // The cycle that failed to load must not go on to write the device record.
    EXPECT_TRUE(backend.database().Get(Node()).is_null());

    connection.SetConnected(true);
    EXPECT_EQ(Cycle(), std::optional<bool>(true));  // the cycle's name was freed
    EXPECT_FALSE(backend.database().Get(Node()).is_null());
}

// One injected failure covers the first cycle's write alone. The second cycle needs no other
// preparation to succeed, so a failed write leaves nothing behind that blocks the next one.
TEST_F(CloudSaveCycle, AFailedWriteIsReportedAsAFailure) {
    helper->Database()->InjectWriteFailures(1);
    EXPECT_EQ(Cycle(), std::optional<bool>(false));
    EXPECT_TRUE(backend.database().Get(Node()).is_null());
    EXPECT_EQ(Cycle(), std::optional<bool>(true));
    EXPECT_FALSE(backend.database().Get(Node()).is_null());
}

TEST_F(CloudSaveCycle, ARebuiltRecordNeverReplacesTheCloudCopyItHasNotMerged) {
    const Json cloud = {{"tier_exp", 700},
                        {"max_clear_level", 40},
                        {"list_skin_cardfront", Json::array({1, 9})},
                        {"statistics", {{"total_won", 30}}}};
    ASSERT_TRUE(backend.database().Set(Node(), cloud).ok());
    mgr->Data_User.UserID.clear();  // as at start-up, before the sign-in step
    const auto file = *AppUtil::BinaryFilePath(Save::UserData);
    // The stream is a temporary that closes at the end of this statement, so the unreadable bytes
    // are on disk before InitGameData reads the file.
    std::ofstream(file, std::ios::binary) << "not a save file";
    mgr->InitGameData();
    ASSERT_TRUE(engine->RunUntil([&] { return mgr->LoadedData; }, 120));
    EXPECT_EQ(backend.database().Get(Node()), cloud);  // nothing pushed by the load

    // Offline, the cycle merges nothing and writes nothing.
    mgr->Data_User.UserID = helper->Vexa_UserID();
    auto& connection = helper->Database()->connection();
    connection.SetConnected(false);
    EXPECT_EQ(Cycle(), std::optional<bool>(false));
    EXPECT_EQ(backend.database().Get(Node()), cloud);

    // Online, the cloud copy brings the progress back before anything is written.
    connection.SetConnected(true);
    EXPECT_EQ(Cycle(), std::optional<bool>(true));
    const auto& user = mgr->Data_User;
    EXPECT_EQ(user.Tier_Exp.Number(), 700);
    EXPECT_EQ(user.LastClearLevel.Number(), 40);
    EXPECT_EQ(user.Cloud_Statistics.Cnt_TotalWon.Number(), 30);
    // Looks for the 9 alone, so the check does not depend on which skins a rebuilt record starts
    // with or on their order.
    EXPECT_NE(std::find(user.List_CardFrontSkin.begin(), user.List_CardFrontSkin.end(), 9),
              user.List_CardFrontSkin.end());
    // The written copy must still hold the old progress. A cycle that wrote the rebuilt record
    // before merging would have replaced 700, 40 and 30.
    const Json after = backend.database().Get(Node());
    EXPECT_EQ(after["tier_exp"], 700);
    EXPECT_EQ(after["max_clear_level"], 40);
    EXPECT_EQ(after["statistics"]["total_won"], 30);
}

TEST_F(CloudSaveCycle, ConsentRecordIsWrittenOncePerInstallAndRetriedAfterAFailure) {
    const std::string node = "agree_data/" + helper->ev_uuid();
    helper->Database()->InjectWriteFailures(1);
    mgr->SaveCloud_AgreeData();
    // SaveCloud_AgreeData is called without a callback, so a few frames are run to let the write
    // end.
    engine->RunFrames(3);
    EXPECT_TRUE(backend.database().Get(node).is_null());
    // The flag stays 0 after the failure, which lets the second call try again.
    EXPECT_EQ(platform::Preferences::GetInt("SEND_AGREE", 0), 0);

    mgr->SaveCloud_AgreeData();
    engine->RunFrames(3);
    const Json record = backend.database().Get(node);
    EXPECT_EQ(record["OS"], "Desktop");
    EXPECT_EQ(record["timestamp"], platform::Clock::Now().ToString());
    EXPECT_EQ(platform::Preferences::GetInt("SEND_AGREE", 0), 1);

    // With the record gone, a third write would be visible as a node that comes back. It stays
    // away because SEND_AGREE is already 1.
    ASSERT_TRUE(backend.database().Remove(node).ok());
    mgr->SaveCloud_AgreeData();
    engine->RunFrames(3);
    EXPECT_TRUE(backend.database().Get(node).is_null());  // once per install
}

// Each way a read of the cloud save can end without an answer has its own
// reason: broken off by the connection, refused by the server, or any other.
TEST_F(CloudSaveCycle, ReadFailuresAreToldApartByTheirReason) {
    // The node must exist, so that the second case is a refusal and not a read that finds nothing.
    ASSERT_TRUE(backend.database().Set("save_data/someone-else", Json{{"tier_exp", 5}}).ok());
    struct Case {
        const char* name;
        std::string userId;
        bool offline;
        const char* reason;
    };
    // Each case has one cause of failure. The last two run online, so that a broken connection
    // cannot hide the server's refusal or the id that is no valid node name.
    const Case cases[] = {
        {"connection down", helper->Vexa_UserID(), true, "faulted"},
        {"another player's copy", "someone-else", false, "canceled"},
        {"an id no node can have", "bad[id]", false, "failed"},
    };
    auto& connection = helper->Database()->connection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection.SetConnected(!c.offline);
        std::optional<CloudLoadResult> load;
        // Asks the facade directly, so the id comes from the case and the data manager's own
        // record plays no part.
        helper->LoadDB_UserData(c.userId, [&](const CloudLoadResult& r) { load = r; });
        ASSERT_TRUE(engine->RunUntil([&] { return load.has_value(); }, 60));
        EXPECT_FALSE(load->ok);
        EXPECT_EQ(load->reason, c.reason);
    }
    connection.SetConnected(true);
}
