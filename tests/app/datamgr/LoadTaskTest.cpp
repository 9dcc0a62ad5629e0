// The load task frame by frame: a fresh data folder, a folder holding every
// save file, and one where each file in turn is corrupt, truncated or of an
// older layout.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "app/records/Nrbf.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
namespace fs = std::filesystem;
namespace Save = AppDefine::SaveDataName;

namespace {

// The user record as an older version wrote it: no winning-deal level, no
// battle points, and statistics from before the battle counters.
struct OldStatistics {
    AppDefine::Crypt_Int Cnt_TotalWon;
    AppDefine::Crypt_Int HighScore;
    // Writes the short record under the class name of the current statistics type, so the loader
    // takes it for that type with members missing.
    LUMO_RECORD(OldStatistics, "AppDefine.StatisticsData", Cnt_TotalWon, HighScore)
};
// Nests the short statistics twice, for the local and the cloud copy, so a repair has to reach
// both.
struct OldUser {
    std::string UserID;
    std::string NickName;
    AppDefine::Crypt_Int Tier_Exp;
    std::vector<int32_t> List_CardFrontSkin;
    OldStatistics Statistics;
    OldStatistics Cloud_Statistics;
    LUMO_RECORD(OldUser, "AppDefine.UserGameData", UserID, NickName, Tier_Exp, List_CardFrontSkin, Statistics,
                Cloud_Statistics)
};
// A snapshot reduced to its level, again under the current type's class name. Whatever else
// GamePlayingData holds is absent from the file.
struct OldPlaying {
    int32_t NowLevel = 0;
    LUMO_RECORD(OldPlaying, "AppDefine.GamePlayingData", NowLevel)
};

// Save names carry no extension; the files on disk add .bytes.
fs::path FileOf(const fs::path& dir, std::string_view name) { return dir / (std::string(name) + ".bytes"); }

// Reads in binary mode so the bytes can be compared or cut exactly. A file that can't be opened
// gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// load starts.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Looks for names that begin with the prefix, so anything may follow .corrupt. The rfind from
// position 0 is a starts-with test.
bool HasCorruptCopy(const fs::path& dir, std::string_view name) {
    const std::string prefix = std::string(name) + ".bytes.corrupt";
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// WriteEverySaveFile prepares the folder, and ExpectKept checks the same values after a load.
// ExpectNewPlayer describes the other outcome, when there was no usable user record.
class LoadTaskTest : public DataMgrTest {
protected:
    // Every save file with recognisable contents.
    void WriteEverySaveFile() {
        // The numbers here are repeated in ExpectKept, so the two have to change together. A
        // failed ASSERT leaves only this helper; the calling test carries on.
        AppDefine::UserGameData user;
        user.NickName = "kept";
        user.Tier_Exp.SetNumber(42);
        user.WinningDealLevel.SetNumber(17);
        user.BattlePoint.SetNumber(250);
        user.List_CardFrontSkin = {1, 3};
        user.Statistics.Cnt_Battle_BestRank.SetNumber(12);
        ASSERT_TRUE(AppUtil::SaveBinaryFile(user, Save::UserData));

        AppDefine::GamePlayingData playing;
        playing.NowLevel = 33;
        ASSERT_TRUE(AppUtil::SaveBinaryFile(playing, Save::GamePlaying));

        AppDefine::RankingData ranking;
        // The last argument is the value, the 999 that ExpectKept reads back.
        ranking.Level.Score.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(1, "me", "Me", 3, 999));
        ASSERT_TRUE(AppUtil::SaveBinaryFile(ranking, Save::Ranking));

        // Saved with its default contents: ExpectKept compares nothing for this file, so it only
        // has to be present and load.
        AppDefine::BattleRankingData battleRanking;
        ASSERT_TRUE(AppUtil::SaveBinaryFile(battleRanking, Save::BattleRanking));

        std::vector<AppDefine::RankUploadData> uploads = {
            {77, AppDataMgr::Rank_GroupID::score, AppDataMgr::Rank_CategoryID::daily_challenge,
             AppDataMgr::SortingDirection::DESC}};
        ASSERT_TRUE(AppUtil::SaveBinaryFile(uploads, Save::RankForUpload));

        AppDefine::UploadBattleRankingData battleUploads;
        // The pending rank is a pointer and has to be created before its value can be set. An
        // empty pointer means nothing waits for upload, which is what the test of bad files
        // expects after damage.
        battleUploads.pendingWeeklyRankData = std::make_shared<AppDefine::BattleRankUploadData>();
        battleUploads.pendingWeeklyRankData->value = 55;
        ASSERT_TRUE(AppUtil::SaveBinaryFile(battleUploads, Save::BattleRankForUpload));

        std::vector<AppDefine::GameRecordData> records(1);
        records[0].score = 4321;
        ASSERT_TRUE(AppUtil::SaveBinaryFile(records, Save::GameRecord));
    }

    // Checks every file's values except those of the one named, which the caller has damaged. A
    // name that matches no save file checks them all.
    void ExpectKept(std::string_view except) {
        auto& m = Mgr();
        if (except != Save::UserData) {
            EXPECT_EQ(m.Data_User.NickName, "kept");
            EXPECT_EQ(m.Data_User.Tier_Exp.Number(), 42);
            EXPECT_EQ(m.Data_User.WinningDealLevel.Number(), 17);
            EXPECT_EQ(m.Data_User.BattlePoint.Number(), 250);
            EXPECT_EQ(m.Data_User.Statistics.Cnt_Battle_BestRank.Number(), 12);
        }
        if (except != Save::GamePlaying) {
            // Stops before the pointer is followed; the checks further down are then skipped as
            // well.
            ASSERT_TRUE(m.Data_Playing);
            EXPECT_EQ(m.Data_Playing->NowLevel, 33);
        }
        if (except != Save::Ranking) {
            ASSERT_EQ(m.Data_Ranking.Level.Score.Ranking.size(), 1u);
            EXPECT_EQ(m.Data_Ranking.Level.Score.Ranking[0]->value, 999);
        }
        if (except != Save::RankForUpload) {
            ASSERT_EQ(m.Data_RankForUpload.size(), 1u);
            EXPECT_EQ(m.Data_RankForUpload[0].value, 77);
        }
        if (except != Save::BattleRankForUpload) {
            ASSERT_TRUE(m.Data_BattleRankForUpload.pendingWeeklyRankData);
            EXPECT_EQ(m.Data_BattleRankForUpload.pendingWeeklyRankData->value, 55);
        }
        if (except != Save::GameRecord) {
            ASSERT_EQ(m.Data_ListGameRecord.size(), 1u);
            EXPECT_EQ(m.Data_ListGameRecord[0].score, 4321);
        }
    }

    // What a new player owns: exactly the free and gift skins, in table order.
    template <class Row, class Id>
    static std::vector<int32_t> Starting(const std::vector<Row>& table, Id id) {
        // The expected ids come from the loaded tables, so editing a table's contents doesn't
        // break the tests. The id argument picks the column, because each table names its id
        // differently.
        std::vector<int32_t> ids;
        for (const auto& row : table)
            if (row.price_type == 0 || row.price_type == 1) ids.push_back(id(row));
        return ids;
    }

    void ExpectNewPlayer() {
        auto& m = Mgr();
        // Needs the tables, so this may be called only after a load has finished.
        const auto fronts = Starting(m.TableDataList_CardFrontSkin, [](const auto& r) { return r.card_front_skin_id; });
        const auto backs = Starting(m.TableDataList_CardBackSkin, [](const auto& r) { return r.card_back_skin_id; });
        const auto bgs = Starting(m.TableDataList_GameBgSkin, [](const auto& r) { return r.game_bg_skin_id; });
        // An empty list would make the comparisons below meaningless and front() undefined.
        ASSERT_FALSE(fronts.empty());
        ASSERT_FALSE(backs.empty());
        ASSERT_FALSE(bgs.empty());
        EXPECT_EQ(m.Data_User.List_CardFrontSkin, fronts);
        EXPECT_EQ(m.Data_User.List_CardBackSkin, backs);
        EXPECT_EQ(m.Data_User.List_GameBgSkin, bgs);
        // The selected skin is the first owned one in table order, not the lowest id.
        EXPECT_EQ(m.Data_User.Selected_CardFrontSkin, fronts.front());
        EXPECT_EQ(m.Data_User.Selected_CardBackSkin, backs.front());
        EXPECT_EQ(m.Data_User.Selected_GameBgSkin, bgs.front());
        EXPECT_EQ(m.Data_User.GameDifficulty.Number(), 1);
        EXPECT_EQ(m.Data_User.WinningDealLevel.Number(), 1);
        EXPECT_EQ(m.Data_User.BattlePoint.Number(), 0);
        // Exact equality holds only while the test clock doesn't advance between the load and this
        // check.
        EXPECT_EQ(m.Data_User.GameDiffTicks.Number(), platform::Clock::UtcNowTicks());
    }
};

}  // namespace

