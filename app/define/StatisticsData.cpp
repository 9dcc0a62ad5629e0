#include "app/define/StatisticsData.h"

#include <limits>
#include <type_traits>

namespace AppDefine {

StatisticsData::StatisticsData() {
    // Every holder is written, so none sits at offset 0 (which would show its value).
    records::VisitFields(*this, [](std::string_view, auto& member) {
        using M = std::remove_cvref_t<decltype(member)>;
        if constexpr (!std::is_arithmetic_v<M>) member.SetNumber(0);
    });
    Sec_ShortestWinningTime.SetNumber(std::numeric_limits<int32_t>::max());
    Cnt_Battle_BestRank.SetNumber(9999);
}

}  // namespace AppDefine
