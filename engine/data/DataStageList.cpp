/*
 * Finds a layout by scanning in list order. The returned pointer refers into m_listStage and goes
 * stale when that vector changes.
 */
#include "engine/data/DataStageList.h"

namespace Lumo::Data {

const DataStageInfo* DataStageList::GetStage(int32_t stage) const {
    for (const auto& info : m_listStage) {
        if (info.m_stage == stage) return &info;
    }
    return nullptr;
}

}  // namespace Lumo::Data
