// The analytics vocabulary: one operation per event family, each building its
// whole parameter list (in the order the dashboards expect) at the moment of
// the call and handing it to the dispatch.

#include "app/data/AppDataMgr.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "services/Vexa_AppHelper.h"

namespace {

using platform::analytics::EventParam;
using GameMode = AppDefine::GameMode;
using P = EvtParams;

EventParam Text(const char* key, const std::string& value) { return EventParam::String(key, value); }
EventParam Whole(const char* key, int64_t value) { return EventParam::Long(key, value); }
// Two spellings of a flag are in use: y/n for single flags, True/False inside the joined
// new_record_flag text. They are not interchangeable for whoever reads the events.
const char* YesNo(bool flag) { return flag ? "y" : "n"; }
const char* TrueFalse(bool flag) { return flag ? "True" : "False"; }

// A borrowed pointer, null when there is no game data. Callers use it within the same call and
// must not keep it.
const AppDefine::GamePlayingData* Snapshot() { return AppDataMgr::Instance().Data_Playing.get(); }

}  // namespace

// Reports the kind of game being started. With no snapshot, or a mode not listed in the switch,
// the event still goes out with an empty mode.
void Vexa_AppHelper::Log_play_start(const std::string& replay) {
    const AppDefine::GamePlayingData* game = Snapshot();
    const int bestLevel = AppDataMgr::Instance().Data_User.LastClearLevel.Number();
    std::string mode;
    // Cases that don't set a level report the best cleared one: with best level 30, a level game
    // on 12 sends 12, while a battle sends 30.
    int level = bestLevel;
    std::string dailyDate = "n/a";
    // A null snapshot is treated as None and lands in the default branch, so the cases that read
    // game-> can't meet a null pointer.
    switch (game ? game->NowGameMode : GameMode::None) {
        // The tutorial is sent as level 0 of the "level" mode instead of having a mode of its own.
        case GameMode::Tutorial: mode = "level", level = 0; break;
        case GameMode::LevelChallenge: mode = "level", level = game->NowLevel; break;
        case GameMode::DailyChallenge:
            mode = "daily";
            dailyDate = game->NowDailyChallengeDate.ToString("yyyy-MM-dd HH:mm:ss");
            break;
        case GameMode::WinningDeal: mode = "winning"; break;
        case GameMode::Battle_PVP:
        case GameMode::Battle_Survival: mode = "pvp"; break;
        default: break;
    }
    // The head comes first and later values are appended, so the order of these statements is the
    // order in the event. The pvp events below pass false to CommonHead, the other events true.
    auto params = CommonHead(true);
    params.insert(params.end(),
                  {Text("mode", mode), Text("replay", replay), Whole("level", level), Text("daily_date", dailyDate)});
    FA_LogEvent("play_start", params);
}

// The level, daily and winning start events share their opening and their last two values. They
// differ in the middle: this one adds current and best level.
void Vexa_AppHelper::Log_play_start_level(const std::string& startType, const std::string& adKey) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_theme, P::play_seed, P::play_map, P::play_key, P::cur_star, P::cur_level,
                          P::best_level});
    params.insert(params.end(), {Text("start_type", startType), Text("ad_key", adKey)});
    FA_LogEvent("play_start_level", params);
}

// Replaces the level values of the level event with cur_daily and daily_type.
void Vexa_AppHelper::Log_play_start_daily(const std::string& startType, const std::string& adKey) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_theme, P::play_seed, P::play_map, P::play_key, P::cur_star, P::cur_daily,
                          P::daily_type});
    params.insert(params.end(), {Text("start_type", startType), Text("ad_key", adKey)});
    FA_LogEvent("play_start_daily", params);
}

// Has neither level nor daily values, just the shared ones.
void Vexa_AppHelper::Log_play_start_winning(const std::string& startType, const std::string& adKey) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_theme, P::play_seed, P::play_map, P::play_key, P::cur_star});
    params.insert(params.end(), {Text("start_type", startType), Text("ad_key", adKey)});
    FA_LogEvent("play_start_winning", params);
}