// Steps the engine by hand to see the loading order, then lets the task finish and checks what a
// first start leaves in memory, on disk and in the reported events.
TEST_F(LoadTaskTest, FreshFolderLoadsTablesOneAFrameAndMakesANewPlayer) {
    auto& m = Mgr();
    m.InitGameData();
    // The task ran up to its first wait: the first table only.
    EXPECT_FALSE(m.TableDataList_Level.empty());
    EXPECT_TRUE(m.TableDataList_Card.empty());
    // One frame loads one table: the cards arrive now, the front skins not before the next step.
    engine->Step(platform::Engine::kDefaultDelta);
    EXPECT_FALSE(m.TableDataList_Card.empty());
    EXPECT_TRUE(m.TableDataList_CardFrontSkin.empty());
    // Seven steps have now followed the first table. At one table a frame that makes eight, by
    // which point the tier table has to be filled.
    for (int i = 0; i < 6; ++i) engine->Step(platform::Engine::kDefaultDelta);
    EXPECT_FALSE(m.TableDataList_Tier.empty());
    EXPECT_FALSE(AppUtil::ExistBinaryFile(Save::UserData));  // the save files come a frame later
    // The limit turns a stalled load into a failed assertion instead of an endless loop.
    int frames = 0;
    while (!m.LoadedData && frames++ < 60) engine->Step(platform::Engine::kDefaultDelta);
    ASSERT_TRUE(m.LoadedData);
    // A finished task must also leave the list of running routines, or a later start would be
    // taken for a repeat.
    EXPECT_FALSE(m.isRunning_Coroutine(AppDataMgr::Name_Routine::LoadGameData));

    // Skin tables are in their order column.
    for (std::size_t i = 1; i < m.TableDataList_CardFrontSkin.size(); ++i)
        EXPECT_LE(m.TableDataList_CardFrontSkin[i - 1].order, m.TableDataList_CardFrontSkin[i].order);
    ExpectNewPlayer();

    // The nine boards hold the dummy rows ranked 1, 2, 3 ... in table order.
    AppDefine::RankCategoryData* categories[] = {&m.Data_Ranking.Level, &m.Data_Ranking.Daily, &m.Data_Ranking.Winning};
    // Three categories with three groups each make the nine boards.
    for (auto* category : categories) {
        for (auto* group : {&category->Score, &category->Time, &category->Streak}) {
            // The size is asserted first because the loop and the checks after it index into the
            // list.
            ASSERT_EQ(group->Ranking.size(), 20u);
            for (std::size_t i = 0; i < group->Ranking.size(); ++i) EXPECT_EQ(group->Ranking[i]->rank, int(i) + 1);
        }
    }
    // Spot checks on three different boards, so filling them all from the same rows would show.
    EXPECT_EQ(m.Data_Ranking.Winning.Streak.Ranking[0]->uid, "lumo_dummy_001");
    EXPECT_EQ(m.Data_Ranking.Daily.Time.Ranking[0]->value, 43);
    EXPECT_EQ(m.Data_Ranking.Level.Score.Ranking[0]->value, 14770);

    // A first start writes these four files itself. The battle ranking and the two upload queues
    // aren't expected on disk, which is also why the test of bad files leaves them out of its last
    // check.
    for (auto name : {Save::UserData, Save::GamePlaying, Save::Ranking, Save::GameRecord})
        EXPECT_TRUE(AppUtil::ExistBinaryFile(name)) << name;
    // Last gives null when no such event was sent, so this guards the line below.
    ASSERT_NE(services.Last("account_check"), nullptr);
    EXPECT_EQ(services.Last("account_check")->Param("User_type"), "New");
    EXPECT_EQ(services.Count("load_gamedata"), 1);
    EXPECT_EQ(services.Count("loading_complete"), 1);
    EXPECT_TRUE(log.errors.empty()) << log.All();
}

