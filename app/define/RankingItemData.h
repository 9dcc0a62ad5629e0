#pragma once
// One row of a leaderboard.

#include <cstdint>
#include <string>

#include "app/records/Record.h"

namespace AppDefine {

struct RankingItemData {
    RankingItemData() = default;
    RankingItemData(int32_t _rank, std::string _uid, std::string _name, int32_t _tier, int32_t _value)
        : rank(_rank), name(std::move(_name)), uid(std::move(_uid)), tier(_tier), value(_value) {}

    int32_t rank = 0;    // 1-based; 0 no rank; -1 not yet ranked on the weekly battle boards
    std::string name;    // display name as uploaded
    std::string uid;     // user id the row belongs to
    int32_t tier = 0;    // tier level at the time of the upload
    int32_t value = 0;   // the ranked value: points, seconds or games in a row

    LUMO_RECORD(RankingItemData, "AppDefine.RankingItemData", rank, name, uid, tier, value)
};

}  // namespace AppDefine
