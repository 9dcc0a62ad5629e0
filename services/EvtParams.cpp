/*
 * Maps analytics parameter ids to the names they are sent under, using a constant table built from
 * the enumerators themselves. The lookup scans that table and falls back to the number.
 */
#include "services/EvtParams.h"

namespace {

struct NamedId {
    EvtParams id;
    const char* name;
};

// The # operator turns the argument into text, so id and name come from one token and cannot
// differ. Renaming an enumerator therefore also renames the parameter that is sent.
#define LUMO_EVT(name) {EvtParams::name, #name}
// An enumerator added to the header needs a row here too, or its number would be used as its name.
// The four range markers have rows as well, so they also resolve to names.
constexpr NamedId kNames[] = {
    LUMO_EVT(INT_PARAM_BEGINS),      LUMO_EVT(day_since_install),     LUMO_EVT(cur_star),
    LUMO_EVT(cur_level),             LUMO_EVT(cur_move),              LUMO_EVT(best_level),
    LUMO_EVT(games_won),             LUMO_EVT(games_lost),            LUMO_EVT(shortest_winning_time),
    LUMO_EVT(average_winning_time),  LUMO_EVT(most_cards_left),       LUMO_EVT(wins_without_undo),
    LUMO_EVT(high_score),            LUMO_EVT(average_score),         LUMO_EVT(current_winning_streak),
    LUMO_EVT(longest_winning_streak), LUMO_EVT(highest_card_run),     LUMO_EVT(highest_ordered_card_run),
    LUMO_EVT(result_score),          LUMO_EVT(result_time),           LUMO_EVT(result_cards_left),
    LUMO_EVT(incompete_cards_left),  LUMO_EVT(game_count),            LUMO_EVT(theme_change_count),
    LUMO_EVT(average_cards_left),    LUMO_EVT(cnt_undo),              LUMO_EVT(cnt_hint),
    LUMO_EVT(ab_group),              LUMO_EVT(combo_count),           LUMO_EVT(games_won_pvp),
    LUMO_EVT(games_lost_pvp),        LUMO_EVT(best_score_pvp),        LUMO_EVT(best_ranking_pvp),
    LUMO_EVT(cur_win_streak_pvp),    LUMO_EVT(best_win_streak_pvp),   LUMO_EVT(INT_PARAM_ENDS),
    LUMO_EVT(STRING_PARAM_BEGINS),   LUMO_EVT(user_id),               LUMO_EVT(ab_uid),
    LUMO_EVT(reg_date),              LUMO_EVT(regist_date),           LUMO_EVT(last_login_date),
    LUMO_EVT(clear_ratio),           LUMO_EVT(review_flag),           LUMO_EVT(notification_flag),
    LUMO_EVT(play_seed),             LUMO_EVT(play_map),              LUMO_EVT(pvp_mode),
    LUMO_EVT(date_flag),             LUMO_EVT(play_theme),            LUMO_EVT(play_key),
    LUMO_EVT(cur_mode),              LUMO_EVT(result_star),           LUMO_EVT(cur_daily),
    LUMO_EVT(daily_type),            LUMO_EVT(cur_winning),           LUMO_EVT(stat_record),
    LUMO_EVT(platform_id),           LUMO_EVT(cur_tier_pvp),          LUMO_EVT(best_tier_pvp),
    LUMO_EVT(STRING_PARAM_ENDS),
};
#undef LUMO_EVT

}  // namespace

// A linear search, so the order of the rows does not matter. An id without a row, such as 1025,
// gives "1025".
std::string EvtParamName(EvtParams id) {
    for (const auto& entry : kNames)
        if (entry.id == id) return entry.name;
    return std::to_string(static_cast<int>(id));
}
