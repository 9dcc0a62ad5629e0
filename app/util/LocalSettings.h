#pragma once
// Per theme item, in the key-value preferences (ints, 0 when never set):
// whether the player tapped the item (so the new-theme badge stops counting
// it) and how many rewarded ads were watched toward unlocking it. iIndex is
// the skin id of the card-front, card-back or background table.

class LocalSettings {
public:
    static void SetCardFrontThemeNotiClicked(int iIndex);
    static void SetCardBackThemeNotiClicked(int iIndex);
    static void SetGameBGThemeNotiClicked(int iIndex);
    static int GetCardFrontThemeNotiClicked(int iIndex);
    static int GetCardBackThemeNotiClicked(int iIndex);
    static int GetGameBGThemeNotiClicked(int iIndex);

    static void SetCardFrontThemeCount(int iIndex, int iCount);
    static void SetCardBackThemeCount(int iIndex, int iCount);
    static void SetGameBGThemeCount(int iIndex, int iCount);
    static int GetCardFrontThemeCount(int iIndex);
    static int GetCardBackThemeCount(int iIndex);
    static int GetGameBGThemeCount(int iIndex);
};
