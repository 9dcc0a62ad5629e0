// Every analytics event the game sends, from a known game state: the name as
// sent and its parameters in order, each with its type.

#include <functional>

#include "EventsFixture.h"
#include "app/AppServices.h"

namespace {

using events_test::EventsFixture;
using platform::analytics::EventParam;
using Params = std::vector<EventParam>;
using GameMode = AppDefine::GameMode;

// The one-letter helpers fix the type of an expected parameter, so L("level", 12) and S("level",
// "12") are different expectations.
EventParam S(const char* key, const std::string& value) { return EventParam::String(key, value); }
EventParam L(const char* key, int64_t value) { return EventParam::Long(key, value); }
// In the table only the cool_time of Log_ads_imps is expected as a double; the other numbers are
// whole or sent as text.
EventParam D(const char* key, double value) { return EventParam::Double(key, value); }

// Takes the head by value, so the shared constants C4, C5 and theme stay unchanged while the tail
// is appended to a copy. Order matters, because the comparison at the end goes position by
// position.
Params operator+(Params head, const Params& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The clock stands at 2024-03-05 12:00:00 UTC; the game clock is UTC-8.
const Params C4 = {S("user_id", "device-1"), S("reg_date", "2024-03-05 04:00:00"), S("date_flag", "Offline"),
                   L("day_since_install", 0)};
// C5 is C4 with ab_group appended as the fifth parameter. It must stay below C4, since constants
// in one source file are initialised in the order they are defined. Events that carry their own
// pair before ab_group, and the pvp events that have no ab_group, start from C4 instead.
const Params C5 = C4 + Params{L("ab_group", 3)};

// The overload is picked by the field's type, not by the literal, so a call such as
// Set(st.HighScore, 3000) works for either width. These fields take their value through SetNumber,
// unlike the plain counters that are assigned directly.
void Set(AppDefine::Crypt_Int& field, int32_t value) { field.SetNumber(value); }
void Set(AppDefine::Crypt_Long& field, int64_t value) { field.SetNumber(value); }

// Keeps one helper that is ready to send, and can rebuild the whole game state for a chosen mode.
// The expected values in the table depend on the numbers set in FillGameState, so the two must be
// changed together.
struct Vocabulary : EventsFixture {
    // The base fixture comes first, then the settings, then the facade, and the facade is made
    // ready last so that the events of the cases are recorded.
    void SetUp() override {
        EventsFixture::SetUp();
        LoadSettings();
        helper = &Facade();
        MakeAnalyticsReady(*helper);
    }

    // A level-challenge game in progress and a player with a few wins.
    AppDefine::GamePlayingData& FillGameState(GameMode mode = GameMode::LevelChallenge) {
        // The data manager is a single shared object, so what is written here stays until the next
        // call overwrites it. The numbers are mostly distinct, which makes a swapped pair of
        // fields show up as a failed comparison.
        AppDataMgr& data = AppDataMgr::Instance();
        // Expected as ab_group 3, the last entry of C5.
        platform::Preferences::SetInt("USERGROUPID", 3);
        // This switch and the next one are expected as "y" in review_flag and notification_flag of
        // UserProperty_Event.
        platform::Preferences::SetInt("REVIEW_INDUCED", 1);
        platform::Preferences::SetInt("OPTIONPUSH", 1);
        // Sent as ab_uid, a text separate from the numeric ab_group.
        data.NowConfigData.UID = "grp-A";
        // This date is expected as regist_date. It differs on purpose from the reg_date of C4,
        // which is 2024-03-05 04:00:00, so that a mix-up of the two dates cannot pass.
        data.Date_Regist = platform::DateTime(2024, 1, 2, 3, 4, 5);
        data.Date_LastLogin = platform::DateTime(2024, 3, 5, 4, 0, 0);

        auto& user = data.Data_User;
        // Starts from an empty user, so no value from an earlier case can leak into this one.
        user = AppDefine::UserGameData{};
        user.UserID = "gp-1";
        // Expected as play_theme "3,2,5", in the order front, back, background.
        user.Selected_CardFrontSkin = 3, user.Selected_CardBackSkin = 2, user.Selected_GameBgSkin = 5;
        // Expected as cur_star 17, a whole number in most events but the text "17" in
        // UserProperty_Event.
        Set(user.Tier_Exp, 17);
        // The last cleared level, 11, is best_level, while the level in play, 12, is cur_level.
        // Keeping them one apart shows which of the two an event uses: play_start sends 12 for a
        // level challenge but 11 for daily and pvp games.
        Set(user.LastClearLevel, 11);
        auto& st = user.Statistics;
        // Four wins and one loss give game_count 5 and clear_ratio 4 / 5 = "80.00 %".
        Set(st.Cnt_TotalWon, 4), Set(st.Cnt_TotalLost, 1), Set(st.Sec_ShortestWinningTime, 80);
        // The averages are taken over the wins, not over all games: 400 / 4 gives 100 seconds, and
        // 10 / 4 = 2.5 is sent as the whole number 2.
        Set(st.Sec_TotalWinningTime, 400), Set(st.Cnt_MostCardsLeft, 7), Set(st.Cnt_TotalCardsLeft, 10);
        // The average score is also per win: 8000 / 4 = 2000. Dividing by all five games would
        // give 1600.
        Set(st.Cnt_WinsWithoutUndo, 2), Set(st.HighScore, 3000), Set(st.TotalScore, 8000);
        Set(st.Cnt_HighestCardRun, 6), Set(st.Cnt_HighestOrderedCardRun, 4);
        // Expected as current_winning_streak 3 and longest_winning_streak 5.
        Set(st.Cnt_CurrentLevelWinStreak, 3), Set(st.Cnt_LongestLevelWinStreak, 5);
        st.Cnt_ThemeChangeCount = 2;
        // The battle totals are separate from the ones above, so the pvp statistics must show 8
        // and 6, not 4 and 1. The best score of 900 stays below the current score of 1234, and
        // play_stats_pvp sends both as they are.
        Set(st.Cnt_Battle_TotalWon, 8), Set(st.Cnt_Battle_TotalLose, 6), Set(st.Cnt_Battle_BestScore, 900);
        // The best rank is sent as the number 42, while best grade 3 is sent as the text "gold".
        // The current rank has no weekly board to come from in this state and is expected as 9999,
        // with "n/a" as the current tier.
        Set(st.Cnt_Battle_BestRank, 42), Set(st.Cnt_Battle_BestGrade, 3);
        Set(st.Cnt_Battle_CurrentWinStreak, 1), Set(st.Cnt_Battle_LongestWinStreak, 4);

        // The game is built apart and handed to the data manager at the end, so a game left by an
        // earlier case is replaced as a whole.
        auto game = std::make_unique<AppDefine::GamePlayingData>();
        // The mode decides more than the mode text. Tutorial is reported as "level" with level 0,
        // and both battle modes become "pvp" in play_start, but "1v1" and "survival" in the pvp
        // events.
        game->NowGameMode = mode;
        // The seed and the map are numbers here but are expected as text, "777" and "5".
        game->NowLevel = 12, game->MapID = 5, game->PlayKey = "pk-1", game->SeedNum = 777;
        game->moveCount = 9, game->score = 1234, game->playingTime = 95;
        // Expected as use_item "1,2,3", in the order hint, undo, extra cards, which is not the
        // order of these assignments. In play_end_pvp use_item is a single whole number, 2.
        game->countUseUndo = 2, game->countUseHint = 1, game->countEarnExtraCards = 3;
        // Lies before the fixed clock, so daily_type is "past". The date itself is sent only for
        // daily games; other modes send "n/a", although the date is set here for all of them.
        game->NowDailyChallengeDate = platform::DateTime(2020, 1, 1);
        // Set in every mode, yet cur_winning is "winning" only when the mode is WinningDeal; the
        // level challenge menu expects "n/a".
        game->isWinningDeal = true;
        // The four stock cards are expected as result_cards_left 4, and the six cards in play
        // below as incompete_cards_left 6. Only the number of cards matters, so they are left at
        // their defaults.
        for (int i = 0; i < 4; ++i) game->stockCards.push_back(std::make_shared<AppDefine::CardData>());
        for (int i = 0; i < 6; ++i) game->playCards.push_back(std::make_shared<AppDefine::CardData>());
        // One combo reaches its target, 2 of 2, and the other stops at 1 of 3. The history has two
        // entries, but combo_count is expected as 1, because an unfinished combo does not count.
        AppDefine::ComboTargetData done(2), open(3);
        done.listCombo.resize(2);
        open.listCombo.resize(1);
        game->comboHistory = {done, open};
        // Ownership passes to the data manager. The returned reference is to the stored game and
        // is valid only until the next call replaces it.
        data.Data_Playing = std::move(game);
        return *data.Data_Playing;
    }

    // Not owned here. SetUp fills it before a test body runs, and the cases receive it by
    // reference.
    Vexa_AppHelper* helper = nullptr;
};

// Each row sets up a state, performs one call and must leave exactly one event with exactly these
// parameters. A new event needs a row of its own here, since events that no row sends are not
// noticed.
TEST_F(Vocabulary, EveryOperationSendsItsNameAndOrderedTypedParameters) {
    // The name labels a failure in the trace, while event is the name expected to be sent. Rows
    // that go through the app layer ignore the helper passed to send.
    struct Case {
        const char* name;
        GameMode mode;
        std::function<void(Vexa_AppHelper&)> send;
        const char* event;
        Params params;
    };
    // The four parameters that follow C5 in the start and end events of level, daily and winning
    // games. The pvp events list seed, map and key themselves because they send no play_theme.
    const Params theme = {S("play_theme", "3,2,5"), S("play_seed", "777"), S("play_map", "5"), S("play_key", "pk-1")};
    const Params menu = {S("cur_mode", "level"), L("cur_star", 17), L("cur_level", 12), L("best_level", 11),
                         S("cur_daily", "n/a"), S("daily_type", "n/a"), S("cur_winning", "n/a")};
    // The same as menu except for cur_mode and cur_winning. The level fields are sent in winning
    // mode too.
    const Params winningMenu = {S("cur_mode", "winning"), L("cur_star", 17), L("cur_level", 12), L("best_level", 11),
                                S("cur_daily", "n/a"), S("daily_type", "n/a"), S("cur_winning", "winning")};
    // These 14 follow five common parameters and three of the game, and three result values come
    // after them: 5 + 3 + 14 + 3 = 25. That puts result_star in position 23.
    const Params stats = {L("games_won", 4), L("games_lost", 1), L("shortest_winning_time", 80),
                          L("average_winning_time", 100), L("most_cards_left", 7), L("average_cards_left", 2),
                          L("wins_without_undo", 2), L("high_score", 3000), L("average_score", 2000),
                          L("highest_card_run", 6), L("highest_ordered_card_run", 4),
                          L("current_winning_streak", 3), L("longest_winning_streak", 5),
                          L("incompete_cards_left", 6)};
    // Its place depends on the call: Log_ads puts the pair before the extra values, Log_ads_imps
    // puts it after them.
    const Params keyMove = {S("play_key", "pk-1"), L("cur_move", 9)};
    // In the play_end rows the first three flags form new_record_flag, written as "True" or
    // "False", and the fourth becomes tier_up_flag, written as "y" or "n". So (true, false, true,
    // true) gives "True,False,True" and "y".
    const Case cases[] = {
        {"play_start level", GameMode::LevelChallenge, [](auto& h) { h.Log_play_start("n"); }, "play_start",
         C5 + Params{S("mode", "level"), S("replay", "n"), L("level", 12), S("daily_date", "n/a")}},
        {"play_start daily", GameMode::DailyChallenge, [](auto& h) { h.Log_play_start("y"); }, "play_start",
         C5 + Params{S("mode", "daily"), S("replay", "y"), L("level", 11), S("daily_date", "2020-01-01 00:00:00")}},
        {"play_start tutorial", GameMode::Tutorial, [](auto& h) { h.Log_play_start("n"); }, "play_start",
         C5 + Params{S("mode", "level"), S("replay", "n"), L("level", 0), S("daily_date", "n/a")}},
        {"play_start pvp", GameMode::Battle_Survival, [](auto& h) { h.Log_play_start("n"); }, "play_start",
         C5 + Params{S("mode", "pvp"), S("replay", "n"), L("level", 11), S("daily_date", "n/a")}},
        {"play_start_level", GameMode::LevelChallenge, [](auto& h) { h.Log_play_start_level("basic", "ak-1"); },
         "play_start_level",
         C5 + theme + Params{L("cur_star", 17), L("cur_level", 12), L("best_level", 11), S("start_type", "basic"),
                             S("ad_key", "ak-1")}},
        {"play_start_daily", GameMode::DailyChallenge, [](auto& h) { h.Log_play_start_daily("new", ""); },
         "play_start_daily",
         C5 + theme + Params{L("cur_star", 17), S("cur_daily", "2020-01-01"), S("daily_type", "past"),
                             S("start_type", "new"), S("ad_key", "")}},
        {"play_start_winning", GameMode::WinningDeal, [](auto& h) { h.Log_play_start_winning("replay", "ak-2"); },
         "play_start_winning", C5 + theme + Params{L("cur_star", 17), S("start_type", "replay"), S("ad_key", "ak-2")}},
        {"play_end_level", GameMode::LevelChallenge,
         [](auto& h) { h.Log_play_end_level("success", true, false, true, true); }, "play_end_level",
         C5 + theme +
             Params{L("result_time", 95), L("cur_star", 17), L("cur_level", 12), L("best_level", 11),
                    S("end_type", "success"), S("use_item", "1,2,3"), S("new_record_flag", "True,False,True"),
                    S("stat_record", "5,4"), S("tier_up_flag", "y"), L("combo_count", 1)}},
        {"play_end_daily quit", GameMode::DailyChallenge,
         [](auto& h) { h.Log_play_end_daily("quit", false, false, false, false); }, "play_end_daily",
         C5 + theme +
             Params{L("result_time", 95), L("cur_star", 17), S("cur_daily", "2020-01-01"), S("daily_type", "past"),
                    S("end_type", "quit"), S("use_item", "1,2,3"), S("new_record_flag", "False,False,False"),
                    S("stat_record", "5,4"), S("tier_up_flag", "n"), L("combo_count", 1)}},
        {"play_end_winning", GameMode::WinningDeal,
         [](auto& h) { h.Log_play_end_winning("success", false, true, false, false); }, "play_end_winning",
         C5 + theme +
             Params{L("result_time", 95), L("cur_star", 17), S("end_type", "success"), S("use_item", "1,2,3"),
                    S("new_record_flag", "False,True,False"), S("stat_record", "5,4"), S("tier_up_flag", "n"),
                    L("combo_count", 1)}},
        {"play_stats: 25 with the star count an integer at 23", GameMode::LevelChallenge,
         [](auto& h) { h.Log_play_stats("play_stats_level", 2); }, "play_stats_level",
         C5 + Params{S("play_seed", "777"), S("play_map", "5"), S("play_key", "pk-1")} + stats +
             Params{L("result_star", 2), L("result_score", 1234), L("result_cards_left", 4)}},
        {"UserProperty_Event", GameMode::LevelChallenge, [](auto& h) { h.Log_UserProperty(); }, "UserProperty_Event",
         C5 + Params{S("ab_uid", "grp-A"), S("regist_date", "2024-01-02 03:04:05"),
                     S("last_login_date", "2024-03-05 04:00:00"), S("new_record_score", "1234"),
                     S("new_record_time", "95"), S("new_record_move", "9"), S("review_flag", "y"),
                     S("notification_flag", "y"), S("game_count", "5"), S("clear_ratio", "80.00 %"),
                     S("best_level", "11"), S("cur_star", "17"), S("theme_change_count", "2"),
                     S("platform_id", "N/A")}},
        {"play_start_pvp versus AI, start type 5", GameMode::Battle_PVP,
         [](auto& h) { h.Log_play_start_pvp(true, 5); }, "play_start_pvp",
         C4 + Params{S("play_seed", "777"), S("play_map", "5"), S("play_key", "pk-1"), S("pvp_mode", "1v1"),
                     S("pvp_type", "ai"), S("start_type", "restart")}},
        {"play_start_pvp rematch", GameMode::Battle_Survival, [](auto& h) { h.Log_play_start_pvp(false, 3); },
         "play_start_pvp",
         C4 + Params{S("play_seed", "777"), S("play_map", "5"), S("play_key", "pk-1"), S("pvp_mode", "survival"),
                     S("pvp_type", "user"), S("start_type", "rematch")}},
        {"play_end_pvp", GameMode::Battle_PVP, [](auto& h) { h.Log_play_end_pvp("win", true); }, "play_end_pvp",
         C4 + Params{S("play_key", "pk-1"), S("pvp_mode", "1v1"), L("result_time", 95), S("end_type", "win"),
                     S("game_clear_flag", "y"), L("use_item", 2)}},
        {"play_stats_pvp without a weekly board", GameMode::Battle_PVP, [](auto& h) { h.Log_play_stats_pvp(); },
         "play_stats_pvp",
         C4 + Params{S("pvp_mode", "1v1"), S("play_key", "pk-1"), L("games_won_pvp", 8), L("games_lost_pvp", 6),
                     L("cur_score_pvp", 1234), L("best_score_pvp", 900), L("cur_ranking_pvp", 9999),
                     L("best_ranking_pvp", 42), S("cur_tier_pvp", "n/a"), S("best_tier_pvp", "gold"),
                     L("cur_win_streak_pvp", 1), L("best_win_streak_pvp", 4)}},
        {"pvp_page_imp", GameMode::Battle_PVP, [](auto& h) { h.Log_pvp_page_imp(); }, "pvp_page_imp", C4},
        {"item_inout: fixed order whatever the arguments", GameMode::LevelChallenge,
         [](auto& h) { h.Log_item_inout("get", "game_item", "undo", "ad", "move9"); }, "item_inout",
         C5 + Params{S("play_theme", "3,2,5"), S("play_seed", "777"), S("cur_mode", "level"), S("play_key", "pk-1"),
                     L("cur_move", 9), S("item_type", "game_item"), S("item_sub_type", "undo"),
                     S("trans_type", "get"), S("log_type", "ad"), S("sub_log_type", "move9")}},
        {"menu_move keeps the value's spaces", GameMode::LevelChallenge,
         [](auto& h) { h.Log_menu_move("pvp_battle rank_ok"); }, "menu_move",
         C5 + keyMove + Params{S("menu_status", "pvp_battle rank_ok")}},
        {"app_status", GameMode::LevelChallenge, [](auto& h) { h.Log_app_status("background"); }, "app_status",
         C5 + keyMove + Params{S("log_type", "background")}},
        {"game_menu_show", GameMode::LevelChallenge, [](auto& h) { h.Log_game_menu_show("auto"); }, "game_menu_show",
         C5 + menu + Params{S("log_type", "auto")}},
        {"cross_popup_show", GameMode::WinningDeal, [](auto& h) { h.Log_cross_popup_show(); }, "cross_popup_show",
         C5 + winningMenu},
        {"cross_popup_click", GameMode::WinningDeal, [](auto& h) { h.Log_cross_popup_click(true); },
         "cross_popup_click", C5 + winningMenu + Params{S("popup_click", "y")}},
        {"ads_show", GameMode::LevelChallenge, [](auto& h) { h.Log_ads_show("ak-3", "result_pvp", ""); }, "ads_show",
         C5 + Params{S("ad_key", "ak-3"), S("ad_type", "reward"), S("log_type", "result_pvp"), S("sub_log_type", "")}},
        {"ads_imps through Log_ads: whole cool time and probability", GameMode::LevelChallenge,
         [](auto& h) {
             // The extra values carry their types with them: int64_t{0} arrives as a whole number,
             // and std::string makes the text explicit. The same event sent through Log_ads_imps
             // has its cool time as a double, so the type depends on which call is used.
             h.Log_ads("ads_imps", "ak-4", Vexa_AppHelper::reward, "theme_card_front", "7",
                       {{"cool_time", int64_t{0}}, {"time_outcome", std::string("show")},
                        {"probability", int64_t{100}}, {"prob_outcome", std::string("show")}});
         },
         "ads_imps",
         C5 + Params{S("ad_key", "ak-4"), S("ad_type", "reward"), S("log_type", "theme_card_front"),
                     S("sub_log_type", "7")} +
             keyMove + Params{L("cool_time", 0), S("time_outcome", "show"), L("probability", 100),
                              S("prob_outcome", "show")}},
        {"ads_start of a banner", GameMode::LevelChallenge,
         [](auto& h) { h.Log_ads("ads_start", "ak-5", Vexa_AppHelper::banner, "menu_game", "none"); }, "ads_start",
         C5 + Params{S("ad_key", "ak-5"), S("ad_type", "banner"), S("log_type", "menu_game"),
                     S("sub_log_type", "none")} +
             keyMove},
        {"ads_imps of the pacing rule", GameMode::LevelChallenge,
         [](auto& h) { h.Log_ads_imps("ak-6", Vexa_AppHelper::interstitial, "new_level", "none", 30.0f, "skip", 80, "show"); },
         "ads_imps",
         C5 + Params{S("ad_key", "ak-6"), S("ad_type", "interstitial"), S("log_type", "new_level"),
                     S("sub_log_type", "none"), D("cool_time", 30.0), S("time_outcome", "skip"), L("probability", 80),
                     S("prob_outcome", "show")} +
             keyMove},
        {"init_appHelper_complete", GameMode::LevelChallenge, [](auto& h) { h.LogEvent("init_appHelper_complete"); },
         "init_appHelper_complete", C5},
        {"sign_up: the pair before ab_group", GameMode::LevelChallenge,
         [](auto& h) { h.LogEvent("sign_up", "method", "Google"); }, "sign_up",
         C4 + Params{S("method", "Google"), L("ab_group", 3)}},
        {"account_check from the app layer", GameMode::LevelChallenge,
         [](auto&) { AppServices::Get().LogEvent("account_check", "User_type", "Existing"); }, "account_check",
         C4 + Params{S("User_type", "Existing"), L("ab_group", 3)}},
        {"terms_check from the app layer", GameMode::LevelChallenge,
         [](auto&) { AppServices::Get().LogEvent("terms_check"); }, "terms_check", C5},
        {"AdErr_Interstitial", GameMode::LevelChallenge,
         [](auto& h) {
             // The list is flat, a name followed by its value, and the value keeps its type: 204
             // must arrive as a whole number, not as text.
             h.LogEvent("AdErr_Interstitial", std::vector<AppEventValue>{std::string("err_code"), int64_t{204}});
         },
         "AdErr_Interstitial", C5 + Params{L("err_code", 204)}},
    };
    // All rows share one helper and one recorder, so each turn has to restore both the state and
    // the empty record list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillGameState(c.mode);
        // Cleared after the state is filled and right before the call, so only what this row sends
        // is counted.
        platform::analytics::Analytics::Instance().ClearRecords();
        c.send(*helper);
        const auto events = Events();
        // Must stop the test rather than go on, because the next lines read the first event. A
        // failure here also skips the rows that follow.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.event);
        // Compares the number of parameters, their order, keys, types and values in one step, so
        // an additional parameter fails as well as a missing one.
        EXPECT_EQ(events[0].params, c.params);
    }
}

}  // namespace