// The second call arrives while the first task is waiting between tables, and must neither add a
// routine nor restart the load.
TEST_F(LoadTaskTest, StartingTheLoadTwiceRunsItOnce) {
    Mgr().InitGameData();
    Mgr().InitGameData();
    EXPECT_EQ(Mgr().List_RunningCoroutines.size(), 1u);
    Frames(60);
    EXPECT_TRUE(Mgr().LoadedData);
    // A second task would have reported completion twice.
    EXPECT_EQ(services.Count("loading_complete"), 1);
    EXPECT_TRUE(Mgr().List_RunningCoroutines.empty());
}

TEST_F(LoadTaskTest, FolderWithEverySaveFileKeepsThem) {
    WriteEverySaveFile();
    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    ExpectKept("");
    // The user type follows the saved game, not the user record: with a damaged snapshot the same
    // player is reported as New in the next test.
    EXPECT_EQ(services.Last("account_check")->Param("User_type"), "Existing");
    EXPECT_TRUE(log.errors.empty()) << log.All();
}

// Seven files with two kinds of damage give fourteen loads. Each pass damages one file and demands
// that the other files keep their values.
TEST_F(LoadTaskTest, EachBadFileIsKeptAsideAndTheRestLoads) {
    const std::string_view names[] = {Save::UserData,      Save::GamePlaying,         Save::Ranking,
                                      Save::BattleRanking, Save::RankForUpload,       Save::BattleRankForUpload,
                                      Save::GameRecord};
    enum class Damage { Garbage, Truncated };
    for (auto name : names) {
        for (auto damage : {Damage::Garbage, Damage::Truncated}) {
            SCOPED_TRACE(std::string(name) + (damage == Damage::Garbage ? " garbage" : " truncated"));
            // The fixture is taken down and set up by hand so that each pass starts with a new
            // manager and log. The calls stay paired, since the framework makes the first SetUp
            // and the last TearDown.
            TearDown();
            // Emptying the folder also removes the previous pass's corrupt copy, which could
            // otherwise satisfy the check below.
            for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
            SetUp();
            WriteEverySaveFile();
            const fs::path file = FileOf(dir.path(), name);
            const std::string bytes = ReadAll(file);
            // Garbage fails from its first byte. The truncated file begins correctly and breaks
            // off halfway, so the reader notices only after it has started filling the record.
            WriteAll(file, damage == Damage::Garbage ? std::string("not a save file at all") : bytes.substr(0, bytes.size() / 2));

            RunLoad();
            ASSERT_TRUE(Mgr().LoadedData);
            ExpectKept(name);
            EXPECT_TRUE(HasCorruptCopy(dir.path(), name));
            if (name == Save::UserData) ExpectNewPlayer();
            if (name == Save::GamePlaying) {
                // The user record is intact here, yet the player counts as New because the
                // replaced snapshot holds no game.
                EXPECT_EQ(Mgr().Data_Playing->NowLevel, 0);
                EXPECT_TRUE(log.HasError("[Exception] Previous Save file corrupted..."));
                EXPECT_EQ(services.Last("account_check")->Param("User_type"), "New");
            }
            // The dummy rows of a first start take the place of the lost ranking.
            if (name == Save::Ranking) { EXPECT_EQ(Mgr().Data_Ranking.Level.Score.Ranking.size(), 20u); }
            if (name == Save::RankForUpload) { EXPECT_TRUE(Mgr().Data_RankForUpload.empty()); }
            if (name == Save::BattleRankForUpload) { EXPECT_FALSE(Mgr().Data_BattleRankForUpload.pendingWeeklyRankData); }
            if (name == Save::GameRecord) { EXPECT_TRUE(Mgr().Data_ListGameRecord.empty()); }
            // Whatever replaced the bad file reads back.
            if (name != Save::BattleRanking && name != Save::RankForUpload && name != Save::BattleRankForUpload) {
                // Files that the load doesn't write back are exempt, because the damaged one was
                // moved aside and nothing need stand in its place.
                EXPECT_TRUE(AppUtil::ExistBinaryFile(name));
            }
        }
    }
}

