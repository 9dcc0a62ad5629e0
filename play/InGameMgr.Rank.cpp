// Local ranks and rank uploads come with the leaderboard work; until then a
// clear books nothing here and the upload task ends at once.

#include "play/InGameMgr.h"

void InGameMgr::UpdateMyRank_Local() {}

void InGameMgr::UploadToRankingServer() {}

platform::Task InGameMgr::DoUploadAllRankData() { co_return; }
