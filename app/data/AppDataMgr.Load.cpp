// The load task: the data tables one per frame, then every save file with the
// rules that repair older files, build a new player and seed the leaderboards.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PathTableData.h"
#include "app/define/SaveDataName.h"
#include "app/tables/TableLoader.h"
#include "app/util/Debug.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

namespace {

namespace Save = AppDefine::SaveDataName;
namespace Path = AppDefine::PathTableData;

// A failed load and a table without rows look the same to the caller, so code that reads a table
// must cope with an empty list. Loops over it simply do nothing, and RepairUserRanges has a
// fallback for its level limit.
template <class Row>
std::vector<Row> TableOrEmpty(std::string_view name) {
    auto rows = TableLoader::Load<Row>(name);  // a failure is logged by the loader
    return rows ? std::move(*rows) : std::vector<Row>{};
}

// A price type of 0 (free) or 1 (gift) is owned from the start.
bool OwnedFromStart(int32_t priceType) { return priceType == 0 || priceType == 1; }

// Collects the id of each row that is owned from the start, in table order, and selects the first
// of them, so the order of the table decides which skin a new player begins with. With price types
// 2, 0, 1 the second and third rows are owned and the second is selected. When no row qualifies,
// the selected id keeps the value it came in with.
template <class Row, class IdOf>
void GiveStartingSkins(const std::vector<Row>& table, IdOf idOf, std::vector<int32_t>& owned, int32_t& selected) {
    bool first = true;
    for (const Row& row : table) {
        if (!OwnedFromStart(row.price_type)) continue;
        owned.push_back(idOf(row));
        if (first) selected = idOf(row);
        first = false;
    }
}

// Members that older user files lack, in each copy of the statistics.
constexpr std::array<std::string_view, 15> kBattleCounters = {
    "Cnt_Pvp_TotalPlay",   "Cnt_Pvp_TotalWon",      "Cnt_Survival_TotalPlay", "AVG_Survival_Rank",
    "Cnt_HonorPoint",      "Cnt_Earn_Platinum",     "Cnt_Earn_Gold",          "Cnt_Earn_Silver",
    "Cnt_Earn_Bronze",     "Cnt_Battle_TotalWon",   "Cnt_Battle_TotalLose",   "Cnt_Battle_BestScore",
    "Cnt_Battle_BestGrade", "Cnt_Battle_CurrentWinStreak", "Cnt_Battle_LongestWinStreak",
};

// Gives a starting value to the members the reader reported missing. The report names them with
// their copy in front, such as "Cloud_Statistics.Cnt_Earn_Gold", so one copy can be repaired while
// the other is left as read. A name added to kBattleCounters also needs a branch in the chain
// below; without one it falls through and nothing is set.
void RepairStatistics(AppDefine::StatisticsData& stats, std::string_view copy,
                      const records::nrbf::ReadReport& report) {
    const std::string prefix = std::string(copy) + ".";
    const bool wholeCopyMissing = report.IsMissing(copy);  // the constructor's values stand already
    if (wholeCopyMissing) return;
    for (std::string_view counter : kBattleCounters) {
        if (!report.IsMissing(prefix + std::string(counter))) continue;
        if (counter == "AVG_Survival_Rank") stats.AVG_Survival_Rank.SetNumber(0.0f);
        else if (counter == "Cnt_Pvp_TotalPlay") stats.Cnt_Pvp_TotalPlay.SetNumber(0);
        else if (counter == "Cnt_Pvp_TotalWon") stats.Cnt_Pvp_TotalWon.SetNumber(0);
        else if (counter == "Cnt_Survival_TotalPlay") stats.Cnt_Survival_TotalPlay.SetNumber(0);
        else if (counter == "Cnt_HonorPoint") stats.Cnt_HonorPoint.SetNumber(0);
        else if (counter == "Cnt_Earn_Platinum") stats.Cnt_Earn_Platinum.SetNumber(0);
        else if (counter == "Cnt_Earn_Gold") stats.Cnt_Earn_Gold.SetNumber(0);
        else if (counter == "Cnt_Earn_Silver") stats.Cnt_Earn_Silver.SetNumber(0);
        else if (counter == "Cnt_Earn_Bronze") stats.Cnt_Earn_Bronze.SetNumber(0);
        else if (counter == "Cnt_Battle_TotalWon") stats.Cnt_Battle_TotalWon.SetNumber(0);
        else if (counter == "Cnt_Battle_TotalLose") stats.Cnt_Battle_TotalLose.SetNumber(0);
        else if (counter == "Cnt_Battle_BestScore") stats.Cnt_Battle_BestScore.SetNumber(0);
        else if (counter == "Cnt_Battle_BestGrade") stats.Cnt_Battle_BestGrade.SetNumber(0);
        else if (counter == "Cnt_Battle_CurrentWinStreak") stats.Cnt_Battle_CurrentWinStreak.SetNumber(0);
        else if (counter == "Cnt_Battle_LongestWinStreak") stats.Cnt_Battle_LongestWinStreak.SetNumber(0);
    }
    // No rank yet: the starting value of a new statistics record.
    if (report.IsMissing(prefix + "Cnt_Battle_BestRank")) stats.Cnt_Battle_BestRank.SetNumber(9999);
}

// Ranges of the saved numbers. A well-formed file can still hold values no
// game produces (edited, or written by a faulty build); each is brought to the
// nearest valid value on load, with a log line, before anything uses it.
constexpr int32_t kMostCount = 1'000'000'000;  // counters that grow by small steps, far from wrapping
// Running totals get a wider limit than counters. It is still more than nine thousand times below
// the largest int64_t, so adding to a repaired total has plenty of room before it overflows.
constexpr int64_t kMostLong = 1'000'000'000'000'000LL;
constexpr int64_t kMostTicks = 3'155'378'975'999'999'999LL;  // the largest date-time
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Brings numbers into a closed range and logs each repair. Protected handles holders that are read
// with Number() and written with SetNumber(), Plain handles ordinary fields, and both go through
// Clamped so that the same rule applies to either kind. The file name is used only in the log
// text.
class RangeRepair {
public:
    explicit RangeRepair(std::string_view file) : file_(file) {}

