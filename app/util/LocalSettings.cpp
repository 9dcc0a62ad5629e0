/*
 * Keeps one int per theme item in the platform preferences, under a key made from a pattern and
 * the item's id. The public methods just pair a pattern with the shared Set or Get, so a setter
 * and its getter must name the same pattern.
 */
#include "app/util/LocalSettings.h"

#include <string>
#include <string_view>

#include "platform/core/Format.h"
#include "platform/storage/Preferences.h"

namespace {

std::string Key(std::string_view pattern, int id) { return platform::Format(pattern, id); }

void Set(std::string_view pattern, int id, int value) {
    platform::Preferences::SetInt(Key(pattern, id), value);
    // Saving after each write keeps a tap or count from waiting on a later save; setting many
    // items in a row saves once per item.
    platform::Preferences::Save();
}

int Get(std::string_view pattern, int id) { return platform::Preferences::GetInt(Key(pattern, id), 0); }

// These texts are the stored keys, with id 3 here giving CardFrontThemeNotiClicked_3. Changing one
// leaves values already saved on devices unread, so their items go back to 0.
constexpr std::string_view kFrontClicked = "CardFrontThemeNotiClicked_{0}";
constexpr std::string_view kBackClicked = "CardBackThemeNotiClicked_{0}";
constexpr std::string_view kBgClicked = "GameBGThemeNotiClicked_{0}";
constexpr std::string_view kFrontCount = "CardFrontThemeCount_{0}";
constexpr std::string_view kBackCount = "CardBackThemeCount_{0}";
constexpr std::string_view kBgCount = "GameBGThemeCount_{0}";

}  // namespace

void LocalSettings::SetCardFrontThemeNotiClicked(int iIndex) { Set(kFrontClicked, iIndex, 1); }
void LocalSettings::SetCardBackThemeNotiClicked(int iIndex) { Set(kBackClicked, iIndex, 1); }
void LocalSettings::SetGameBGThemeNotiClicked(int iIndex) { Set(kBgClicked, iIndex, 1); }
int LocalSettings::GetCardFrontThemeNotiClicked(int iIndex) { return Get(kFrontClicked, iIndex); }
int LocalSettings::GetCardBackThemeNotiClicked(int iIndex) { return Get(kBackClicked, iIndex); }
int LocalSettings::GetGameBGThemeNotiClicked(int iIndex) { return Get(kBgClicked, iIndex); }

// The count replaces the stored one and is not added to it: to go from 2 to 3, the caller reads 2
// and passes 3.
void LocalSettings::SetCardFrontThemeCount(int iIndex, int iCount) { Set(kFrontCount, iIndex, iCount); }
void LocalSettings::SetCardBackThemeCount(int iIndex, int iCount) { Set(kBackCount, iIndex, iCount); }
void LocalSettings::SetGameBGThemeCount(int iIndex, int iCount) { Set(kBgCount, iIndex, iCount); }
int LocalSettings::GetCardFrontThemeCount(int iIndex) { return Get(kFrontCount, iIndex); }
int LocalSettings::GetCardBackThemeCount(int iIndex) { return Get(kBackCount, iIndex); }
int LocalSettings::GetGameBGThemeCount(int iIndex) { return Get(kBgCount, iIndex); }