// Common body of the three end events for level, daily and winning games. The two flags choose the
// mode-specific values; a winning game sets both to false and gets neither group.
void Vexa_AppHelper::LogPlayEnd(const char* name, bool withLevel, bool withDaily, const std::string& endType,
                                bool newScore, bool newTime, bool newCardLeft, bool tierUp) {
    const AppDefine::GamePlayingData* game = Snapshot();
    // Hints, undos and extra cards, in that order: 2 hints, 1 undo and no extra card give "2,1,0".
    // Without a snapshot the text keeps its three fields, so a reader can still split it.
    const std::string useItem = game ? platform::Format("{0},{1},{2}", game->countUseHint, game->countUseUndo,
                                                        game->countEarnExtraCards)
                                     : "0,0,0";
    auto params = CommonHead(true);
    AppendParams(params, {P::play_theme, P::play_seed, P::play_map, P::play_key, P::result_time, P::cur_star});
    if (withLevel) AppendParams(params, {P::cur_level, P::best_level});
    if (withDaily) AppendParams(params, {P::cur_daily, P::daily_type});
    // new_record_flag joins score, time and cards left in that order; a new best time alone gives
    // "False,True,False".
    params.insert(params.end(),
                  {Text("end_type", endType), Text("use_item", useItem),
                   Text("new_record_flag",
                        platform::Format("{0},{1},{2}", TrueFalse(newScore), TrueFalse(newTime), TrueFalse(newCardLeft)))});
    // Appended separately because stat_record has to stand between the record flags and
    // tier_up_flag; merging it with combo_count would change the order.
    AppendParams(params, {P::stat_record});
    params.push_back(Text("tier_up_flag", YesNo(tierUp)));
    AppendParams(params, {P::combo_count});
    FA_LogEvent(name, params);
}

// The four bools sit side by side here and in LogPlayEnd, so a swapped pair would compile and
// silently report the wrong record.
void Vexa_AppHelper::Log_play_end_level(const std::string& endType, bool newScore, bool newTime, bool newCardLeft,
                                        bool tierUp) {
    LogPlayEnd("play_end_level", true, false, endType, newScore, newTime, newCardLeft, tierUp);
}

void Vexa_AppHelper::Log_play_end_daily(const std::string& endType, bool newScore, bool newTime, bool newCardLeft,
                                        bool tierUp) {
    LogPlayEnd("play_end_daily", false, true, endType, newScore, newTime, newCardLeft, tierUp);
}

void Vexa_AppHelper::Log_play_end_winning(const std::string& endType, bool newScore, bool newTime,
                                          bool newCardLeft, bool tierUp) {
    LogPlayEnd("play_end_winning", false, false, endType, newScore, newTime, newCardLeft, tierUp);
}

// The caller chooses the event name; the parameter list is the same for each name.
void Vexa_AppHelper::Log_play_stats(const std::string& evtName, int earnStar) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_seed, P::play_map, P::play_key, P::games_won, P::games_lost,
                          P::shortest_winning_time, P::average_winning_time, P::most_cards_left,
                          P::average_cards_left, P::wins_without_undo, P::high_score, P::average_score,
                          P::highest_card_run, P::highest_ordered_card_run, P::current_winning_streak,
                          P::longest_winning_streak, P::incompete_cards_left});
    // The star count is this event's own whole number, not the resolver's text.
    params.push_back(Whole("result_star", earnStar));
    // Resolved separately so that result_star keeps its place before these two.
    AppendParams(params, {P::result_score, P::result_cards_left});
    FA_LogEvent(evtName, params);
}

// Sends a profile of the player. Most numbers go out as text here, unlike events that use Whole,
// so changing a helper would change the type of the value received.
void Vexa_AppHelper::Log_UserProperty() {
    const AppDefine::GamePlayingData* game = Snapshot();
    if (!game) {
        // The record values come from the game snapshot; without one there is
        // nothing true to report.
        LUMO_LOG_ERROR("Log_UserProperty - no game snapshot");
        return;
    }
    // Resolves a whole-number parameter and turns it into text: a best_level of 12 is sent as
    // "12".
    const auto asText = [this](P id) { return std::to_string(GetEvtIntParamValue(id)); };
    auto params = CommonHead(true);
    AppendParams(params, {P::ab_uid, P::regist_date, P::last_login_date});
    // These are the snapshot's own score, time and moves; nothing here compares them with earlier
    // records.
    params.insert(params.end(), {Text("new_record_score", std::to_string(game->score)),
                                 Text("new_record_time", std::to_string(game->playingTime)),
                                 Text("new_record_move", std::to_string(game->moveCount))});
    AppendParams(params, {P::review_flag, P::notification_flag});
    params.push_back(Text("game_count", asText(P::game_count)));
    AppendParams(params, {P::clear_ratio});
    params.insert(params.end(), {Text("best_level", asText(P::best_level)), Text("cur_star", asText(P::cur_star)),
                                 Text("theme_change_count", asText(P::theme_change_count))});
    AppendParams(params, {P::platform_id});
    FA_LogEvent("UserProperty_Event", params);
}