    // Both bounds are themselves valid: with a range of 0 to 6, a 6 stays, a 7 becomes 6 and a -2
    // becomes 0. The caller must pass a lower bound that is not above the upper one.
    template <class T>
    T Clamped(std::string_view field, T value, T lo, T hi) {
        // NaN compares false with both bounds and would slip through the two tests below, so it is
        // caught first and becomes the lower bound. An infinite value needs no case of its own,
        // because those tests bring it to one end of the range.
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) return Logged(field, value, lo);
        }
        if (value < lo) return Logged(field, value, lo);
        if (value > hi) return Logged(field, value, hi);
        return value;
    }
    // T is deduced from the two bounds alone, so they must have the same type, and it must be the
    // type the holder stores. A 64-bit holder given int bounds would have its number narrowed
    // before the check.
    template <class Holder, class T>
    void Protected(std::string_view field, Holder& holder, T lo, T hi) {
        const T value = holder.Number();
        const T repaired = Clamped(field, value, lo, hi);
        if (!(repaired == value)) holder.SetNumber(repaired);  // NaN equals nothing
    }
    template <class T>
    void Plain(std::string_view field, T& value, T lo, T hi) {
        value = Clamped(field, value, lo, hi);
    }

private:
    // Hands the repaired value back so that Clamped can log and return in one statement.
    template <class T>
    T Logged(std::string_view field, T value, T repaired) {
        Debug::LogError(platform::Format("[AppDataMgr] {0}: {1} {2} is outside its range; repaired to {3}", file_,
                                         field, value, repaired));
        return repaired;
    }
    std::string file_;
};

