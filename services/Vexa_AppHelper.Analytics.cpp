// The analytics event layer: the parameter resolvers, the one dispatch every
// event ends in (with its drop rule), the generic events and the user id and
// properties.

#include <algorithm>

#include "app/data/AppDataMgr.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/NamedEventAttribution.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"

namespace {

using platform::analytics::EventParam;
using GameMode = AppDefine::GameMode;

// Shared by the three date-and-time parameters; cur_daily uses a date-only pattern of its own.
constexpr const char* kClockFormat = "yyyy-MM-dd HH:mm:ss";
// The largest int32_t marks a shortest winning time that was never set, so any real time is
// smaller. It is reported as 0.
constexpr int32_t kNoWinYet = 2147483647;

// Replaces spaces only, so "err code" becomes "err_code"; other characters pass unchanged.
std::string Underscored(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// Grades outside 1 to 4, such as 0 for a player without one, give "n/a".
std::string GradeName(int grade) {
    switch (grade) {
        case 1: return "bronze";
        case 2: return "silver";
        case 3: return "gold";
        case 4: return "platinum";
        default: return "n/a";
    }
}

// Whole-number division that answers 0 before the first win.
int PerWin(int64_t total, int32_t wins) { return wins == 0 ? 0 : static_cast<int>(total / wins); }

// Needed where a value serves as a parameter name: in a flat list, the whole number 7 becomes the
// name "7". The last line can use std::get because text and whole numbers have already returned.
std::string ValueText(const AppEventValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
    return platform::FormatValue(std::get<double>(value), "");
}

// Keeps the value's own type, so a number reaches analytics as Long or Double and not as text.
// ValueText is the counterpart that flattens to text.
EventParam TypedParam(const std::string& key, const AppEventValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return EventParam::String(key, *text);
    if (const auto* whole = std::get_if<int64_t>(&value)) return EventParam::Long(key, *whole);
    return EventParam::Double(key, std::get<double>(value));
}

}  // namespace

// ---- resolvers ----

int Vexa_AppHelper::GetEvtIntParamValue(EvtParams id) const {
    // Values are read live on each call, so one event describes the state at the moment it is
    // built, not when the game began.
    AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::StatisticsData& stats = data.Data_User.Statistics;
    // Null when there is no game snapshot. Each case that reads it must test it first.
    const AppDefine::GamePlayingData* game = data.Data_Playing.get();
    // Without a snapshot the mode is None, which sends both streak cases to their default of 0.
    const GameMode mode = game ? game->NowGameMode : GameMode::None;
    const int32_t won = stats.Cnt_TotalWon.Number();

    switch (id) {
        case EvtParams::day_since_install: return m_dayFromInstall;
        case EvtParams::cur_star: return data.Data_User.Tier_Exp.Number();
        case EvtParams::cur_level:
            // Three outcomes are kept apart: -1 means no game, 0 means the tutorial, and anything
            // else is the level in play.
            if (!game) return -1;
            return mode == GameMode::Tutorial ? 0 : game->NowLevel;
        case EvtParams::cur_move: return game ? game->moveCount : -1;
        case EvtParams::best_level: return data.Data_User.LastClearLevel.Number();
        case EvtParams::games_won: return won;
        case EvtParams::games_lost: return stats.Cnt_TotalLost.Number();
        case EvtParams::shortest_winning_time: {
            // The unset marker must not leave here, or a player without a win would report
            // 2147483647 seconds.
            const int32_t shortest = stats.Sec_ShortestWinningTime.Number();
            return shortest == kNoWinYet ? 0 : shortest;
        }
        // The average covers won games only and drops the fraction: 700 seconds over 3 wins gives
        // 233.
        case EvtParams::average_winning_time: return PerWin(stats.Sec_TotalWinningTime.Number(), won);
        case EvtParams::most_cards_left: return stats.Cnt_MostCardsLeft.Number();
        case EvtParams::wins_without_undo: return stats.Cnt_WinsWithoutUndo.Number();
        case EvtParams::high_score: return stats.HighScore.Number();
        case EvtParams::average_score: return PerWin(stats.TotalScore.Number(), won);
        // Each of the three modes keeps its own streak, so the answer depends on the game in play.
        // Battle modes fall to 0 here; their streaks have the separate _pvp ids.
        case EvtParams::current_winning_streak:
            switch (mode) {
                case GameMode::LevelChallenge: return stats.Cnt_CurrentLevelWinStreak.Number();
                case GameMode::DailyChallenge: return stats.Cnt_CurrentDailyWinStreak.Number();
                case GameMode::WinningDeal: return stats.Cnt_CurrentWinningWinStreak.Number();
                default: return 0;
            }
        case EvtParams::longest_winning_streak:
            switch (mode) {
                case GameMode::LevelChallenge: return stats.Cnt_LongestLevelWinStreak.Number();
                case GameMode::DailyChallenge: return stats.Cnt_LongestDailyWinStreak.Number();
                case GameMode::WinningDeal: return stats.Cnt_LongestWinningWinStreak.Number();
                default: return 0;
            }
        case EvtParams::highest_card_run: return stats.Cnt_HighestCardRun.Number();
        case EvtParams::highest_ordered_card_run: return stats.Cnt_HighestOrderedCardRun.Number();
        // The result and count cases answer 0 without a game, unlike cur_level and cur_move, which
        // answer -1.
        case EvtParams::result_score: return game ? game->score : 0;
        case EvtParams::result_time: return game ? game->playingTime : 0;
        case EvtParams::result_cards_left: return game ? static_cast<int>(game->stockCards.size()) : 0;
        case EvtParams::incompete_cards_left: return game ? static_cast<int>(game->playCards.size()) : 0;
        // Derived from the two totals and not stored: 30 won and 12 lost give 42. The battle
        // counters are not added in.
        case EvtParams::game_count: return won + stats.Cnt_TotalLost.Number();
        case EvtParams::theme_change_count: return stats.Cnt_ThemeChangeCount;
        case EvtParams::average_cards_left: return PerWin(stats.Cnt_TotalCardsLeft.Number(), won);
        case EvtParams::cnt_undo: return game ? game->countUseUndo : 0;
        case EvtParams::cnt_hint: return game ? game->countUseHint : 0;
        // -1 stands for a player with no stored group, so group 0 stays distinguishable.
        case EvtParams::ab_group: return platform::Preferences::GetInt("USERGROUPID", -1);
        case EvtParams::combo_count:
            if (!game) return 0;
            // Counts only combos whose list has reached its target size. With targets of 3 and
            // lists of 3, 2 and 3 entries, the answer is 2.
            return static_cast<int>(std::count_if(game->comboHistory.begin(), game->comboHistory.end(),
                                                  [](const AppDefine::ComboTargetData& combo) {
                                                      return combo.targetCount ==
                                                             static_cast<int32_t>(combo.listCombo.size());
                                                  }));
        case EvtParams::games_won_pvp: return stats.Cnt_Battle_TotalWon.Number();
        case EvtParams::games_lost_pvp: return stats.Cnt_Battle_TotalLose.Number();
        case EvtParams::best_score_pvp: return stats.Cnt_Battle_BestScore.Number();
        case EvtParams::best_ranking_pvp: return stats.Cnt_Battle_BestRank.Number();
        case EvtParams::cur_win_streak_pvp: return stats.Cnt_Battle_CurrentWinStreak.Number();
        case EvtParams::best_win_streak_pvp: return stats.Cnt_Battle_LongestWinStreak.Number();
        default:
            // Reached by an id that IsIntEvtParam calls whole but that has no case here. The event
            // still goes out, carrying -1, so a new whole-number id needs a case in this switch.
            LUMO_LOG_ERROR(platform::Format("GetEvtParamIntValue - {0} is not handled", EvtParamName(id)));
            return -1;
    }
}

// Works in two passes: the first switch answers ids that need no game, the second handles those
// that read the snapshot. This lets user and config values resolve between games.
std::string Vexa_AppHelper::GetEvtStringParamValue(EvtParams id) const {
    AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::StatisticsData& stats = data.Data_User.Statistics;
    const AppDefine::GamePlayingData* game = data.Data_Playing.get();
    const int32_t won = stats.Cnt_TotalWon.Number();
    const int32_t lost = stats.Cnt_TotalLost.Number();

    switch (id) {
        case EvtParams::user_id: return m_evUuid;
        case EvtParams::ab_uid: return data.NowConfigData.UID;
        // This is the current time on the Time_PST clock, taken when the event is built. The
        // stored registration date is the next case, regist_date.
        case EvtParams::reg_date: return Time_PST.now().ToString(kClockFormat);
        case EvtParams::regist_date: return data.Date_Regist.ToString(kClockFormat);
        case EvtParams::last_login_date: return data.Date_LastLogin.ToString(kClockFormat);
        case EvtParams::clear_ratio: {
            // The zero test avoids 0/0 for a new player, and the casts keep the fraction: 3 won
            // and 1 lost give 0.75, which is then formatted as a percentage.
            const float ratio = won + lost == 0 ? 0.0f : static_cast<float>(won) / static_cast<float>(won + lost);
            return platform::Format("{0:P2}", ratio);
        }
        // A preference that was never stored reads as 0 and so reports "n"; the same holds for the
        // next case.
        case EvtParams::review_flag: return platform::Preferences::GetInt("REVIEW_INDUCED", 0) == 1 ? "y" : "n";
        case EvtParams::notification_flag: return platform::Preferences::GetInt("OPTIONPUSH", 0) == 1 ? "y" : "n";
        case EvtParams::date_flag: return Time_PST.isServerTime() ? "Online" : "Offline";
        case EvtParams::play_theme: return data.GetLogString_SelectSkins();
        // Games played come first, then games won: 30 won and 12 lost give "42,30".
        case EvtParams::stat_record: return platform::Format("{0},{1}", won + lost, won);
        case EvtParams::platform_id: return isLoginGPGS_AGC() ? data.Data_User.UserID : "N/A";
        case EvtParams::cur_tier_pvp: return GradeName(data.NowUserBattleGrade());
        case EvtParams::best_tier_pvp: return GradeName(stats.Cnt_Battle_BestGrade.Number());
        default: break;
    }

    // The rest read the game snapshot.
    switch (id) {
        // These ids share one null test, so the code after this switch can use the snapshot
        // freely. An id added to the last switch must be listed here too, or it ends in the
        // default and never gets there.
        case EvtParams::play_seed:
        case EvtParams::play_map:
        case EvtParams::pvp_mode:
        case EvtParams::play_key:
        case EvtParams::cur_mode:
        case EvtParams::cur_daily:
        case EvtParams::daily_type:
        case EvtParams::cur_winning:
            if (!game) return "n/a";
            break;
        // An id without a case in either switch returns its own name with "- N/A", which makes the
        // gap visible in the reported data.
        default: return platform::Format("{0} - N/A", EvtParamName(id));
    }
    // The snapshot is known to exist from here on.
    const GameMode mode = game->NowGameMode;
    switch (id) {
        case EvtParams::play_seed: return std::to_string(game->SeedNum);
        case EvtParams::play_map: return std::to_string(game->MapID);
        case EvtParams::pvp_mode:
            // Tells the two battle modes apart, which cur_mode below merges into "pvp".
            return mode == GameMode::Battle_PVP ? "1v1" : mode == GameMode::Battle_Survival ? "survival" : "n/a";
        case EvtParams::play_key: return game->PlayKey;
        case EvtParams::cur_mode:
            // The tutorial and None have no name of their own and report "n/a".
            switch (mode) {
                case GameMode::LevelChallenge: return "level";
                case GameMode::DailyChallenge: return "daily";
                case GameMode::WinningDeal: return "winning";
                case GameMode::Battle_PVP:
                case GameMode::Battle_Survival: return "pvp";
                default: return "n/a";
            }
        case EvtParams::cur_daily:
            return mode == GameMode::DailyChallenge ? game->NowDailyChallengeDate.ToString("yyyy-MM-dd") : "n/a";
        case EvtParams::daily_type: {
            if (mode != GameMode::DailyChallenge) return "n/a";
            // Today comes from the platform's date, not from the Time_PST clock used for reg_date,
            // so the two can disagree near midnight.
            const platform::DateTime today = platform::DateTime::Today();
            const platform::DateTime& day = game->NowDailyChallengeDate;
            // Comparing year, month and day ignores any time of day the challenge date may carry.
            const bool same = day.Year() == today.Year() && day.Month() == today.Month() && day.Day() == today.Day();
            return same ? "today" : "past";
        }
        case EvtParams::cur_winning:
            if (mode != GameMode::WinningDeal) return "n/a";
            // The mode alone does not tell whether the deal is a winning one, so the game's own
            // flag decides.
            return game->isWinningDeal ? "winning" : "random";
        default: return "n/a";  // not reached: the ids above are the snapshot's
    }
}

EventParam Vexa_AppHelper::GetFireBaseEvt(EvtParams id) const {
    const std::string name = EvtParamName(id);
    // IsIntEvtParam alone chooses the resolver, so it has to agree with the two switches. An id
    // classed wrongly would report a fallback instead of its value.
    if (IsIntEvtParam(id)) return EventParam::Long(name, static_cast<int64_t>(GetEvtIntParamValue(id)));
    return EventParam::String(name, GetEvtStringParamValue(id));
}

// ---- dispatch ----

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::vector<EventParam>& params) {
    // Dropped, not queued: an event from before the service was ready is lost.
    if (!m_firebaseInitialized || name.empty()) return;
    // Only the event name is underscored here. Parameter keys must arrive ready, which is why the
    // overloads and LogEvent convert them beforehand.
    platform::analytics::Analytics::Instance().LogEvent(Underscored(name), params);
}

