#pragma once
// Ids of the named analytics parameters. A parameter is sent under its
// enumerator's name exactly as written (misspellings included: they are the
// names the dashboards know). Ids 1 to 34 are whole numbers sent as 64-bit
// integers; every other id is text. The four *_BEGINS / *_ENDS markers bound
// the two ranges and are never sent.

#include <string>

enum class EvtParams : int {
    INT_PARAM_BEGINS = 0,
    day_since_install = 1,
    cur_star = 2,
    cur_level = 3,
    cur_move = 4,
    best_level = 5,
    games_won = 6,
    games_lost = 7,
    shortest_winning_time = 8,
    average_winning_time = 9,
    most_cards_left = 10,
    wins_without_undo = 11,
    high_score = 12,
    average_score = 13,
    current_winning_streak = 14,
    longest_winning_streak = 15,
    highest_card_run = 16,
    highest_ordered_card_run = 17,
    result_score = 18,
    result_time = 19,
    result_cards_left = 20,
    incompete_cards_left = 21,
    game_count = 22,
    theme_change_count = 23,
    average_cards_left = 24,
    cnt_undo = 25,
    cnt_hint = 26,
    ab_group = 27,
    combo_count = 28,
    games_won_pvp = 29,
    games_lost_pvp = 30,
    best_score_pvp = 31,
    best_ranking_pvp = 32,
    cur_win_streak_pvp = 33,
    best_win_streak_pvp = 34,
    INT_PARAM_ENDS = 35,

    STRING_PARAM_BEGINS = 1000,
    user_id = 1001,
    ab_uid = 1002,
    reg_date = 1003,
    regist_date = 1004,
    last_login_date = 1005,
    clear_ratio = 1006,
    review_flag = 1007,
    notification_flag = 1008,
    play_seed = 1009,
    play_map = 1010,
    pvp_mode = 1011,
    date_flag = 1012,
    play_theme = 1013,
    play_key = 1014,
    cur_mode = 1015,
    result_star = 1016,
    cur_daily = 1017,
    daily_type = 1018,
    cur_winning = 1019,
    stat_record = 1020,
    platform_id = 1021,
    cur_tier_pvp = 1022,
    best_tier_pvp = 1023,
    STRING_PARAM_ENDS = 1024,
};

// The enumerator's name; the number as decimal text for a value that names none.
std::string EvtParamName(EvtParams id);
// Ids 1 to 34.
constexpr bool IsIntEvtParam(EvtParams id) {
    return static_cast<int>(id) > static_cast<int>(EvtParams::INT_PARAM_BEGINS) &&
           static_cast<int>(id) < static_cast<int>(EvtParams::INT_PARAM_ENDS);
}