// Must run after RepairStatistics. A best rank that is absent from an old file and reads as 0
// would be raised to 1 here, the best rank possible, instead of getting 9999 for no rank yet.
void RepairStatisticsRanges(AppDefine::StatisticsData& s, std::string_view copy) {
    RangeRepair r("DATA_USER");
    const std::string p = std::string(copy) + ".";
    auto count = [&](const char* name, AppDefine::Crypt_Int& holder) { r.Protected(p + name, holder, 0, kMostCount); };
    auto total = [&](const char* name, AppDefine::Crypt_Long& holder) { r.Protected(p + name, holder, int64_t{0}, kMostLong); };
    count("Cnt_TotalWon", s.Cnt_TotalWon);
    count("Cnt_TotalLevelChallengeClear", s.Cnt_TotalLevelChallengeClear);
    count("Cnt_TotalWinningDealClear", s.Cnt_TotalWinningDealClear);
    count("Cnt_TotalLost", s.Cnt_TotalLost);
    // The limit is the whole int range because the mark for no win yet has to survive. With
    // kMostCount as the limit it would turn into an ordinary-looking time of 1,000,000,000
    // seconds.
    r.Protected(p + "Sec_ShortestWinningTime", s.Sec_ShortestWinningTime, 0, kMaxInt);  // the largest int: none yet
    total("Sec_TotalWinningTime", s.Sec_TotalWinningTime);
    total("Sec_AccPlayTime", s.Sec_AccPlayTime);
    count("Cnt_MostCardsLeft", s.Cnt_MostCardsLeft);
    total("Cnt_TotalCardsLeft", s.Cnt_TotalCardsLeft);
    count("Cnt_WinsWithoutUndo", s.Cnt_WinsWithoutUndo);
    count("HighScore", s.HighScore);
    total("TotalScore", s.TotalScore);
    count("Cnt_HighestCardRun", s.Cnt_HighestCardRun);
    count("Cnt_HighestOrderedCardRun", s.Cnt_HighestOrderedCardRun);
    count("Cnt_CurrentLevelWinStreak", s.Cnt_CurrentLevelWinStreak);
    count("Cnt_LongestLevelWinStreak", s.Cnt_LongestLevelWinStreak);
    count("Cnt_CurrentDailyWinStreak", s.Cnt_CurrentDailyWinStreak);
    count("Cnt_LongestDailyWinStreak", s.Cnt_LongestDailyWinStreak);
    count("Cnt_CurrentWinningWinStreak", s.Cnt_CurrentWinningWinStreak);
    count("Cnt_LongestWinningWinStreak", s.Cnt_LongestWinningWinStreak);
    count("Cnt_Pvp_TotalPlay", s.Cnt_Pvp_TotalPlay);
    count("Cnt_Pvp_TotalWon", s.Cnt_Pvp_TotalWon);
    count("Cnt_Survival_TotalPlay", s.Cnt_Survival_TotalPlay);
    r.Protected(p + "AVG_Survival_Rank", s.AVG_Survival_Rank, 0.0f, 10.0f);  // rooms hold at most 10
    count("Cnt_Battle_TotalWon", s.Cnt_Battle_TotalWon);
    count("Cnt_Battle_TotalLose", s.Cnt_Battle_TotalLose);
    count("Cnt_Battle_BestScore", s.Cnt_Battle_BestScore);
    r.Protected(p + "Cnt_Battle_BestRank", s.Cnt_Battle_BestRank, 1, 9999);  // 9999: none yet
    count("Cnt_Battle_BestGrade", s.Cnt_Battle_BestGrade);
    count("Cnt_Battle_CurrentWinStreak", s.Cnt_Battle_CurrentWinStreak);
    count("Cnt_Battle_LongestWinStreak", s.Cnt_Battle_LongestWinStreak);
    count("Cnt_HonorPoint", s.Cnt_HonorPoint);
    count("Cnt_Earn_Platinum", s.Cnt_Earn_Platinum);
    count("Cnt_Earn_Gold", s.Cnt_Earn_Gold);
    count("Cnt_Earn_Silver", s.Cnt_Earn_Silver);
    count("Cnt_Earn_Bronze", s.Cnt_Earn_Bronze);
    r.Plain(p + "Cnt_ThemeChangeCount", s.Cnt_ThemeChangeCount, 0, kMostCount);
}

}  // namespace