// Unreadable progress: the damaged file is kept aside, a fresh player is saved
// on this device, and the game scene is asked to tell the player (a fresh
// player has no user id, so no cloud cycle can start: CloudCycleTest).
TEST_F(LoadTaskTest, UnreadableUserIsKeptAsideAndThePlayerIsToBeTold) {
    WriteEverySaveFile();
    WriteAll(FileOf(dir.path(), Save::UserData), "garbage");
    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    EXPECT_TRUE(Mgr().UserDataUnreadable);
    EXPECT_TRUE(HasCorruptCopy(dir.path(), Save::UserData));
    // The fresh record sits under the normal name and is readable, so the next start doesn't meet
    // the damage again.
    EXPECT_TRUE(AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData).has_value());

    // A readable file, or none at all, raises nothing.
    Mgr().UserDataUnreadable = false;
    // The second load reads the fresh record saved by the first, which makes it the readable case.
    // The flag was lowered by hand above, so a true value afterwards could only come from this
    // load.
    Mgr().LoadedData = false;
    RunLoad();
    EXPECT_FALSE(Mgr().UserDataUnreadable);
}

// Members missing from the file are filled in, and those present are kept. The file itself must
// not change during the load.
TEST_F(LoadTaskTest, OlderUserLayoutIsRepairedAndNotSavedYet) {
    OldUser old;
    old.NickName = "veteran";
    old.Tier_Exp.SetNumber(90);
    old.List_CardFrontSkin = {1, 2, 5};
    old.Statistics.Cnt_TotalWon.SetNumber(300);
    ASSERT_TRUE(AppUtil::SaveBinaryFile(old, Save::UserData));
    // Taken before the load, to be compared byte for byte at the end.
    const std::string before = ReadAll(FileOf(dir.path(), Save::UserData));

    RunLoad();
    auto& user = Mgr().Data_User;
    EXPECT_EQ(user.NickName, "veteran");
    EXPECT_EQ(user.Tier_Exp.Number(), 90);
    // The saved skins stay as they were; the starting skins of a new player aren't merged in.
    EXPECT_EQ(user.List_CardFrontSkin, (std::vector<int32_t>{1, 2, 5}));
    EXPECT_EQ(user.Statistics.Cnt_TotalWon.Number(), 300);
    // The missing level becomes 1, the lowest valid level, while the missing points and ticks
    // become 0.
    EXPECT_EQ(user.WinningDealLevel.Number(), 1);
    EXPECT_EQ(user.BattlePoint.Number(), 0);
    EXPECT_EQ(user.BattlePointTicks.Number(), 0);
    for (auto* stats : {&user.Statistics, &user.Cloud_Statistics}) {
        EXPECT_EQ(stats->Cnt_Pvp_TotalPlay.Number(), 0);
        EXPECT_EQ(stats->Cnt_HonorPoint.Number(), 0);
        EXPECT_FLOAT_EQ(stats->AVG_Survival_Rank.Number(), 0.0f);
        // The best rank starts at 9999 and not at 0, because 0 is outside its range: the test of
        // impossible values sees it raised to 1.
        EXPECT_EQ(stats->Cnt_Battle_BestRank.Number(), 9999);
    }
    // Repaired in memory only: the next save of the progress writes it.
    EXPECT_EQ(ReadAll(FileOf(dir.path(), Save::UserData)), before);
    // An older layout isn't damage, so no copy is set aside.
    EXPECT_FALSE(HasCorruptCopy(dir.path(), Save::UserData));
}

