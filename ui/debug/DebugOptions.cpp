/*
 * Connects the developer panel's entries to the running game. Register turns the members into
 * named actions, values and choices, and the rank dumps turn leaderboard replies into text for
 * postText. InstallPanel creates the options inside the set it gives the panel and notes that set
 * in a static list, by which Of later recognises it. Setters report through Changed under the name
 * used at registration. Actions that need the game controller do nothing while there is none.
 */
#include "ui/debug/DebugOptions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "platform/core/Format.h"
#include "platform/debug/DebugPanel.h"
#include "play/InGameMgr.h"
#include "services/LeaderboardClient.h"
#include "services/Vexa_AppHelper.h"
#include "ui/Ctr_GameMainUi.h"

namespace {

using Category = DebugOptions::Rank_CategoryID;
using Group = DebugOptions::Rank_GroupID;
using Json = nlohmann::json;

std::string CategoryName(Category category) { return std::string(AppDataMgrTypes::CategoryName(category)); }

// The contains test must come before the lookup, because operator[] on a const json object with a
// missing key is undefined behaviour. A value that ReadNumber cannot turn into a number gives the
// fallback as well.
int NumberOr(const Json& object, const char* key, int fallback) {
    if (!object.is_object() || !object.contains(key)) return fallback;
    return LeaderboardClient::ReadNumber(object[key]).value_or(fallback);
}

// Looked up at the moment of use instead of being stored; the callers test for null.
InGameMgr* Game() { return InGameMgr::Instance(); }

// The panel's set, which keeps the options object alive for the run.
struct OwnedSet : platform::debug::DebugOptionSet {
    // Held by value, so options and set share one lifetime. The set's callbacks capture a pointer
    // to this member, and its m_set points back at the set.
    DebugOptions options;
};
// The sets InstallPanel made, to tell them from any other.
std::vector<const platform::debug::DebugOptionSet*>& OwnedSets() {
    // These pointers own nothing. The deleter in InstallPanel takes an entry out before its set is
    // freed, so no stale address stays behind for a later object to match.
    static std::vector<const platform::debug::DebugOptionSet*> sets;
    return sets;
}

}  // namespace

DebugOptions::DebugOptions() {
    // The controller is looked up when a text arrives, so the options can be created before a game
    // exists. Without one the text is dropped.
    postText = [](const std::string& text) {
        if (InGameMgr* game = Game()) game->SendRankWebHook(text);
    };
}

std::string DebugOptions::GroupName(Group group) {
    switch (group) {
        case Group::score: return "score";
        case Group::time: return "time";
        case Group::streak_win: return "streak_win";
        case Group::battle_weekly: return "battle_weekly";
        case Group::battle_honor: return "battle_honor";
    }
    // A value outside the named groups is shown as its number, so the dumps still have something
    // to print.
    return std::to_string(static_cast<int>(group));
}