// A second call while the load is running starts nothing, because StartCoroutine_Enum refuses a
// name that is already in its running list; the event is logged all the same.
void AppDataMgr::InitGameData() {
    AppServices::Get().LogEvent("load_gamedata");
    StartCoroutine_Enum(Name_Routine::LoadGameData);
}

// Runs as a named task started by InitGameData. Other code can tell that the data is ready from
// LoadedData, which is set only after the tables and the save files have been gone through.
platform::Task AppDataMgr::LoadGameData() {
    // One table per frame, so the title screen keeps drawing its progress.
    for (int step = 1; step <= 8; ++step) {
        LoadTables(step);
        co_await platform::NextFrame();
    }
    // The tables have to be in place by now: a new player's skins come from the skin tables, and
    // the limit for the last cleared level comes from the level table. The save files are then
    // handled together in a single frame.
    LoadSaveFiles();
    co_await platform::NextFrame();
    co_await platform::NextFrame();
    AppServices::Get().LogEvent("loading_complete");
    co_await platform::WaitSeconds(0.1f);
    // Set before the name is ended, because EndCoroutine_Enum passes this task's own handle to
    // StopTask. Work placed after that call could not be relied on to run.
    LoadedData = true;
    EndCoroutine_Enum(Name_Routine::LoadGameData);
}

// Each step replaces its whole list, so a table that fails to load leaves an empty list and not
// the rows of an earlier load. The step numbers must match the loop in LoadGameData; a new table
// needs a case here and a higher limit there.
void AppDataMgr::LoadTables(int step) {
    switch (step) {
    case 1: TableDataList_Level = TableOrEmpty<AppDefine::Table_LevelData>(Path::LevelChallenge); break;
    case 2: TableDataList_Card = TableOrEmpty<AppDefine::Table_CardData>(Path::CardTable); break;
    case 3:
        TableDataList_CardFrontSkin = TableOrEmpty<AppDefine::Table_CardFrontSkinData>(Path::CardFrontSkin);
        // The sort also matters to MakeNewUser, which selects the first skin that is owned from
        // the start in this order.
        TableLoader::SortByOrder(TableDataList_CardFrontSkin);
        break;
    case 4:
        TableDataList_CardBackSkin = TableOrEmpty<AppDefine::Table_CardBackSkinData>(Path::CardBackSkin);
        TableLoader::SortByOrder(TableDataList_CardBackSkin);
        break;
    case 5: TableDataList_CardAnimation = TableOrEmpty<AppDefine::Table_CardAnimationData>(Path::CardAnimation); break;
    case 6: TableDataList_GameBgSkin = TableOrEmpty<AppDefine::Table_GameBgSkinData>(Path::GameBgSkin); break;
    case 7: TableDataList_Daily = TableOrEmpty<AppDefine::Table_DailyChallengeData>(Path::DailyChallenge); break;
    case 8: TableDataList_Tier = TableOrEmpty<AppDefine::Table_TierLevelData>(Path::TierLevel); break;
    default: break;
    }
}

void AppDataMgr::LoadSaveFiles() {
    // Saves killed mid-write leave their temporary files; nothing reads them.
    platform::storage::RemoveStaleTemporaries(platform::DataFolder::Path());
    // Comes before both loads. It may replace the user file that LoadUserData is about to read,
    // and it needs the isClearProcessed mark in the snapshot, which LoadPlayingData wipes by
    // saving an empty game over a processed one.
    FinishClearBooking();
    LoadUserData();
    LoadPlayingData();
    LoadRankingData();

    // A missing or unreadable file gives a fresh record; an unreadable one is
    // already kept aside by AppUtil, so the next save cannot destroy it.
    auto battleRanking = AppUtil::LoadBinaryData<AppDefine::BattleRankingData>(Save::BattleRanking);
    Data_BattleRanking = battleRanking ? std::move(*battleRanking) : AppDefine::BattleRankingData{};

    auto rankUpload = AppUtil::LoadBinaryData<std::vector<AppDefine::RankUploadData>>(Save::RankForUpload);
    Data_RankForUpload = rankUpload ? std::move(*rankUpload) : std::vector<AppDefine::RankUploadData>{};

    auto battleUpload = AppUtil::LoadBinaryData<AppDefine::UploadBattleRankingData>(Save::BattleRankForUpload);
    Data_BattleRankForUpload = battleUpload ? std::move(*battleUpload) : AppDefine::UploadBattleRankingData{};

    auto records = AppUtil::LoadBinaryData<std::vector<AppDefine::GameRecordData>>(Save::GameRecord);
    if (records) {
        Data_ListGameRecord = std::move(*records);
    } else {
        // The empty list is written out at once, so the file exists from the first start. The
        // ranking and upload data above are only reset in memory and reach the disk with their own
        // next save.
        Data_ListGameRecord.clear();
        SaveGameRecordData();
    }
}

