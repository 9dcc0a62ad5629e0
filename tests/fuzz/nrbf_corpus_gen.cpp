// Writes the fuzzer's seed corpus: one file of each saved record, full and
// new, as this build writes them. Usage: nrbf_corpus_gen <folder>
// The files are committed under tests/fixtures/nrbf_corpus, where a test also
// checks that they still read, so saves of earlier builds stay readable.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/records/Nrbf.h"
#include "platform/core/Random.h"
#include "tests/app/SampleRecords.h"

namespace {
template <class T>
void Write(const std::filesystem::path& folder, const std::string& name, const T& record) {
    std::ofstream(folder / (name + ".bytes"), std::ios::binary) << records::nrbf::Serialize(record);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    platform::Random::Seed(2024);
    namespace s = testing_support;
    Write(folder, "user_full", s::FullUser());
    Write(folder, "user_new", AppDefine::UserGameData{});
    Write(folder, "playing_full", s::FullPlaying());
    Write(folder, "playing_new", AppDefine::GamePlayingData{});
    Write(folder, "gamerecord_full", s::FullGameRecords());
    Write(folder, "ranking_full", s::FullRanking());
    Write(folder, "ranking_new", AppDefine::RankingData{});
    Write(folder, "battleranking_full", s::FullBattleRanking());
    Write(folder, "rankupload_full", s::FullRankUploads());
    Write(folder, "battlerankupload_full", s::FullBattleUploads());
    Write(folder, "battlerankupload_new", AppDefine::UploadBattleRankingData{});
    Write(folder, "adscount_full", s::FullAdsCount());
    Write(folder, "configdata_full", s::FullConfigData());
    Write(folder, "configdata_new", AppDataMgrConfigTypes::ConfigData{});
    return 0;
}