// Passes through the list overload, so the drop rule applies here as well.
void Vexa_AppHelper::FA_LogEvent(const std::string& name) { FA_LogEvent(name, std::vector<EventParam>{}); }

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::string& key, const std::string& value) {
    // An empty key drops only the parameter; the event itself is still sent. The numeric overloads
    // do the same.
    if (key.empty()) return FA_LogEvent(name);
    FA_LogEvent(name, {EventParam::String(Underscored(key), value)});
}

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::string& key, int value) {
    // The cast selects the int64_t overload. Without it the call would resolve to this same
    // function and recurse without end.
    FA_LogEvent(name, key, static_cast<int64_t>(value));
}

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::string& key, int64_t value) {
    if (key.empty()) return FA_LogEvent(name);
    FA_LogEvent(name, {EventParam::Long(Underscored(key), value)});
}

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::string& key, float value) {
    // Widening to double selects the next overload; passing the float on unchanged would call this
    // function again.
    FA_LogEvent(name, key, static_cast<double>(value));
}

void Vexa_AppHelper::FA_LogEvent(const std::string& name, const std::string& key, double value) {
    if (key.empty()) return FA_LogEvent(name);
    FA_LogEvent(name, {EventParam::Double(Underscored(key), value)});
}

// ---- generic events ----

