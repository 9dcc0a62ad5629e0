#pragma once
// A classic leaderboard panel as the screens that host one see it (the
// result screen's three, the daily calendar's daily ranking).

#include <string>

#include "app/define/AppDataMgrTypes.h"

namespace AppDefine {
struct RankCategoryData;
}
namespace platform {
class GameObject;
}

class IRankingUi {
public:
    virtual ~IRankingUi() = default;
    virtual platform::GameObject& ScreenObject() = 0;
    // Binds the panel to a category, its local ranking record and the prefix of its analytics events.
    virtual void Initialize(AppDataMgrTypes::Rank_CategoryID category, AppDefine::RankCategoryData& ranking,
                            const std::string& logPrefix) = 0;
};
