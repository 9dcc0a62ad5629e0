// The committed save files of earlier builds (the fuzzer's seed corpus) still
// read as the records they hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/records/Nrbf.h"
#include "tests/app/SampleRecords.h"

namespace {
// Reads each file in the corpus folder with the record type its name calls for, and fails if any
// of them no longer loads in full. The part of the file name before the underscore picks an
// instantiation of the template below from a table, and the file's raw bytes go through it.
template <class T>
bool Reads(const std::string& bytes, std::string& error) {
    records::nrbf::ReadReport report;
    const bool ok = records::nrbf::Deserialize<T>(bytes, &report).has_value();
    error = report.error;
    // A file can deserialise and still lack members, so both conditions are needed for a full
    // read.
    return ok && report.missingMembers.empty();
}
}  // namespace

TEST(NrbfCorpus, EveryCommittedFileReadsAsItsRecord) {
    using Reader = std::function<bool(const std::string&, std::string&)>;
    const std::map<std::string, Reader> readers = {
        {"user", Reads<AppDefine::UserGameData>},
        {"playing", Reads<AppDefine::GamePlayingData>},
        {"gamerecord", Reads<std::vector<AppDefine::GameRecordData>>},
        {"ranking", Reads<AppDefine::RankingData>},
        {"battleranking", Reads<AppDefine::BattleRankingData>},
        {"rankupload", Reads<std::vector<AppDefine::RankUploadData>>},
        {"battlerankupload", Reads<AppDefine::UploadBattleRankingData>},
        {"adscount", Reads<AppDataMgrTypes::AdsCountData>},
        {"configdata", Reads<AppDataMgrConfigTypes::ConfigData>},
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(LUMO_FIXTURES_DIR) + "/nrbf_corpus")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // A name without an underscore is looked up whole, since substr accepts npos as a length.
        const auto reader = readers.find(name.substr(0, name.find('_')));
        ASSERT_NE(reader, readers.end()) << "name the record a corpus file holds before the '_'";
        // Binary mode keeps the bytes from being translated on platforms that convert line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        EXPECT_TRUE(reader->second(bytes, error)) << error;
        ++files;
    }
    // Without this floor an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(files, static_cast<int>(readers.size()));
}