void DebugOptions::Register(platform::debug::DebugOptionSet& set) {
    // The set stores callbacks that capture `this`, so this object must stay at its address while
    // the set is in use. One set is remembered: after a second Register, Changed notifies the
    // newer one.
    m_set = &set;
    const std::string cheat = "치트", combo = "콤보", ads = "광고", exp = "경험치", rank = "[랭크]",
                      rankGet = "[랭크] 가져오기", battle = "BattlePoint", achievements = "[ios] 업적";
    set.AddAction(cheat, "빠른게임클리어", [this] { 빠른게임클리어(); });
    set.AddAction(cheat, "게임클리어", [this] { 게임클리어(); });
    set.AddAction(cheat, "인게임치트버튼표시", [this] { 인게임치트버튼표시(); });
    set.AddAction(cheat, "인게임치트버튼숨기기", [this] { 인게임치트버튼숨기기(); });

    set.AddAction(combo, "콤보3", [this] { 콤보3(); });
    set.AddAction(combo, "콤보4", [this] { 콤보4(); });
    set.AddAction(combo, "콤보5", [this] { 콤보5(); });
    set.AddAction(combo, "콤보6", [this] { 콤보6(); });
    set.AddAction(combo, "콤보7", [this] { 콤보7(); });

    set.AddAction(ads, "광고디버거", [this] { 광고디버거(); });
    set.AddAction(ads, "크로스프로모션", [this] { 크로스프로모션(); });

    set.AddReadOnly(exp, "티어", [this] { return 티어(); });
    // This name must stay equal to the one Set경험치 passes to Changed, or the notification would
    // name no entry. The same holds for the battle points and the two rank choices.
    set.AddValue(exp, "경험치", [this] { return 경험치(); }, [this](int value) { Set경험치(value); });
    set.AddAction(exp, "경험치추가10", [this] { 경험치추가10(); });
    set.AddAction(exp, "경험치추가5", [this] { 경험치추가5(); });
    set.AddAction(exp, "경험치추가1", [this] { 경험치추가1(); });
    set.AddAction(exp, "경험치감소10", [this] { 경험치감소10(); });
    set.AddAction(exp, "경험치감소5", [this] { 경험치감소5(); });
    set.AddAction(exp, "경험치감소1", [this] { 경험치감소1(); });

    // Each choice pairs an enumerator's integer with its display name, so the getters and setters
    // below convert with plain casts.
    std::vector<std::pair<int, std::string>> categories, groups;
    for (Category c : {Category::level_challenge, Category::daily_challenge, Category::winning_deal, Category::battle})
        categories.emplace_back(static_cast<int>(c), CategoryName(c));
    for (Group g : {Group::score, Group::time, Group::streak_win, Group::battle_weekly, Group::battle_honor})
        groups.emplace_back(static_cast<int>(g), GroupName(g));
    // The list is moved into the set and must not be used afterwards.
    set.AddChoice(rank, "랭크_카테고리", std::move(categories), [this] { return static_cast<int>(rank_Category); },
                  [this](int value) {
                      rank_Category = static_cast<Category>(value);
                      Changed("랭크_카테고리");
                  });
    set.AddChoice(rank, "랭크_그룹", std::move(groups), [this] { return static_cast<int>(rank_Group); },
                  [this](int value) {
                      rank_Group = static_cast<Group>(value);
                      Changed("랭크_그룹");
                  });
    set.AddAction(rankGet, "내랭킹", [this] { 내랭킹(); });
    set.AddAction(rankGet, "랭크리스트", [this] { 랭크리스트(); });

    set.AddReadOnly(battle, "배틀등급", [this] { return 배틀등급(); });
    set.AddValue(battle, "배틀포인트", [this] { return 배틀포인트(); }, [this](int value) { Set배틀포인트(value); });
    set.AddAction(battle, "저장", [this] { 저장(); });

    set.AddAction(achievements, "업적초기화", [this] { 업적초기화(); });
    set.AddAction(achievements, "업적화면", [this] { 업적화면(); });
}

void DebugOptions::Changed(const std::string& name) {
    // m_set is null until Register runs, so the setters also work on an options object that
    // belongs to no panel.
    if (m_set) m_set->NotifyChanged(name);
}

platform::debug::DebugPanel* DebugOptions::InstallPanel(platform::Engine& engine,
                                                        platform::render::SdlRenderer* renderer, bool developerMode) {
    // Leaves before Install is called, so nothing is set up outside developer mode.
    if (!developerMode) return nullptr;
    auto& panel = platform::debug::DebugPanel::Install(engine, renderer);
    // A panel that already has options keeps them, and the call just returns it.
    if (!panel.options()) {
        // The deleter receives the OwnedSet pointer given here, even when the last owner holds the
        // set through its base type, so the whole object is deleted along with the options in it.
        auto set = std::shared_ptr<OwnedSet>(new OwnedSet(), [](OwnedSet* owned) {
            auto& sets = OwnedSets();
            sets.erase(std::remove(sets.begin(), sets.end(), owned), sets.end());
            delete owned;
        });
        // Registering and noting the address come before SetOptions, because the move leaves `set`
        // empty.
        set->options.Register(*set);
        OwnedSets().push_back(set.get());
        panel.SetOptions(std::move(set));
    }
    return &panel;
}

