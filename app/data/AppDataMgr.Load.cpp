// The load task: the data tables one per frame, then every save file with the
// rules that repair older files, build a new player and seed the leaderboards.

#include <array>
#include <string_view>

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PathTableData.h"
#include "app/define/SaveDataName.h"
#include "app/tables/TableLoader.h"
#include "app/util/Debug.h"
#include "platform/core/Clock.h"

namespace {

namespace Save = AppDefine::SaveDataName;
namespace Path = AppDefine::PathTableData;

template <class Row>
std::vector<Row> TableOrEmpty(std::string_view name) {
    auto rows = TableLoader::Load<Row>(name);  // a failure is logged by the loader
    return rows ? std::move(*rows) : std::vector<Row>{};
}

// A price type of 0 (free) or 1 (gift) is owned from the start.
bool OwnedFromStart(int32_t priceType) { return priceType == 0 || priceType == 1; }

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

}  // namespace

void AppDataMgr::InitGameData() {
    AppServices::Get().LogEvent("load_gamedata");
    StartCoroutine_Enum(Name_Routine::LoadGameData);
}

platform::Task AppDataMgr::LoadGameData() {
    // One table per frame, so the title screen keeps drawing its progress.
    for (int step = 1; step <= 8; ++step) {
        LoadTables(step);
        co_await platform::NextFrame();
    }
    LoadSaveFiles();
    co_await platform::NextFrame();
    co_await platform::NextFrame();
    AppServices::Get().LogEvent("loading_complete");
    co_await platform::WaitSeconds(0.1f);
    LoadedData = true;
    EndCoroutine_Enum(Name_Routine::LoadGameData);
}

void AppDataMgr::LoadTables(int step) {
    switch (step) {
    case 1: TableDataList_Level = TableOrEmpty<AppDefine::Table_LevelData>(Path::LevelChallenge); break;
    case 2: TableDataList_Card = TableOrEmpty<AppDefine::Table_CardData>(Path::CardTable); break;
    case 3:
        TableDataList_CardFrontSkin = TableOrEmpty<AppDefine::Table_CardFrontSkinData>(Path::CardFrontSkin);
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
        Data_ListGameRecord.clear();
        SaveGameRecordData();
    }
}

void AppDataMgr::LoadUserData() {
    if (!AppUtil::ExistBinaryFile(Save::UserData)) {
        MakeNewUser();
        SaveUserData();
        return;
    }
    records::nrbf::ReadReport report;
    auto user = AppUtil::LoadBinaryData<AppDefine::UserGameData>(Save::UserData, &report);
    if (user) {
        Data_User = std::move(*user);
        RepairUserData(report);  // saved with the next save of the progress
        return;
    }
    // Unreadable (kept aside by AppUtil): a fresh player so the game can go
    // on, saved on this device only. The cloud copy is left alone so that the
    // merge after sign-in can still bring the progress back.
    Debug::LogError("[AppDataMgr] DATA_USER unreadable, starting from a fresh record: " + report.error);
    MakeNewUser();
    SaveUserData_Local();
}

void AppDataMgr::RepairUserData(const records::nrbf::ReadReport& report) {
    if (report.IsMissing("WinningDealLevel")) Data_User.WinningDealLevel.SetNumber(1);
    if (report.IsMissing("BattlePoint")) Data_User.BattlePoint.SetNumber(0);
    if (report.IsMissing("BattlePointTicks")) Data_User.BattlePointTicks.SetNumber(0);
    RepairStatistics(Data_User.Statistics, "Statistics", report);
    RepairStatistics(Data_User.Cloud_Statistics, "Cloud_Statistics", report);
}

void AppDataMgr::MakeNewUser() {
    Data_User = AppDefine::UserGameData{};
    GiveStartingSkins(TableDataList_CardFrontSkin, [](const auto& row) { return row.card_front_skin_id; },
                      Data_User.List_CardFrontSkin, Data_User.Selected_CardFrontSkin);
    GiveStartingSkins(TableDataList_CardBackSkin, [](const auto& row) { return row.card_back_skin_id; },
                      Data_User.List_CardBackSkin, Data_User.Selected_CardBackSkin);
    GiveStartingSkins(TableDataList_GameBgSkin, [](const auto& row) { return row.game_bg_skin_id; },
                      Data_User.List_GameBgSkin, Data_User.Selected_GameBgSkin);
    Data_User.GameDifficulty.SetNumber(1);
    Data_User.GameDiffTicks.SetNumber(platform::Clock::UtcNowTicks());
    Data_User.WinningDealLevel.SetNumber(1);
    Data_User.BattlePoint.SetNumber(0);
    Data_User.BattlePointTicks.SetNumber(0);
}

void AppDataMgr::LoadPlayingData() {
    auto& services = AppServices::Get();
    if (AppUtil::ExistBinaryFile(Save::GamePlaying)) {
        records::nrbf::ReadReport report;
        auto playing = AppUtil::LoadBinaryData<AppDefine::GamePlayingData>(Save::GamePlaying, &report);
        if (playing && !playing->isClearProcessed) {
            Data_Playing = std::make_unique<AppDefine::GamePlayingData>(std::move(*playing));
            services.LogEvent("account_check", "User_type", "Existing");
            return;
        }
        if (!playing)
            Debug::LogErrorFormat("[Exception] Previous Save file corrupted... {0} {1}", report.error,
                                  std::string(Save::GamePlaying));
    }
    // Missing, unreadable, or a game whose end was already processed.
    Data_Playing = std::make_unique<AppDefine::GamePlayingData>();
    SavePlayingData();
    services.LogEvent("account_check", "User_type", "New");
}

void AppDataMgr::LoadRankingData() {
    auto ranking = AppUtil::LoadBinaryData<AppDefine::RankingData>(Save::Ranking);
    if (ranking) {
        Data_Ranking = std::move(*ranking);
        return;
    }
    SeedRankingData();
}

void AppDataMgr::SeedRankingData() {
    Data_Ranking = AppDefine::RankingData{};
    const auto rows = TableOrEmpty<AppDefine::DummyRankItem>(Path::DummyRanking);
    AppDefine::RankCategoryData* categories[] = {&Data_Ranking.Level, &Data_Ranking.Daily, &Data_Ranking.Winning};
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const auto& row = rows[p];
        const int32_t rank = static_cast<int32_t>(p) + 1;
        auto item = [&](int32_t value) {
            return std::make_shared<AppDefine::RankingItemData>(rank, row.uid, row.name, row.tier, value);
        };
        for (auto* category : categories) category->Score.Ranking.push_back(item(row.score));
        for (auto* category : categories) category->Time.Ranking.push_back(item(row.time));
        for (auto* category : categories) category->Streak.Ranking.push_back(item(row.streak));
    }
    SaveRankingData();
}
