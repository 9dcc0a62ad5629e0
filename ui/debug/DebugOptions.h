#pragma once
// The options object of the developer panel: test actions and values that
// clear deals at once, force combo targets, change the tier experience and
// the battle points, dump leaderboard rows to the chat webhook and open the
// achievement screens. The panel lists the members by their names under their
// categories and calls them; nothing else does. Each member acts directly on
// the game's shared objects (data manager, game controller, services facade).
//
// It exists only in developer mode (the setting "developer_mode"): then
// InstallPanel puts the panel on the window's engine with one DebugOptions
// for the run. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/define/AppDataMgrTypes.h"
#include "platform/debug/DebugOptionSet.h"

namespace platform {
class Engine;
namespace render {
class SdlRenderer;
}
namespace debug {
class DebugPanel;
}
}  // namespace platform

class DebugOptions {
public:
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;

    // The board the rank dumps read.
    Rank_CategoryID rank_Category = Rank_CategoryID::level_challenge;
    Rank_GroupID rank_Group = Rank_GroupID::score;

    // Where the dumps' texts go; the game controller's webhook post by default.
    std::function<void(const std::string&)> postText;

    DebugOptions();

    // The members, by category, in declaration order. `notify` is the set's
    // change notification, raised by the members that change a value.
    void Register(platform::debug::DebugOptionSet& set);

    // Developer mode only: the panel on `engine` (F12), listing a new
    // DebugOptions; null without developer mode.
    static platform::debug::DebugPanel* InstallPanel(platform::Engine& engine, platform::render::SdlRenderer* renderer,
                                                     bool developerMode);
    // The options object a panel of InstallPanel lists; null for another panel.
    static DebugOptions* Of(const platform::debug::DebugPanel& panel);

    // ---- 치트 ----
    void 빠른게임클리어();
    void 게임클리어();
    void 인게임치트버튼표시();
    void 인게임치트버튼숨기기();
    // ---- 콤보 ----
    void 콤보3();
    void 콤보4();
    void 콤보5();
    void 콤보6();
    void 콤보7();
    // ---- 광고 ----
    void 광고디버거();
    void 크로스프로모션();
    // ---- 경험치 ----
    int 티어() const;
    int 경험치() const;
    void Set경험치(int value);
    void 경험치추가10();
    void 경험치추가5();
    void 경험치추가1();
    void 경험치감소10();
    void 경험치감소5();
    void 경험치감소1();
    // ---- [랭크] 가져오기 ----
    void 내랭킹();
    void 랭크리스트();
    // ---- BattlePoint ----
    int 배틀등급() const;
    int 배틀포인트() const;
    void Set배틀포인트(int value);
    void 저장();
    // ---- [ios] 업적 ----
    void 업적초기화();
    void 업적화면();

    // The dumps' texts from a leaderboard answer (ok, the reply's "value"
    // object or null). `uid` marks the user's own row.
    static std::string MyRankText(Rank_CategoryID category, Rank_GroupID group, bool ok, const nlohmann::json& value,
                                  const std::string& nickname, const std::string& uid);
    static std::string RankListText(Rank_CategoryID category, Rank_GroupID group, bool ok,
                                    const nlohmann::json& value, const std::string& uid);
    static std::string GroupName(Rank_GroupID group);

private:
    void SetComboTarget(int cards);
    void AddExperience(int delta);
    void Changed(const std::string& name);

    platform::debug::DebugOptionSet* m_set = nullptr;
};