std::vector<EventParam> Vexa_AppHelper::CommonHead(bool withAbGroup) const {
    // The order is fixed: user_id, reg_date, date_flag, day_since_install, then ab_group if asked
    // for.
    std::vector<EventParam> head;
    head.reserve(withAbGroup ? 5 : 4);
    AppendParams(head, {EvtParams::user_id, EvtParams::reg_date, EvtParams::date_flag, EvtParams::day_since_install});
    // Callers that want the group after their own parameter pass false and append it themselves.
    if (withAbGroup) AppendParams(head, {EvtParams::ab_group});
    return head;
}

void Vexa_AppHelper::AppendParams(std::vector<EventParam>& out, std::initializer_list<EvtParams> ids) const {
    // Each id is resolved at this point and added behind what the list already holds.
    for (EvtParams id : ids) out.push_back(GetFireBaseEvt(id));
}

void Vexa_AppHelper::LogEvent(const std::string& name, const AppEventParams& params) {
    std::vector<EventParam> out = CommonHead(true);
    // Keys are underscored but text values are left as they are. A key equal to one of the head's
    // is not merged, so both entries are passed on.
    for (const auto& [key, value] : params) out.push_back(TypedParam(Underscored(key), value));
    FA_LogEvent(name, out);
}

void Vexa_AppHelper::LogEvent(const std::string& name, const std::string& key, const std::string& value) {
    std::vector<EventParam> out = CommonHead(false);
    out.push_back(EventParam::String(Underscored(key), value));
    // The group goes last in this overload, after the caller's pair, whereas the other two put it
    // before the caller's parameters.
    AppendParams(out, {EvtParams::ab_group});
    FA_LogEvent(name, out);
}

