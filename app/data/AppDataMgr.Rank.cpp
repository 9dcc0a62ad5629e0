/*
 * Queues leaderboard results, merging a new one into the queued entry of the same category and
 * group, and tells whether rankings can sync.
 */
#include <algorithm>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"

void AppDataMgr::AddUploadRankData(const AppDefine::RankUploadData& upload) {
    for (AppDefine::RankUploadData& queued : Data_RankForUpload) {
        if (queued.categoryID != upload.categoryID || queued.groupID != upload.groupID) continue;
        // With 90 queued and 75 new, ASC keeps 75 and any other direction keeps 90.
        queued.value = upload.direction == SortingDirection::ASC ? std::min(queued.value, upload.value)
                                                                 : std::max(queued.value, upload.value);
        return;
    }
    Data_RankForUpload.push_back(upload);
}

bool AppDataMgr::IsRankingSyncable() const {
    const AppServices& services = AppServices::Get();
    return services.isInternetConnected() && services.isLoginGPGS_AGC();
}

bool AppDataMgr::IsBattleRankingSyncable() const { return AppServices::Get().isInternetConnected(); }