TEST_F(LoadTaskTest, OlderSnapshotLayoutLoadsAndClearedSnapshotIsReplaced) {
    // The older flag selects which record is written, cleared marks a finished game, and level and
    // userType are the expected results.
    struct Case {
        const char* name;
        bool cleared;
        bool older;
        int level;
        const char* userType;
    };
    const Case cases[] = {
        {"older layout", false, true, 12, "Existing"},
        {"cleared game", true, false, 0, "New"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder and a new manager, or the first case's snapshot and
        // events would carry over.
        TearDown();
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        SetUp();
        if (c.older) {
            OldPlaying old;
            old.NowLevel = 12;
            ASSERT_TRUE(AppUtil::SaveBinaryFile(old, Save::GamePlaying));
        } else {
            AppDefine::GamePlayingData playing;
            // Differs from the expected 0, so a cleared snapshot that was resumed after all would
            // show.
            playing.NowLevel = 9;
            playing.isClearProcessed = c.cleared;
            ASSERT_TRUE(AppUtil::SaveBinaryFile(playing, Save::GamePlaying));
        }
        RunLoad();
        ASSERT_TRUE(Mgr().Data_Playing);
        EXPECT_EQ(Mgr().Data_Playing->NowLevel, c.level);
        EXPECT_EQ(services.Last("account_check")->Param("User_type"), c.userType);
        // Reads the disk again, because the replacement must be saved too. If it were only in
        // memory, the finished game would come back at the next start.
        auto saved = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying);
        ASSERT_TRUE(saved);
        if (c.cleared) { EXPECT_FALSE(saved->isClearProcessed); }
    }
}

