// libFuzzer target of the binary save-file reader. Every input is read as the
// saved root type its root class names (as every type when the stream does not
// parse); the reader must refuse or accept without crashing, leaking or
// tripping a sanitizer, and whatever it accepts must write again and read back
// to the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/ConfigData.h"
#include "app/define/AppDataMgrTypes.h"
#include "app/define/BattleRankingData.h"
#include "app/define/GamePlayingData.h"
#include "app/define/GameRecordData.h"
#include "app/define/RankUploadData.h"
#include "app/define/RankingData.h"
#include "app/define/UserGameData.h"
#include "app/records/Nrbf.h"

namespace {

template <class T>
void ReadAs(std::string_view bytes, const std::string* rootClass) {
    if (rootClass && *rootClass != records::nrbf::NetName<T>()) return;
    const auto record = records::nrbf::Deserialize<T>(bytes);
    if (!record) return;
    const std::string again = records::nrbf::Serialize(*record);
    const auto back = records::nrbf::Deserialize<T>(again);
    if (!back || records::nrbf::Serialize(*back) != again) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Parsing the stream once picks the one type worth reading it as.
    std::string rootClass;
    const std::string* root = nullptr;
    try {
        const auto graph = records::nrbf::ParseGraph(bytes);
        const auto& object = graph.Get(graph.rootId);
        if (object.kind == records::nrbf::Object::Kind::Class) {
            rootClass = graph.classes[static_cast<size_t>(object.classIndex)].layout.name;
            root = &rootClass;
        }
    } catch (const std::exception&) {
    }
    ReadAs<AppDefine::UserGameData>(bytes, root);
    ReadAs<AppDefine::GamePlayingData>(bytes, root);
    ReadAs<std::vector<AppDefine::GameRecordData>>(bytes, root);
    ReadAs<AppDefine::RankingData>(bytes, root);
    ReadAs<AppDefine::BattleRankingData>(bytes, root);
    ReadAs<std::vector<AppDefine::RankUploadData>>(bytes, root);
    ReadAs<AppDefine::UploadBattleRankingData>(bytes, root);
    ReadAs<AppDataMgrTypes::AdsCountData>(bytes, root);
    ReadAs<AppDataMgrConfigTypes::ConfigData>(bytes, root);
    return 0;
}