// A clear whose booking a kill cut short (SaveClearBooking): the booked
// snapshot on disk is its commit, so its user record is put in place; a
// snapshot not yet booked leaves the clear to replay on the old user record.
void AppDataMgr::FinishClearBooking() {
    // The side file is normally absent, since SaveClearBooking deletes it once the user record is
    // written. Finding it means the sequence stopped somewhere in between.
    if (!AppUtil::ExistBinaryFile(Save::ClearBooking)) return;
    auto user = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::ClearBooking);
    bool booked = false;
    if (user && AppUtil::ExistBinaryFile(Save::GamePlaying)) {
        auto playing = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying);
        // The mark shows how far SaveClearBooking got, as it writes the side file first and the
        // snapshot second. If the mark is set, the clear counts and only the user record may be
        // behind; if not, the side file is dropped, and the old user record and the unfinished
        // game still match each other.
        booked = playing && playing->isClearProcessed;
    }
    if (booked) {
        LUMO_LOG_INFO("A clear cut short by the last exit is booked now");
        if (!AppUtil::SaveBinaryFile(*user, Save::UserData)) return;  // tried again at the next start
    }
    AppUtil::DeleteBinaryFile(Save::ClearBooking);
}

void AppDataMgr::LoadUserData() {
    // A missing file means a new player, which is kept apart from an unreadable one: here
    // SaveUserData also starts the cloud comparison, while the unreadable case below writes the
    // local file only.
    if (!AppUtil::ExistBinaryFile(Save::UserData)) {
        MakeNewUser();
        SaveUserData();
        return;
    }
    records::nrbf::ReadReport report;
    auto user = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData, &report);
    if (user) {
        Data_User = std::move(*user);
        // Missing members are filled in before the ranges are checked. An older file therefore
        // gets proper starting values, and is not logged as holding numbers out of range merely
        // because it lacks some.
        RepairUserData(report);  // saved with the next save of the progress
        RepairUserRanges();
        return;
    }
    // Unreadable (kept aside by AppUtil): a fresh player so the game can go
    // on, saved on this device only. The cloud copy is left alone so that the
    // merge after sign-in can still bring the progress back.
    Debug::LogError("[AppDataMgr] DATA_USER unreadable, starting from a fresh record: " + report.error);
    UserDataUnreadable = true;
    MakeNewUser();
    SaveUserData_Local();
}

// Only members reported missing are touched, so a stored 0 is left for RepairUserRanges to judge.
// The starting values match those MakeNewUser gives.
void AppDataMgr::RepairUserData(const records::nrbf::ReadReport& report) {
    if (report.IsMissing("WinningDealLevel")) Data_User.WinningDealLevel.SetNumber(1);
    if (report.IsMissing("BattlePoint")) Data_User.BattlePoint.SetNumber(0);
    if (report.IsMissing("BattlePointTicks")) Data_User.BattlePointTicks.SetNumber(0);
    RepairStatistics(Data_User.Statistics, "Statistics", report);
    RepairStatistics(Data_User.Cloud_Statistics, "Cloud_Statistics", report);
}

