// Saves cut short at random moments: a child process saves every file in a
// loop and is killed while it writes. Afterwards every save file loads and
// holds one whole record the child wrote, never a mix or a broken file.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
namespace Save = AppDefine::SaveDataName;

namespace {

class KillTest : public DataMgrTest {
protected:
    // Generation n of every record: its fields all tell n, so a record put
    // together from two saves shows.
    void Stamp(int n) {
        auto& m = Mgr();
        m.Data_User.NickName = "gen" + std::to_string(n);
        m.Data_User.Tier_Exp.SetNumber(n);
        m.Data_User.List_CardFrontSkin.assign(static_cast<std::size_t>(n % 50 + 1), n);
        m.Data_Playing->NowLevel = n;
        m.Data_Playing->PlayKey = "key" + std::to_string(n);
        m.Data_ListGameRecord.assign(static_cast<std::size_t>(n % 7 + 1), AppDefine::GameRecordData{n, {}});
        m.Data_RankForUpload.assign(static_cast<std::size_t>(n % 5 + 1),
                                    {n, AppDataMgr::Rank_GroupID::score, AppDataMgr::Rank_CategoryID::winning_deal,
                                     AppDataMgr::SortingDirection::DESC});
    }
    // Saves every file in turn; with a pipe, tells the parent after each one.
    void SaveAll(int progressPipe = -1) {
        auto& m = Mgr();
        auto told = [progressPipe] {
            if (progressPipe >= 0) (void)!write(progressPipe, "s", 1);
        };
        m.SaveUserData_Local();
        told();
        m.SavePlayingData();
        told();
        m.SaveGameRecordData();
        told();
        m.SaveRankUploadData();
        told();
    }
    // The generation a whole file holds, or -1.
    static int UserGeneration() {
        auto user = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData);
        if (!user) return -1;
        const int n = user->Tier_Exp.Number();
        const bool whole = user->NickName == "gen" + std::to_string(n) &&
                           user->List_CardFrontSkin == std::vector<int32_t>(static_cast<std::size_t>(n % 50 + 1), n);
        return whole ? n : -1;
    }
    static int PlayingGeneration() {
        auto playing = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying);
        if (!playing) return -1;
        return playing->PlayKey == "key" + std::to_string(playing->NowLevel) ? playing->NowLevel : -1;
    }
    static int RecordGeneration() {
        auto records = AppUtil::LoadBinaryData<std::vector<AppDefine::GameRecordData>>(Save::GameRecord);
        if (!records || records->empty()) return -1;
        const int n = records->front().score;
        if (records->size() != static_cast<std::size_t>(n % 7 + 1)) return -1;
        for (const auto& r : *records)
            if (r.score != n) return -1;
        return n;
    }
    static int UploadGeneration() {
        auto uploads = AppUtil::LoadBinaryData<std::vector<AppDefine::RankUploadData>>(Save::RankForUpload);
        if (!uploads || uploads->empty()) return -1;
        const int n = uploads->front().value;
        if (uploads->size() != static_cast<std::size_t>(n % 5 + 1)) return -1;
        for (const auto& u : *uploads)
            if (u.value != n) return -1;
        return n;
    }
};

}  // namespace

TEST_F(KillTest, EverySaveFileHoldsTheOldOrTheNewRecordAfterAKill) {
    Mgr().Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
    int generation = 0;
    Stamp(generation);
    SaveAll();

    // The kill comes after a random number of file saves plus a random
    // delay, so it lands before, between and inside the writes; the seed is
    // fixed so every run draws the same moments.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> savesBeforeKill(0, 12);
    std::uniform_int_distribution<int> delayMicros(0, 400);
    constexpr int kRuns = 200;
    constexpr int kSavesPerChild = 400;
    int onDisk[4] = {0, 0, 0, 0};
    int runsThatWrote = 0;  // the kill came after the child's first save
    int runsCutMidway = 0;  // the files tell different generations: killed between two saves
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const int base = generation;  // the child writes generations base + 1 ... base + kSavesPerChild
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            for (int i = 1; i <= kSavesPerChild; ++i) {
                Stamp(base + i);
                SaveAll(progress[1]);
            }
            _exit(0);
        }
        close(progress[1]);
        const int waitFor = savesBeforeKill(random);
        char byte = 0;
        for (int saved = 0; saved < waitFor && read(progress[0], &byte, 1) == 1;) ++saved;
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(progress[0]);
        const bool childSaved = waitFor > 0;

        // Each file holds its old record or a whole one the child wrote.
        const int found[] = {UserGeneration(), PlayingGeneration(), RecordGeneration(), UploadGeneration()};
        runsThatWrote += found[0] > base ? 1 : 0;
        runsCutMidway += found[0] != found[3] ? 1 : 0;
        if (childSaved) {
            EXPECT_GT(found[0], base);
        }
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const bool old = found[k] == onDisk[k];
            const bool written = found[k] > base && found[k] <= base + kSavesPerChild;
            ASSERT_TRUE(old || written) << "file holds " << found[k] << ", before " << onDisk[k];
            onDisk[k] = found[k];
        }
        // The files are written in order, so a later file is never newer than an earlier one.
        EXPECT_GE(found[0], found[1]);
        EXPECT_GE(found[1], found[2]);
        EXPECT_GE(found[2], found[3]);
        generation = base + kSavesPerChild;
    }
    // The kills landed while the child was saving, not only before it began.
    EXPECT_GT(runsThatWrote, kRuns / 2);
    EXPECT_GT(runsCutMidway, 0);

    // Nothing was ever refused as corrupt.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
    EXPECT_TRUE(log.errors.empty()) << log.All();

    // And the data manager loads them.
    RunLoad();
    ASSERT_TRUE(Mgr().LoadedData);
    EXPECT_EQ(Mgr().Data_User.Tier_Exp.Number(), onDisk[0]);
    EXPECT_EQ(Mgr().Data_Playing->NowLevel, onDisk[1]);
}
