#pragma once
// One stage-list asset: the layouts in the order stage numbers map onto them.

#include <cstdint>
#include <vector>

#include "engine/data/DataStageInfo.h"

namespace Lumo::Data {

struct DataStageList {
    std::vector<DataStageInfo> m_listStage;

    // The first layout whose m_stage equals stage; nullptr when none does.
    const DataStageInfo* GetStage(int32_t stage) const;
};

}  // namespace Lumo::Data