TEST_F(LoadTaskTest, SavedGameRecordsAreSortedHighestFirst) {
    // A load from an empty folder leaves the record list empty, so the three scores below are the
    // whole list.
    RunLoad();
    auto& m = Mgr();
    for (int score : {30, 90, 60}) {
        AppDefine::GameRecordData record;
        record.score = score;
        m.Data_ListGameRecord.push_back(record);
    }
    // Sorting is part of saving: 30, 90, 60 go in and 90, 60, 30 have to be in the file.
    m.SaveGameRecordData();
    auto saved = AppUtil::LoadBinaryData<std::vector<AppDefine::GameRecordData>>(Save::GameRecord);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 3u);
    // With three records, the first and the last place also settle the middle one.
    EXPECT_EQ((*saved)[0].score, 90);
    EXPECT_EQ((*saved)[2].score, 30);
    // The log string lists the selected ids in the order front, back, background, joined by commas
    // without spaces.
    EXPECT_EQ(m.GetLogString_SelectSkins(),
              std::to_string(m.Data_User.Selected_CardFrontSkin) + "," + std::to_string(m.Data_User.Selected_CardBackSkin) +
                  "," + std::to_string(m.Data_User.Selected_GameBgSkin));
}

TEST_F(LoadTaskTest, PauseAndResumeAreReported) {
    RunLoad();
    // The load sets user properties of its own; clearing them makes the count below cover just the
    // pause and resume.
    services.userProperties.clear();
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_EQ(services.appStatus, (std::vector<std::string>{"background", "foreground"}));
    // Pause and resume together set one property, not one each.
    ASSERT_EQ(services.userProperties.size(), 1u);
    EXPECT_EQ(services.userProperties[0].first, "last_login_date");
    // The test clock is at midnight UTC on March 15; eight hours earlier is 16:00 on March 14, so
    // the date changes as well.
    EXPECT_EQ(services.userProperties[0].second, "2021-03-14 16:00:00");  // the game clock, UTC-8
}