// Ids 1, 2 and 3 have names of their own; any other id, 0 included, is sent as "restart".
void Vexa_AppHelper::Log_play_start_pvp(bool isVersusAI, int startTypeID) {
    const char* startType = startTypeID == 1   ? "basic"
                            : startTypeID == 2 ? "new"
                            : startTypeID == 3 ? "rematch"
                                               : "restart";
    // The false matches the other pvp events and must stay the same across them for their heads to
    // agree.
    auto params = CommonHead(false);
    AppendParams(params, {P::play_seed, P::play_map, P::play_key, P::pvp_mode});
    params.insert(params.end(), {Text("pvp_type", isVersusAI ? "ai" : "user"), Text("start_type", startType)});
    FA_LogEvent("play_start_pvp", params);
}

// Here use_item is a whole number, the count of undos, whereas LogPlayEnd sends three joined
// counts under the same key. Without a snapshot it is 0.
void Vexa_AppHelper::Log_play_end_pvp(const std::string& endType, bool isClear) {
    const AppDefine::GamePlayingData* game = Snapshot();
    auto params = CommonHead(false);
    AppendParams(params, {P::play_key, P::pvp_mode, P::result_time});
    params.insert(params.end(), {Text("end_type", endType), Text("game_clear_flag", YesNo(isClear)),
                                 Whole("use_item", game ? game->countUseUndo : 0)});
    FA_LogEvent("play_end_pvp", params);
}

// Mixes three sources: the game snapshot for the current score, the weekly board for the current
// rank, and resolved parameters for the rest. A missing snapshot gives score 0 and the event is
// still sent.
void Vexa_AppHelper::Log_play_stats_pvp() {
    AppDataMgr& data = AppDataMgr::Instance();
    const AppDefine::GamePlayingData* game = data.Data_Playing.get();
    // 9999: no weekly board yet, or the player has no row on it.
    const auto& own = data.Data_BattleRanking.Battle.Weekly.MyRank;
    // A row whose rank is 0 or negative also counts as unranked: rank 3 is sent as 3, rank 0 as
    // 9999.
    const int ranking = own && own->rank > 0 ? own->rank : 9999;
    auto params = CommonHead(false);
    AppendParams(params, {P::pvp_mode, P::play_key, P::games_won_pvp, P::games_lost_pvp});
    params.push_back(Whole("cur_score_pvp", game ? game->score : 0));
    AppendParams(params, {P::best_score_pvp});
    params.push_back(Whole("cur_ranking_pvp", ranking));
    AppendParams(params, {P::best_ranking_pvp, P::cur_tier_pvp, P::best_tier_pvp, P::cur_win_streak_pvp,
                          P::best_win_streak_pvp});
    FA_LogEvent("play_stats_pvp", params);
}

void Vexa_AppHelper::Log_pvp_page_imp() { FA_LogEvent("pvp_page_imp", CommonHead(false)); }

// The five arguments share one type, so a swapped pair compiles without a warning. trans_type is
// the first argument but the third of these values in the event.
void Vexa_AppHelper::Log_item_inout(const std::string& trans_type, const std::string& item_type,
                                    const std::string& item_sub_type, const std::string& log_type,
                                    const std::string& sub_log_type) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_theme, P::play_seed, P::cur_mode, P::play_key, P::cur_move});
    // Sent in this order whatever the argument order.
    params.insert(params.end(), {Text("item_type", item_type), Text("item_sub_type", item_sub_type),
                                 Text("trans_type", trans_type), Text("log_type", log_type),
                                 Text("sub_log_type", sub_log_type)});
    FA_LogEvent("item_inout", params);
}

// play_key and cur_move tie the menu action to a game and to a point in it; Log_app_status and
// Log_item_inout send them as well.
void Vexa_AppHelper::Log_menu_move(const std::string& menu_status) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_key, P::cur_move});
    params.push_back(Text("menu_status", menu_status));  // spaces kept: values are not names
    FA_LogEvent("menu_move", params);
}