void AppDataMgr::RepairUserRanges() {
    RangeRepair r("DATA_USER");
    auto& u = Data_User;
    // Takes the largest end_level, whatever the order of the rows. With chapters ending at 50 and
    // 120, a saved LastClearLevel of 130 becomes 120. If the table failed to load this stays 0,
    // and the general counter limit is used instead; a limit of 0 would erase the player's
    // progress.
    int32_t lastLevel = 0;  // the level table's last level, when it is loaded
    for (const auto& chapter : TableDataList_Level) lastLevel = std::max(lastLevel, chapter.end_level);
    r.Protected("Tier_Exp", u.Tier_Exp, 0, kMostCount);
    r.Protected("LastClearLevel", u.LastClearLevel, 0, lastLevel > 0 ? lastLevel : kMostCount);
    r.Protected("WinningDealLevel", u.WinningDealLevel, 1, kMostCount);
    r.Protected("GameDifficulty", u.GameDifficulty, 0, 6);  // 0: a record never given one (the engine draws one)
    r.Protected("GameDiffTicks", u.GameDiffTicks, int64_t{0}, kMostTicks);
    r.Protected("BattlePoint", u.BattlePoint, 0, kMostCount);
    r.Protected("BattlePointTicks", u.BattlePointTicks, int64_t{0}, kMostTicks);
    RepairStatisticsRanges(u.Statistics, "Statistics");
    RepairStatisticsRanges(u.Cloud_Statistics, "Cloud_Statistics");
}

// False when the snapshot cannot describe any game (a mode outside the game's
// modes): the caller replaces it. Numbers out of range are brought in range.
bool AppDataMgr::RepairPlayingRanges(AppDefine::GamePlayingData& p) {
    RangeRepair r("DATA_PLAYING");
    // Compared as a plain number, because a value read from a file may match none of the
    // enumerators. It is not clamped like the numbers below: the nearest mode would present the
    // saved cards and scores as a different kind of game.
    const auto mode = static_cast<int32_t>(p.NowGameMode);
    if (mode < static_cast<int32_t>(AppDefine::GameMode::None) ||
        mode > static_cast<int32_t>(AppDefine::GameMode::Battle_Survival)) {
        Debug::LogError(platform::Format("[AppDataMgr] DATA_PLAYING: NowGameMode {0} is no game mode; the snapshot is "
                                         "replaced by an empty one", mode));
        return false;
    }
    r.Plain("NowLevel", p.NowLevel, 0, kMostCount);
    r.Plain("NowDifficulty", p.NowDifficulty, 0, 6);
    r.Plain("WinRate", p.WinRate, 0, 100);
    r.Plain("countWatchExtraCardAd", p.countWatchExtraCardAd, 0, kMostCount);
    r.Plain("score", p.score, 0, kMostCount);
    r.Plain("playingTime", p.playingTime, 0, kMostCount);
    r.Plain("remainUndo", p.remainUndo, 0, 999);
    r.Plain("countUseUndo", p.countUseUndo, 0, kMostCount);
    r.Plain("countUseHint", p.countUseHint, 0, kMostCount);
    r.Plain("countEarnExtraCards", p.countEarnExtraCards, 0, kMostCount);
    r.Plain("moveCount", p.moveCount, -1, kMostCount);  // -1: no game
    r.Plain("pvpRemainSec", p.pvpRemainSec, 0.0f, 60.0f);
    r.Plain("pvpOtherScore", p.pvpOtherScore, 0, kMostCount);
    r.Plain("pvpWinnerRemainSec", p.pvpWinnerRemainSec, 0.0f, 60.0f);
    r.Plain("survivalRemainPlayer", p.survivalRemainPlayer, 0, 100);
    r.Plain("survivalTotalPlayer", p.survivalTotalPlayer, 0, 100);
    return true;
}