// A save killed mid-write leaves its temporary file; the next start removes
// it, while a temporary another running writer may still rename stays.
TEST_F(LoadTaskTest, StaleTemporariesOfInterruptedSavesAreRemovedAtStart) {
    WriteEverySaveFile();
    const std::string self = std::to_string(::getpid());
    // The parent is a process that is certain to be running and isn't this one, so it can play the
    // other writer.
    const std::string running = std::to_string(::getppid());
    const std::string gone = "2147483600";  // above any process id the system hands out
    // With old set, the file is dated back; removed says whether the start must delete it.
    struct Case { std::string name; bool old; bool removed; };
    // A temporary's name is a dot, the final file name, .tmp-, the writer's process id and two
    // more numbers. A name that departs from this stays, even with a dead process id: one row has
    // x for a number, another lacks the leading dot.
    const Case cases[] = {
        {".DATA_USER.bytes.tmp-" + gone + "-3-81923", false, true},
        {".prefs.json.tmp-" + gone + "-0-7", false, true},
        {".DATA_PLAYING.bytes.tmp-" + running + "-1-5", true, true},   // a running pid, but an hour old
        {".DATA_PLAYING.bytes.tmp-" + running + "-2-5", false, false},  // a running writer's
        {".DATA_USER.bytes.tmp-" + self + "-9-1", false, false},         // this process's own
        {".DATA_USER.bytes.tmp-" + gone + "-x-1", false, false},          // not a temporary's name
        {"notes.tmp-" + gone + "-1-1", false, false},
    };
    // The subfolder has to exist before the file is written below, since opening a stream creates
    // no directories.
    fs::create_directories(dir.path() / "cloud");
    for (const auto& c : cases) {
        const fs::path path = dir.path() / c.name;
        WriteAll(path, "half a save");
        // Age overrides a running process id, because the system may have given the id of a dead
        // writer to another process.
        if (c.old) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    // The cleanup has to reach the cloud subfolder as well as the save folder itself.
    WriteAll(dir.path() / "cloud" / (".db.json.tmp-" + gone + "-4-4"), "{");
    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir.path() / c.name), c.removed) << c.name;
    EXPECT_FALSE(fs::exists(dir.path() / "cloud" / (".db.json.tmp-" + gone + "-4-4")));
    // Removing temporaries must leave the finished save files alone, though their names are part
    // of the temporaries' names.
    ExpectKept("");
    EXPECT_TRUE(log.HasError("removed a temporary file left by an interrupted save"));
}

