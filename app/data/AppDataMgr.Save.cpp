// The save files. Each write replaces its file atomically (AppUtil), so a save
// cut short leaves the previous file whole.

#include <algorithm>

#include "app/AppUtil.h"
#include "app/data/AppDataMgr.h"
#include "app/define/SaveDataName.h"

namespace Save = AppDefine::SaveDataName;

void AppDataMgr::SaveUserData() {
    SaveUserData_Local();
    LoadDB_Compaire_Save();  // while a cycle runs, only the local file is written
}

void AppDataMgr::SaveUserData_Local() { AppUtil::SaveBinaryFile(Data_User, Save::UserData); }

void AppDataMgr::SavePlayingData() {
    if (Data_Playing) AppUtil::SaveBinaryFile(*Data_Playing, Save::GamePlaying);
}

void AppDataMgr::SaveClearBooking() {
    const bool aside = AppUtil::SaveBinaryFile(Data_User, Save::ClearBooking);
    // Without the side file the user record goes first: a kill then may leave
    // the game to replay, never a booked game whose clear is lost.
    if (!aside) SaveUserData_Local();
    SavePlayingData();
    if (aside) {
        SaveUserData_Local();
        AppUtil::DeleteBinaryFile(Save::ClearBooking);
    }
    LoadDB_Compaire_Save();
}

void AppDataMgr::SaveGameRecordData() {
    std::stable_sort(Data_ListGameRecord.begin(), Data_ListGameRecord.end(),
                     [](const AppDefine::GameRecordData& a, const AppDefine::GameRecordData& b) { return a.score > b.score; });
    AppUtil::SaveBinaryFile(Data_ListGameRecord, Save::GameRecord);
}

void AppDataMgr::AddGameRecord(int score, const platform::DateTime& date) {
    AppDefine::GameRecordData record;
    record.score = score;
    record.date = date;
    Data_ListGameRecord.push_back(record);
    // Highest first; of equal scores the earlier stays above.
    std::stable_sort(Data_ListGameRecord.begin(), Data_ListGameRecord.end(),
                     [](const AppDefine::GameRecordData& a, const AppDefine::GameRecordData& b) { return a.score > b.score; });
    if (Data_ListGameRecord.size() > kGameRecordsKept) Data_ListGameRecord.resize(kGameRecordsKept);
    SaveGameRecordData();
}

void AppDataMgr::SaveRankingData() { AppUtil::SaveBinaryFile(Data_Ranking, Save::Ranking); }

void AppDataMgr::SaveRankUploadData() { AppUtil::SaveBinaryFile(Data_RankForUpload, Save::RankForUpload); }

void AppDataMgr::SaveBattleRankUploadData() {
    AppUtil::SaveBinaryFile(Data_BattleRankForUpload, Save::BattleRankForUpload);
}

void AppDataMgr::SaveUserAdsData() { AppUtil::SaveBinaryFile(Data_AdsCount, kAdsCountFile); }