DebugOptions* DebugOptions::Of(const platform::debug::DebugPanel& panel) {
    platform::debug::DebugOptionSet* set = panel.options();
    const auto& sets = OwnedSets();
    // The list must be checked before the downcast: static_cast does no check of its own, and the
    // list holds just sets that were created as OwnedSet.
    if (!set || std::find(sets.begin(), sets.end(), set) == sets.end()) return nullptr;
    return &static_cast<OwnedSet*>(set)->options;
}

// ---- 치트 ----

void DebugOptions::빠른게임클리어() {
    if (InGameMgr* game = Game()) game->CHEAT_CLEAR_NO_TWEEN();
}
void DebugOptions::게임클리어() {
    if (InGameMgr* game = Game()) game->CHEAT_CLAER();
}
void DebugOptions::인게임치트버튼표시() {
    // dynamic_cast gives null both for a missing menu and for one that is not a Ctr_GameMainUi,
    // and the button then does nothing.
    if (InGameMgr* game = Game())
        if (auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu)) hud->ShowTestButton(true);
}
void DebugOptions::인게임치트버튼숨기기() {
    if (InGameMgr* game = Game())
        if (auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu)) hud->ShowTestButton(false);
}

// ---- 콤보 ----

void DebugOptions::SetComboTarget(int cards) {
    // Stores the number on the controller and starts nothing itself. Without a game the choice is
    // lost, not kept for the next one.
    if (InGameMgr* game = Game()) game->Cheat_NextComboTarget = cards;
}
void DebugOptions::콤보3() { SetComboTarget(3); }
void DebugOptions::콤보4() { SetComboTarget(4); }
void DebugOptions::콤보5() { SetComboTarget(5); }
void DebugOptions::콤보6() { SetComboTarget(6); }
void DebugOptions::콤보7() { SetComboTarget(7); }

// ---- 광고 ----

// The mediation's own debugger has no counterpart here.
void DebugOptions::광고디버거() {}
void DebugOptions::크로스프로모션() {
    if (InGameMgr* game = Game()) game->CheckShowCrossPromotion();
}

// ---- 경험치 ----

int DebugOptions::티어() const { return AppDataMgr::Instance().NowUserTier(); }
int DebugOptions::경험치() const { return AppDataMgr::Instance().Data_User.Tier_Exp.Number(); }
void DebugOptions::Set경험치(int value) {
    // Written straight into the user data, with no save call here. The step buttons come through
    // this setter too, so they also notify the panel.
    AppDataMgr::Instance().Data_User.Tier_Exp.SetNumber(value);
    Changed("경험치");
}
// No lower bound: a tester may go below zero on purpose.
void DebugOptions::AddExperience(int delta) { Set경험치(경험치() + delta); }
void DebugOptions::경험치추가10() { AddExperience(10); }
void DebugOptions::경험치추가5() { AddExperience(5); }
void DebugOptions::경험치추가1() { AddExperience(1); }
// With an experience of 3 this passes 3 - 10 = -7 to SetNumber.
void DebugOptions::경험치감소10() { AddExperience(-10); }
void DebugOptions::경험치감소5() { AddExperience(-5); }
void DebugOptions::경험치감소1() { AddExperience(-1); }

// ---- [랭크] 가져오기 ----

std::string DebugOptions::MyRankText(Category category, Group group, bool ok, const Json& value,
                                     const std::string& nickname, const std::string& uid) {
    const std::string c = CategoryName(category), g = GroupName(group);
    // The object test comes first, so a null value gives the no-information text even when `ok` is
    // false. The failure text needs an object together with a false `ok`.
    if (!value.is_object()) return platform::Format("[내랭킹]\n{0} - {1} : 유저 {2}의 정보가 없습니다.", c, g, uid);
    if (!ok) return platform::Format("[내랭킹]\n{0} - {1} : 가져오는데 실패 했습니다.", c, g);
    // A rank or score that is missing or unreadable is printed as 0.
    return platform::Format("[내랭킹]\n{0} - {1}\n>> [{2}] 이름:{3} 점수:{4} <<", c, g, NumberOr(value, "rank", 0),
                            nickname, NumberOr(value, "score", 0));
}