// Well-formed files with values no game produces: each is brought to the
// nearest valid value with a log line, and a snapshot of no game mode is
// replaced by an empty one (it would otherwise resume for ever).
TEST_F(LoadTaskTest, ImpossibleSavedValuesAreRepairedOnLoad) {
    AppDefine::UserGameData user;
    user.NickName = "kept";
    // Close to the largest 32-bit value, so adding more experience could overflow. The load brings
    // it down to 1,000,000,000.
    user.Tier_Exp.SetNumber(2147483000);
    user.WinningDealLevel.SetNumber(-5);
    user.GameDifficulty.SetNumber(9);  // above 6
    user.LastClearLevel.SetNumber(-3);
    user.BattlePoint.SetNumber(-40);
    user.Statistics.Cnt_TotalWon.SetNumber(-1);
    // Ranks begin at 1, so 0 is too low here, although it is valid for the other counters.
    user.Cloud_Statistics.Cnt_Battle_BestRank.SetNumber(0);
    // Every ordered comparison with NaN is false, so a check for below minimum or above maximum
    // alone would let it through.
    user.Cloud_Statistics.AVG_Survival_Rank.SetNumber(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(AppUtil::SaveBinaryFile(user, Save::UserData));
    AppDefine::GamePlayingData playing;
    // The cast stores a number that the loader must recognise as no game mode.
    playing.NowGameMode = static_cast<AppDefine::GameMode>(99);
    // A valid level beside the bad mode shows that the whole snapshot is replaced: 12 has to
    // become 0 below.
    playing.NowLevel = 12;
    ASSERT_TRUE(AppUtil::SaveBinaryFile(playing, Save::GamePlaying));

    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    const auto& u = Mgr().Data_User;
    // Repair works value by value, so a good field in the same record survives.
    EXPECT_EQ(u.NickName, "kept");
    EXPECT_EQ(u.Tier_Exp.Number(), 1'000'000'000);
    EXPECT_EQ(u.WinningDealLevel.Number(), 1);
    // Values go to the nearer bound: 9 drops to 6, while the level of -5 rises to 1.
    EXPECT_EQ(u.GameDifficulty.Number(), 6);
    EXPECT_EQ(u.LastClearLevel.Number(), 0);
    EXPECT_EQ(u.BattlePoint.Number(), 0);
    EXPECT_EQ(u.Statistics.Cnt_TotalWon.Number(), 0);
    EXPECT_EQ(u.Cloud_Statistics.Cnt_Battle_BestRank.Number(), 1);
    EXPECT_EQ(u.Cloud_Statistics.AVG_Survival_Rank.Number(), 0.0f);
    // The log line names the file, the field, the old value and the new one, so a repair can be
    // traced afterwards.
    EXPECT_TRUE(log.HasError("[AppDataMgr] DATA_USER: WinningDealLevel -5 is outside its range; repaired to 1"));
    EXPECT_TRUE(log.HasError("[AppDataMgr] DATA_USER: Tier_Exp 2147483000 is outside its range; repaired to 1000000000"));

    EXPECT_EQ(Mgr().Data_Playing->NowGameMode, AppDefine::GameMode::None);
    EXPECT_EQ(Mgr().Data_Playing->NowLevel, 0);
    EXPECT_TRUE(log.HasError("[AppDataMgr] DATA_PLAYING: NowGameMode 99 is no game mode"));
    // The emptied snapshot makes this player New, although the user record was kept.
    EXPECT_EQ(services.Last("account_check")->Param("User_type"), "New");

    // A snapshot in range is taken as it is; its stray numbers are clamped.
    playing.NowGameMode = AppDefine::GameMode::LevelChallenge;
    // The same object is saved again with level 12 still in it, so a valid mode now keeps the
    // level that was dropped before.
    playing.remainUndo = -2;
    playing.score = -100;
    ASSERT_TRUE(AppUtil::SaveBinaryFile(playing, Save::GamePlaying));
    // Lowered so that the assertion after the second load can't pass on the first load's result.
    Mgr().LoadedData = false;
    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    EXPECT_EQ(Mgr().Data_Playing->NowGameMode, AppDefine::GameMode::LevelChallenge) << log.All();
    EXPECT_EQ(Mgr().Data_Playing->NowLevel, 12);
    // Negative counts rise to 0 one by one: -2 undos and a score of -100 are corrected without
    // discarding the game.
    EXPECT_EQ(Mgr().Data_Playing->remainUndo, 0);
    EXPECT_EQ(Mgr().Data_Playing->score, 0);
}