void Vexa_AppHelper::Log_app_status(const std::string& log_type) {
    auto params = CommonHead(true);
    AppendParams(params, {P::play_key, P::cur_move});
    params.push_back(Text("log_type", log_type));
    FA_LogEvent("app_status", params);
}

// Sends the same seven progress values as the two cross_popup events, in the same order; log_type
// follows them.
void Vexa_AppHelper::Log_game_menu_show(const std::string& log_type) {
    auto params = CommonHead(true);
    AppendParams(params, {P::cur_mode, P::cur_star, P::cur_level, P::best_level, P::cur_daily, P::daily_type,
                          P::cur_winning});
    params.push_back(Text("log_type", log_type));
    FA_LogEvent("game_menu_show", params);
}

void Vexa_AppHelper::Log_cross_popup_show() {
    auto params = CommonHead(true);
    AppendParams(params, {P::cur_mode, P::cur_star, P::cur_level, P::best_level, P::cur_daily, P::daily_type,
                          P::cur_winning});
    FA_LogEvent("cross_popup_show", params);
}

// Repeats the list of Log_cross_popup_show and adds the answer as y or n, so both events can be
// compared value by value.
void Vexa_AppHelper::Log_cross_popup_click(bool isClick) {
    auto params = CommonHead(true);
    AppendParams(params, {P::cur_mode, P::cur_star, P::cur_level, P::best_level, P::cur_daily, P::daily_type,
                          P::cur_winning});
    params.push_back(Text("popup_click", YesNo(isClick)));
    FA_LogEvent("cross_popup_click", params);
}

// Takes no ad type: ad_type is the name for reward in each call. It also leaves out play_key and
// cur_move, which Log_ads and Log_ads_imps add.
void Vexa_AppHelper::Log_ads_show(const std::string& ad_key, const std::string& log_type,
                                  const std::string& sub_log_type) {
    auto params = CommonHead(true);
    params.insert(params.end(), {Text("ad_key", ad_key), Text("ad_type", ad_type_name(reward)),
                                 Text("log_type", log_type), Text("sub_log_type", sub_log_type)});
    FA_LogEvent("ads_show", params);
}

// General form for ad events, where the caller gives the event name, the ad type and extra values.
// The extras come last, in the order in which extra yields them.
void Vexa_AppHelper::Log_ads(const std::string& evtName, const std::string& ad_key, int adType,
                             const std::string& log_type, const std::string& sub_log_type,
                             const AppEventParams& extra) {
    auto params = CommonHead(true);
    params.insert(params.end(), {Text("ad_key", ad_key), Text("ad_type", ad_type_name(adType)),
                                 Text("log_type", log_type), Text("sub_log_type", sub_log_type)});
    AppendParams(params, {P::play_key, P::cur_move});
    // Extra names go out as given (no underscores), values keep their kind.
    for (const auto& [key, value] : extra) {
        // Text and whole numbers are tested first, and what remains is read as a double. std::get
        // throws if the variant holds something else, so a new kind of value needs its own branch
        // before the last one.
        if (const auto* text = std::get_if<std::string>(&value))
            params.push_back(EventParam::String(key, *text));
        else if (const auto* whole = std::get_if<int64_t>(&value))
            params.push_back(EventParam::Long(key, *whole));
        else
            params.push_back(EventParam::Double(key, std::get<double>(value)));
    }
    FA_LogEvent(evtName, params);
}

// Reports an ad impression with the cool time and the probability, each followed by its outcome
// text.
void Vexa_AppHelper::Log_ads_imps(const std::string& ad_key, int adType, const std::string& log_type,
                                  const std::string& sub_log_type, float cool_time, const std::string& time_outcome,
                                  int probability, const std::string& prob_outcome) {
    auto params = CommonHead(true);
    // cool_time is widened from float to double, so 2.5 stays exact while 0.1 arrives as about
    // 0.1000000015. probability is sent as a whole number.
    params.insert(params.end(),
                  {Text("ad_key", ad_key), Text("ad_type", ad_type_name(adType)), Text("log_type", log_type),
                   Text("sub_log_type", sub_log_type), EventParam::Double("cool_time", cool_time),
                   Text("time_outcome", time_outcome), Whole("probability", probability),
                   Text("prob_outcome", prob_outcome)});
    // Follows the outcome values here, as in Log_ads, where these two also come after the ad's own
    // values.
    AppendParams(params, {P::play_key, P::cur_move});
    FA_LogEvent("ads_imps", params);
}