std::string DebugOptions::RankListText(Category category, Group group, bool ok, const Json& value,
                                       const std::string& uid) {
    const std::string c = CategoryName(category), g = GroupName(group);
    // Here a failed request and a missing object share one text. A good reply without rows leaves
    // the heading alone.
    if (!ok || !value.is_object()) return platform::Format("[랭크 리스트]\n {0} - {1} : 가져오는데 실패 했습니다.", c, g);
    std::string text = platform::Format("[랭크 리스트]\n {0} - {1} \n", c, g);
    for (const LeaderboardClient::Row& row : LeaderboardClient::ReadRows(value)) {
        // The user's own row is found by uid, since names need not be unique. Rank 2, name A and
        // score 50 give ">> [2] 이름:A 점수:50 <<" for it, and the same without the arrows for others.
        const char* pattern = row.uid == uid ? ">> [{0}] 이름:{1} 점수:{2} <<\n" : "[{0}] 이름:{1} 점수:{2}\n";
        text += platform::Format(pattern, row.rank, row.name, row.value);
    }
    return text;
}

void DebugOptions::내랭킹() {
    const AppDefine::UserGameData& user = AppDataMgr::Instance().Data_User;
    // The selection is copied because the answer may come after the tester has picked another
    // board, and the text must name the board that was asked for. The callback copies postText as
    // well and so does not need this object to be alive.
    const Category category = rank_Category;
    const Group group = rank_Group;
    const std::string uid = user.UserID;
    LeaderboardClient::Instance().GetRankInfo_UserRank(
        uid, group, category, AppDataMgrTypes::SortingDirection::DESC,
        [post = postText, category, group, uid](bool ok, const Json& value) {
            // The nickname is read when the answer arrives, whereas the uid is the one the request
            // was made with.
            const std::string nickname = AppDataMgr::Instance().Data_User.NickName;
            if (post) post(MyRankText(category, group, ok, value, nickname, uid));
        });
}

void DebugOptions::랭크리스트() {
    const Category category = rank_Category;
    const Group group = rank_Group;
    // On the time board a smaller value ranks higher, so it is sorted ascending and the other
    // groups descending.
    const auto direction =
        group == Group::time ? AppDataMgrTypes::SortingDirection::ASC : AppDataMgrTypes::SortingDirection::DESC;
    const std::string uid = AppDataMgr::Instance().Data_User.UserID;
    // Asks for ranks 1 to 20. The callback holds copies for the same reason as in 내랭킹.
    LeaderboardClient::Instance().GetRankInfo_MinMaxRank(
        1, 20, group, category, direction,
        [post = postText, category, group, uid](bool ok, const Json& value) {
            if (post) post(RankListText(category, group, ok, value, uid));
        },
        true);
}

// ---- BattlePoint ----

int DebugOptions::배틀등급() const { return AppDataMgr::Instance().NowUserBattleGrade(); }
int DebugOptions::배틀포인트() const { return AppDataMgr::Instance().Data_User.BattlePoint.Number(); }
void DebugOptions::Set배틀포인트(int value) {
    // Unlike the experience, the points go through the data manager's own setter instead of being
    // written into the field.
    AppDataMgr::Instance().SetBattlePoint(value);
    Changed("배틀포인트");
}
// Saving is a separate step: neither setter in this class calls SaveUserData itself.
void DebugOptions::저장() { AppDataMgr::Instance().SaveUserData(); }

// ---- [ios] 업적 ----

void DebugOptions::업적초기화() {
    // The helper may not exist; InstanceOrNull then gives null and the button has no effect.
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->ResetAllAchievements();
}
void DebugOptions::업적화면() {
    if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->GPGS_AGC_ShowAchievementUI();
}
