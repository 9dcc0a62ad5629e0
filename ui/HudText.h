#pragma once
// The texts the classic screens write, kept apart from the widgets so each
// rule can be checked on its own: play time, score, the PvP clock, the undo
// badges, the hard-level mark, date parameters and the day key of the
// today's-challenge invitation.

#include <string>

#include "app/define/AppDefineEnums.h"
#include "platform/core/DateTime.h"
#include "platform/l10n/Localization.h"

class HudText {
public:
    // "00:00" at 0 s; otherwise minutes (not capped at 99) and seconds, "{0:00}:{1:00}".
    static std::string PlayTime(int seconds);
    // Always "{0:00}:{1:00}" (the result screen has no special case for 0).
    static std::string ResultTime(int seconds);
    // Thousands separated: 1234567 -> "1,234,567".
    static std::string Score(int score);
    // Seconds with two decimals: 7.456 -> "07.46".
    static std::string PvpRemainTime(float remainSec);
    static std::string BattleUndoPrice(int price);  // "-{0}"
    static std::string WinRate(int winRate);        // "WIN % : {0}"
    static std::string StarProgress(int have, int need);  // "{0}/{1}"
    static std::string StarRange(int first, int last);    // "{0} ~ {1}"

    // Every tenth level is a hard level.
    static bool IsHardLevel(int level);

    // "YEAR", "MONTH", "DAY" of a date as plain numbers (no leading zeros).
    static platform::TranslationParams DateParams(const platform::DateTime& date);

    // What the undo counter and the undo-for-an-ad badge show for a mode and
    // an undo allowance; `writeCount` says whether `countText` is written.
    struct UndoBadges {
        bool showCount = false;
        bool showAd = false;
        bool writeCount = false;
        std::string countText;
    };
    static UndoBadges Undo(AppDefine::GameMode mode, int remainUndo);

    // The preference that marks a day's today's-challenge invitation as shown.
    // The date is written yyyyMMdd so that no two days share a key (written
    // without padding, 11 January and 1 November would both read "2024111").
    static std::string TodaysChallengeKey(const platform::DateTime& day);

    // The developer deal information of the HUD.
    static std::string DealInfo(int mapId, int seed, int difficulty, int userGroup);
    static std::string AiDealInfo(int aiDifficulty, const std::string& dealInfo);

    // A term's translation with {0} filled (a tier name with its sub-level);
    // a translation whose braces do not form a valid format is shown as it is.
    static std::string TranslateWithNumber(const std::string& term, int number);
};