void Vexa_AppHelper::LogEvent(const std::string& name, const std::vector<AppEventValue>& list) {
    // The list alternates names and values, so an odd count means a broken pair. The whole event
    // is then dropped, as it is for an empty list.
    if (list.empty() || list.size() % 2 != 0) return;
    std::vector<EventParam> out = CommonHead(true);
    // Steps by pairs: {"err_code", 204} becomes one Long parameter err_code with the value 204. A
    // name given as a number is turned into text first.
    for (size_t i = 0; i < list.size(); i += 2) out.push_back(TypedParam(Underscored(ValueText(list[i])), list[i + 1]));
    FA_LogEvent(name, out);
}

// ---- user id and properties ----

void Vexa_AppHelper::LogSetUserID(const std::string& uid) {
    // This half has no effect while analytics is not ready or when the id is empty.
    FA_SetUserId(uid);
    // The attribution service learns the id whatever the analytics state.
    platform::analytics::NamedEventAttribution::Instance().SetCustomerUserId(uid);
}

void Vexa_AppHelper::FA_SetUserId(const std::string& uid) {
    // The id is not kept for later, so one given too early has to be set again once analytics is
    // ready.
    if (!m_firebaseInitialized || uid.empty()) return;
    platform::analytics::Analytics::Instance().SetUserId(uid);
}

void Vexa_AppHelper::LogSetUserProperty(const std::string& property, const std::string& value) {
    FA_SetUserProperty(property, value);
}

void Vexa_AppHelper::LogSetUserProperty(const std::string& property, int64_t value) {
    // The text of a number is never empty, so a 0 passes the empty-value test as "0".
    FA_SetUserProperty(property, std::to_string(value));
}

void Vexa_AppHelper::FA_SetUserProperty(const std::string& name, const std::string& text) {
    // An empty value is skipped, not sent, so this call cannot be used to clear a property.
    if (!m_firebaseInitialized || name.empty() || text.empty()) return;
    platform::analytics::Analytics::Instance().SetUserProperty(name, text);
}