// Builds the record in memory only; LoadUserData decides where it is saved. The skin tables must
// be loaded first, or the new player owns no skins.
void AppDataMgr::MakeNewUser() {
    Data_User = AppDefine::UserGameData{};
    GiveStartingSkins(TableDataList_CardFrontSkin, [](const auto& row) { return row.card_front_skin_id; },
                      Data_User.List_CardFrontSkin, Data_User.Selected_CardFrontSkin);
    GiveStartingSkins(TableDataList_CardBackSkin, [](const auto& row) { return row.card_back_skin_id; },
                      Data_User.List_CardBackSkin, Data_User.Selected_CardBackSkin);
    GiveStartingSkins(TableDataList_GameBgSkin, [](const auto& row) { return row.game_bg_skin_id; },
                      Data_User.List_GameBgSkin, Data_User.Selected_GameBgSkin);
    // A new player starts at 1 and not at 0, since 0 marks a record that was never given a
    // difficulty.
    Data_User.GameDifficulty.SetNumber(1);
    Data_User.GameDiffTicks.SetNumber(platform::Clock::UtcNowTicks());
    Data_User.WinningDealLevel.SetNumber(1);
    Data_User.BattlePoint.SetNumber(0);
    Data_User.BattlePointTicks.SetNumber(0);
}

// Leaves Data_Playing pointing at a snapshot on either path: the saved game if it is readable, has
// a valid mode and is not yet processed, otherwise an empty one.
void AppDataMgr::LoadPlayingData() {
    auto& services = AppServices::Get();
    if (AppUtil::ExistBinaryFile(Save::GamePlaying)) {
        records::nrbf::ReadReport report;
        auto playing = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying, &report);
        // A rejected snapshot is treated like an unreadable one from here on and ends in the empty
        // game below.
        if (playing && !RepairPlayingRanges(*playing)) playing.reset();
        if (playing && !playing->isClearProcessed) {
            Data_Playing = std::make_unique<AppDefine::GamePlayingData>(std::move(*playing));
            services.LogEvent("account_check", "User_type", "Existing");
            return;
        }
        // Logs only a real read error. A bad mode was already logged by RepairPlayingRanges, and a
        // processed game is an ordinary case.
        if (!playing && !report.error.empty())
            Debug::LogErrorFormat("[Exception] Previous Save file corrupted... {0} {1}", report.error,
                                  std::string(Save::GamePlaying));
    }
    // Missing, unreadable, or a game whose end was already processed.
    Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
    // Overwrites the old file, so a finished or rejected game is not met again at the next start.
    SavePlayingData();
    services.LogEvent("account_check", "User_type", "New");
}

// A missing file and an unreadable one are treated alike: both give the seeded boards.
void AppDataMgr::LoadRankingData() {
    auto ranking = AppUtil::LoadBinaryData<AppDefine::RankingData>(Save::Ranking);
    if (ranking) {
        Data_Ranking = std::move(*ranking);
        return;
    }
    SeedRankingData();
}

// Fills the score, time and streak boards of all three categories from one table, so at first the
// categories show the same entries. Saving at the end makes later starts load these boards and not
// seed them again.
void AppDataMgr::SeedRankingData() {
    Data_Ranking = AppDefine::RankingData{};
    const auto rows = TableOrEmpty<AppDefine::DummyRankItem>(Path::DummyRanking);
    AppDefine::RankCategoryData* categories[] = {&Data_Ranking.Level, &Data_Ranking.Daily, &Data_Ranking.Winning};
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const auto& row = rows[p];
        // The rank is the row's position, not a column: the first row becomes rank 1. The table
        // must therefore list its rows from best to worst.
        const int32_t rank = static_cast<int32_t>(p) + 1;
        // Called anew for each push, so every board holds its own object. Sharing one pointer
        // between the categories would make a change on one board show up on the others.
        auto item = [&](int32_t value) {
            return std::make_shared<AppDefine::RankingItemData>(rank, row.uid, row.name, row.tier, value);
        };
        for (auto* category : categories) category->Score.Ranking.push_back(item(row.score));
        for (auto* category : categories) category->Time.Ranking.push_back(item(row.time));
        for (auto* category : categories) category->Streak.Ranking.push_back(item(row.streak));
    }
    SaveRankingData();
}
