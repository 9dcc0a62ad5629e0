/*
 * Connects each theme kind to its table, owned list, counters and gift key. The templates written
 * over the kinds reach all of these through static functions, so a kind is never instantiated and
 * keeps no state: every call goes to the data manager or the local settings and sees their current
 * content.
 */
#include "ui/options/ThemeKinds.h"

#include "app/define/PlayerPrefsKey.h"
#include "app/util/LocalSettings.h"

namespace theme_kind {

const std::vector<Front::Row>& Front::Table() { return AppDataMgr::Instance().TableDataList_CardFrontSkin; }
// A reference to the user data itself, not a copy: AddOwned appends straight to it. An append can
// move the elements, so don't hold iterators or element pointers across one.
std::vector<int32_t>& Front::Owned() { return AppDataMgr::Instance().Data_User.List_CardFrontSkin; }
std::string_view Front::GiftKey() { return AppDefine::PlayerPrefsKey::GiftFrontTouch; }
int Front::AdCount(int id) { return LocalSettings::GetCardFrontThemeCount(id); }
void Front::SetAdCount(int id, int count) { LocalSettings::SetCardFrontThemeCount(id, count); }
int Front::NotiClicked(int id) { return LocalSettings::GetCardFrontThemeNotiClicked(id); }

const std::vector<Back::Row>& Back::Table() { return AppDataMgr::Instance().TableDataList_CardBackSkin; }
std::vector<int32_t>& Back::Owned() { return AppDataMgr::Instance().Data_User.List_CardBackSkin; }
std::string_view Back::GiftKey() { return AppDefine::PlayerPrefsKey::GiftBackTouch; }
int Back::AdCount(int id) { return LocalSettings::GetCardBackThemeCount(id); }
void Back::SetAdCount(int id, int count) { LocalSettings::SetCardBackThemeCount(id, count); }
int Back::NotiClicked(int id) { return LocalSettings::GetCardBackThemeNotiClicked(id); }

const std::vector<Bg::Row>& Bg::Table() { return AppDataMgr::Instance().TableDataList_GameBgSkin; }
std::vector<int32_t>& Bg::Owned() { return AppDataMgr::Instance().Data_User.List_GameBgSkin; }
std::string_view Bg::GiftKey() { return AppDefine::PlayerPrefsKey::GiftBGTouch; }
int Bg::AdCount(int id) { return LocalSettings::GetGameBGThemeCount(id); }
void Bg::SetAdCount(int id, int count) { LocalSettings::SetGameBGThemeCount(id, count); }
int Bg::NotiClicked(int id) { return LocalSettings::GetGameBGThemeNotiClicked(id); }

}  // namespace theme_kind
