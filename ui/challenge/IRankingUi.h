#pragma once
// A ranking panel as the screens that host one see it (the daily
// calendar's daily ranking). The panel itself comes with the leaderboards;
// until a scene builder provides one, hosts keep their ranking button greyed.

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
