/*
 * Collects the key strings under which preferences are stored, so readers and writers share one
 * spelling. The strings, not the constant names, identify stored values: renaming a constant is
 * harmless, while editing its string leaves values saved under the old key unread.
 */
#pragma once
// Keys of the key-value preferences. The three "{0}" keys are formats: the
// level, the deal number or the date goes in the placeholder.

#include <string_view>

namespace AppDefine::PlayerPrefsKey {

inline constexpr std::string_view AgreeTerm = "AGREETERM";
inline constexpr std::string_view AgreePrivacy = "AGREEPRIVACY";
inline constexpr std::string_view LoginPlatformID = "LOGINPLATFORMID";
inline constexpr std::string_view UserGroupID = "USERGROUPID";
inline constexpr std::string_view Tutorial_Played = "TUTORIAL_PLAYED";
// The _Off in the constant is missing from the stored key, so the key text alone doesn't show
// which way the flag reads.
inline constexpr std::string_view OptBGM_Off = "OPTIONBGM";
inline constexpr std::string_view OptSFX_Off = "OPTIONSFX";
inline constexpr std::string_view OptLeftHand_Use = "OPTIONHANDTYPE";
inline constexpr std::string_view OptAutoHint_On = "OPTIONAUTOHINT";
inline constexpr std::string_view Opt3Draw_Use = "OPTION3DRAW";
inline constexpr std::string_view OptPush_Use = "OPTIONPUSH";
inline constexpr std::string_view OptScoreType = "OPTIONSCORETYPE";
inline constexpr std::string_view OptLanguage = "OPTIONLANGUAGE";
// The stored text begins with TODAYCHALLENGE while its neighbour's begins with DAILY, so a search
// by one prefix finds only one of them.
inline constexpr std::string_view Daily_OpenAsked = "TODAYCHALLENGE_OPEN";
inline constexpr std::string_view Daily_WillClosed = "DAILY_CLOSED";
inline constexpr std::string_view REVIEW_INDUCED = "REVIEW_INDUCED";
inline constexpr std::string_view PREREGISTRATION = "PREREGISTRATION";
inline constexpr std::string_view GiftFrontTouch = "GIFT_FRONT";
inline constexpr std::string_view GiftBackTouch = "GIFT_BACK";
inline constexpr std::string_view GiftBGTouch = "GIFT_BG";
inline constexpr std::string_view DIFF_WIN_STREAK = "DIFF_WIN_STREAK";
inline constexpr std::string_view DIFF_LOST = "DIFF_LOST";
inline constexpr std::string_view DIFF_RECONNECT_COUNT = "DIFF_RECONNECT_COUNT";
inline constexpr std::string_view EVT_TUTORIAL_START = "EVT_TUTORIAL_START";
inline constexpr std::string_view EVT_TUTORIAL_COMPLETE = "EVT_TUTORIAL_COMPLETE";
inline constexpr std::string_view EVT_FIRST_PLAY_UNDO = "EVT_FIRST_PLAY_UNDO";
inline constexpr std::string_view EVT_FIRST_PLAY_HINT = "EVT_FIRST_PLAY_HINT";
// Level 12 gives FIXED_SEED_LV_12, so each level has an entry of its own.
inline constexpr std::string_view FIXED_SEED_LEVEL = "FIXED_SEED_LV_{0}";
// The WIN part keeps deal 12 (FIXED_SEED_WIN_12) apart from level 12.
inline constexpr std::string_view FIXED_SEED_WINNING = "FIXED_SEED_WIN_{0}";
// With the date filled in, another day makes another key, so an earlier day's entry is not found
// under it.
inline constexpr std::string_view SHOW_FIRST_CROSS_TODAY = "SHOW_FIRST_CROSS_{0}";
inline constexpr std::string_view MODE_DAILY_OPENED = "MODE_DAILY_OPENED";
inline constexpr std::string_view MODE_WINNING_OPENED = "MODE_WINNING_OPENED";
inline constexpr std::string_view MODE_BATTLE_PVP_OPENED = "MODE_BATTLE_PVP_OPENED";
inline constexpr std::string_view MODE_BATTLE_SURVIVAL_OPENED = "MODE_BATTLE_SURVIVAL_OPENED";
inline constexpr std::string_view SHOW_BATTLE_POPUP = "SHOW_BATTLE_POPUP";
// Here and in the two keys below, KEY_ is part of the stored string as well.
inline constexpr std::string_view KEY_BATTLE_PLAY_TIME = "KEY_BATTLE_PLAY_TIME";
inline constexpr std::string_view KEY_BATTLE_REWARDED_END = "KEY_BATTLE_REWARDED_END";
inline constexpr std::string_view KEY_BATTLE_CURRENT_DATE = "KEY_BATTLE_CURRENT_DATE";

}  // namespace AppDefine::PlayerPrefsKey
