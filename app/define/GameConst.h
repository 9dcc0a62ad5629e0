#pragma once
// Constants of the play rules and limits; each user names the one it relies on.

#include <string>
#include <string_view>

namespace AppDefine::GameConst {

inline constexpr int WHOLE_DESKS_CARD_COUNT = 52;          // cards of one deck
inline constexpr int STOCK_CASCAED_COUNT = 20;              // stock cards shown fanned
inline constexpr float STOCK_CASCADE_GAP = 0.18f;           // gap between fanned stock cards, scene units
inline constexpr int SLOT_UID_UNKNOWN = -1;                 // no slot
inline constexpr int SLOT_UID_STOCK = 1000;                 // slot id of the stock
inline constexpr int SLOT_UID_WASTE = 2000;                 // slot id of the waste
inline constexpr int MIN_DAILYCHALLENGE_YEAR = 2017;        // first year of the daily-challenge calendar
inline constexpr int MIN_DAILYCHALLENGE_MONTH = 1;          // first month of the daily-challenge calendar
inline constexpr int MAX_DAILYCHALLENGE_ACTIVATE_MONTH = 2; // months of the calendar that can be played back
inline constexpr int CARD_SCORE = 10;                       // points per card of a run
inline constexpr int MAX_CARD_SCORE = 50;                   // most points for one card
inline constexpr int UNDO_DEFAULT_COUNT = 3;                // undos of a classic game
inline constexpr int UNDO_PVP_COUNT = 999;                  // undos of a battle game
inline constexpr float DELAY_SHOW_ADD_EXTRA_CARD = 1.0f;    // seconds before the extra-card offer
inline constexpr int SCORE_STOCK_FROM = 50;                 // stock bonus base
inline constexpr int SCORE_STOCK_PER_CARD = 10;             // stock bonus per remaining stock card
inline constexpr int SCORE_STOCK_MAX = 100;                 // stock bonus limit
inline constexpr int SCORE_PLAY_TIME = 500000;              // time bonus base
// Date prefix of the advertising-consent notice ({0} year, {1} month, {2} day).
inline constexpr std::string_view MSG_PUSH_AGREE = "{0:0000}년 {1:00}월 {2:00}일 광고성 정보";
inline constexpr std::string_view MSG_PUSH_DISAGREE = "{0:0000}년 {1:00}월 {2:00}일 광고성 정보";
inline constexpr int LOCAL_PUSH_REG_DAYS = 3;               // days of local reminders
inline constexpr int REVIEW_INDUCE_AFTER_CLEAR_FIRST = 20;  // clears before the first review request
inline constexpr int REVIEW_INDUCE_AFTER_CLEAR = 20;        // clears between review requests
inline constexpr float VAR_GAME_CLEAR_DELAY = 0.5f;         // seconds before the clear sequence
inline constexpr float VAR_GAME_RESULT_POPUP_DELAY = 0.1f;  // seconds before the result screen
inline constexpr float DAILY_RESULT_GAUGE_CORRECTION = 0.033f;  // gauge correction of the daily result
inline constexpr float AUTO_HINT_TIMER = 20;                // seconds of idle play before the automatic hint
inline constexpr int MAX_MATCH_SOUND_COUNT = 7;             // distinct rising match sounds
inline constexpr int DIFFICULTY_MIN = 1;                    // lowest difficulty
inline constexpr int DIFFICULTY_MAX = 6;                    // highest difficulty
inline constexpr float EXTRA_CARD_DISABLED_SEC = 0.5f;      // seconds the extra-card button stays disabled
inline constexpr float PVP_DURATION = 60.0f;                // seconds of a PvP game
inline constexpr std::string_view PVP_MATCH_QUEUE = "pvpqueue";  // cloud-database node of the PvP queue
inline constexpr std::string_view PVP_MATCH = "pvpmatch";        // cloud-database node of PvP rooms
inline constexpr std::string_view SURVIVAL_ROOM = "survival";    // cloud-database node of Survival rooms
inline constexpr std::string_view ATLAS_POPUP_UI = "PopupUIAtlas";  // sprite atlas of the popups
inline constexpr int MAXIMUM_REMATCH_PER_USER = 5;          // rematches per opponent

// The store page of the app: the setting "app.review_url" (empty when unset).
std::string REVIEW_URL();

}  // namespace AppDefine::GameConst
