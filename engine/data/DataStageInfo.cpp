/*
 * Answers a stage's display name and picks among its known seeds. A difficulty selects one of six
 * lists, with fallbacks when there is no such list or it is empty; the general list m_seeds is
 * searched only by Find.
 */
#include "engine/data/DataStageInfo.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace Lumo::Data {

std::string DataStageInfo::stage_name() const {
    if (m_stage_name.empty()) return platform::Format("Stage {0}", m_stage);
    return m_stage_name;
}

void DataStageInfo::set_stage_name(std::string_view name) {
    // The generated name is stored as text, so a later change of m_stage does not alter it,
    // whereas stage_name() builds the name anew while m_stage_name is empty.
    m_stage_name = name.empty() ? platform::Format("Stage {0}", m_stage) : std::string(name);
}

bool DataStageInfo::Find(int32_t seed) const {
    return std::any_of(m_seeds.begin(), m_seeds.end(), [seed](const SeedInfo& info) { return info.m_seed == seed; });
}

void DataStageInfo::SeedClear() {
    for (auto* list : {&m_seeds, &m_seeds_1, &m_seeds_2, &m_seeds_3, &m_seeds_4, &m_seeds_5, &m_seeds_6}) {
        list->clear();
    }
}

const std::vector<SeedInfo>* DataStageInfo::DifficultSeeds(int32_t difficult) const {
    switch (difficult) {
        case 1: return &m_seeds_1;
        case 2: return &m_seeds_2;
        case 3: return &m_seeds_3;
        case 4: return &m_seeds_4;
        case 5: return &m_seeds_5;
        case 6: return &m_seeds_6;
        default: return nullptr;
    }
}

int32_t DataStageInfo::GetRandomSeedByDifficult(int32_t difficult) const {
    const std::vector<SeedInfo>* list = DifficultSeeds(difficult);
    if (!list) list = &m_seeds_6;
    if (list->empty()) {
        LUMO_LOG_ERROR("목표 난이도의 시드 없음 ");
        list = &m_seeds_1;
    }
    if (list->empty()) {
        // A layout without any seed cannot give one; the deal draws its own.
        LUMO_LOG_ERROR(platform::Format("Stage {0} has no seed in m_seeds_1 either; answering 0", m_stage));
        return 0;
    }
    // Drawn from platform::Random and not from the deal generator, which is re-seeded per deal
    // anyway.
    const int32_t pick = platform::Random::Range(0, static_cast<int>(list->size()));
    return (*list)[static_cast<size_t>(pick)].m_seed;
}

}  // namespace Lumo::Data
