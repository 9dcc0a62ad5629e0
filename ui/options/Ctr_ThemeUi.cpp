/*
 * Runs the theme screen: a list of skins for one tab at a time, with an optional landscape copy,
 * and a preview of the look being tried. InitView copies the stored selection into the three
 * preId_ fields; taps on cells and ads that complete a skin change these fields, and RefreshUi
 * redraws preview and list from them. Cells go back to pools and are taken out again at each
 * redraw. BtnClick_CloseSave turns the preview into the player's selection, saves it and closes
 * the screen.
 */
#include "ui/options/Ctr_ThemeUi.h"

#include <string_view>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/NameTables.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "play/InGameMgr.h"
#include "play/StatisticsManager.h"
#include "services/Achievements.h"
#include "services/GameManager.h"
#include "ui/HtmlColor.h"
#include "ui/options/Ctr_ThemeItemCardAni.h"
#include "ui/options/Ctr_ThemeItemCardBack.h"
#include "ui/options/Ctr_ThemeItemCardFront.h"
#include "ui/options/Ctr_ThemeItemGameBg.h"
#include "ui/options/ThemeKinds.h"

namespace {

using GameMode = AppDefine::GameMode;
using GameState = InGameMgr::GameState;

// Set once the first theme change is reported to the games service.
constexpr std::string_view kAchievementFlag = "AC_CHANGETHEME";
constexpr std::string_view kAchievementName = "first_theme_change";

void Show(platform::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}

void ShowAll(const std::vector<platform::GameObject*>& list, bool show) {
    for (platform::GameObject* object : list) Show(object, show);
}

void PlayClick() {
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
}

// compare cuts the range to the length of the name, so a name shorter than the prefix is just no
// match.
bool StartsWith(const std::string& name, std::string_view prefix) {
    return name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// isStart is set after the first InitView, so OnEnable sets the screen up only on later showings.
void Ctr_ThemeUi::Start() {
    InitView();
    isStart = true;
}

void Ctr_ThemeUi::OnEnable() {
    if (isStart) InitView();
}

void Ctr_ThemeUi::InitView() {
    AppDataMgr& data = AppDataMgr::Instance();
    InGameMgr* game = InGameMgr::Instance();
    // Without a game the state is UNKNOWN, which passes both checks below, so the screen opens.
    const GameState state = game ? game->NowGameState() : GameState::UNKNOWN;
    const bool tutorial = data.Data_Playing && data.Data_Playing->NowGameMode == GameMode::Tutorial;
    // During a tutorial round the screen closes itself at once and a message box is shown instead.
    if (tutorial && (state == GameState::PLAYING || state == GameState::MAKING)) {
        gameObject().SetActive(false);
        if (CommonUi* common = CommonUi::Instance())
            common->ShowMsgTextPopup("KEY_TUTORIAL_TITLE", "KEY_TUTORIAL_AFTER_COMPLETE", CommonUi::MsgButtonType::OK,
                                     {}, {}, {}, "KEY_CODE_BUTTON_YES");
        return;
    }
    // A cleared round closes the screen too, without a message. Both early exits come before the
    // preview ids and the tab are touched.
    if (state == GameState::CLEAR) {
        gameObject().SetActive(false);
        return;
    }

    // ChangeTab logs a tab only while this flag is true. It stays down while the toggles are
    // cleared and goes up again before the front toggles are switched on, so the opening tab can
    // be logged.
    vaildAppEvt = false;
    // One time stamp serves the whole showing: ChangeTab sends it with each tab it logs until the
    // next InitView makes a new one.
    adsKey_Theme = platform::Format("{0:yyyy-MM-dd HH:mm:ss}", AppServices::Get().Time_PST_now());
    ShowAll(List_ObjPremiumPreview, false);
    // The ids have to be in place before the toggles change, because a tab change leads to
    // RefreshUi, which draws from them.
    SetPreviewId();

    NowTab = TabType::CardFront;
    for (platform::Toggle* toggle : List_ToggleCardFront) toggle->SetIsOn(false);
    for (platform::Toggle* toggle : List_ToggleCardBack) toggle->SetIsOn(false);
    for (platform::Toggle* toggle : List_ToggleCardBG) toggle->SetIsOn(false);
    if (Scroll_Item) Scroll_Item->SetVerticalNormalizedPosition(1.0f);
    if (Scroll_Item_Landscape) Scroll_Item_Landscape->SetVerticalNormalizedPosition(1.0f);

    vaildAppEvt = true;
    for (platform::Toggle* toggle : List_ToggleCardFront) toggle->SetIsOn(true);
}

// Starts from the stored selection, so a look that was tried earlier but not saved is dropped.
void Ctr_ThemeUi::SetPreviewId() {
    const AppDefine::UserGameData& user = AppDataMgr::Instance().Data_User;
    preId_CardFront = user.Selected_CardFrontSkin;
    preId_CardBack = user.Selected_CardBackSkin;
    preId_GameBg = user.Selected_GameBgSkin;
}

// ---- the list ----

void Ctr_ThemeUi::RefreshUi() {
    Refresh_PreviewUi();
    if (Scroll_Item && RTR_ContentCard) {
        Scroll_Item->content = RTR_ContentCard;
        RTR_ContentCard->gameObject().SetActive(true);
    }
    if (Scroll_Item_Landscape && RTR_ContentCard_Landscape) {
        Scroll_Item_Landscape->content = RTR_ContentCard_Landscape;
        RTR_ContentCard_Landscape->gameObject().SetActive(true);
    }
    // Parking comes before filling: the cells of the last draw return to the pools, where FillList
    // finds them instead of creating new ones. The landscape list has its own pools and prefabs
    // and is skipped when there is no landscape scroll.
    ParkCells(RTR_ContentCard, false);
    if (Scroll_Item_Landscape) ParkCells(RTR_ContentCard_Landscape, true);
    FillList(RTR_ContentCard, false);
    if (Scroll_Item_Landscape) FillList(RTR_ContentCard_Landscape, true);
    RefreshThemeNotiIcon();
}

void Ctr_ThemeUi::ParkCells(platform::RectTransform* content, bool landscape) {
    if (!content) return;
    // The loop runs backwards because moving a child out shifts the later ones down. Going
    // forwards, moving child 0 would bring child 1 to index 0, and the next step would pass it
    // over.
    for (int i = content->childCount() - 1; i >= 0; --i) {
        platform::Transform& child = content->GetChild(i);
        const std::string& name = child.gameObject().name();
        // A cell's kind is read from the start of its object's name, so renaming a prefab without
        // its prefix constant would leave its cells in the list. The same happens to a child whose
        // pool is not set.
        platform::Transform* pool = nullptr;
        if (StartsWith(name, kPrefixCardFront))
            pool = landscape ? Pool_ItemCardFront_Landscape : Pool_ItemCardFront;
        else if (StartsWith(name, kPrefixCardBack))
            pool = landscape ? Pool_ItemCardBack_Landscape : Pool_ItemCardBack;
        else if (StartsWith(name, kPrefixGameBg))
            pool = landscape ? Pool_ItemGameBg_Landscape : Pool_ItemGameBg;
        else if (StartsWith(name, kPrefixCardAni))
            pool = landscape ? Pool_ItemCardAni_Landscape : Pool_ItemCardAni;
        if (pool) child.SetParent(pool, false);
    }
}

// Returns the pool's first cell, or a new one created under the pool when none is parked. The cell
// is not taken out here: until the caller gives it another parent, the next call can return the
// same one. The result is null when there is neither a parked cell nor a prefab.
template <class T>
T* Ctr_ThemeUi::GetPool_Item(platform::Transform* pool, T* prefab) {
    if (pool && pool->childCount() > 0)
        if (T* parked = pool->GetChild(0).gameObject().template GetComponent<T>()) return parked;
    if (!prefab) return nullptr;
    ++cellsCreated_;
    return platform::Instantiate(*prefab, pool);
}

void Ctr_ThemeUi::FillList(platform::RectTransform* content, bool landscape) {
    if (!content) return;
    AppDataMgr& data = AppDataMgr::Instance();
    // Moving the cell to the list at once is what takes it out of the pool, so the next row gets a
    // different one. A row for which no cell can be had is left out.
    auto take = [&](auto* pool, auto* prefab) {
        auto* cell = GetPool_Item(pool, prefab);
        if (cell) cell->transform().SetParent(content, false);
        return cell;
    };
    switch (NowTab) {
    case TabType::CardFront:
        for (const auto& row : data.TableDataList_CardFrontSkin) {
            // Fronts of price type 3 are not listed, and the backs below follow the same rule.
            if (row.price_type == 3) continue;
            auto* cell = take(landscape ? Pool_ItemCardFront_Landscape : Pool_ItemCardFront,
                              landscape ? PRF_ItemCardFront_Landscape : PRF_ItemCardFront);
            // In the list a front skin is represented by its king of spades.
            if (cell) cell->RefreshUi(row.card_front_skin_id, 13, AppDefine::CardType::Spade);
        }
        break;
    case TabType::CardBack:
        for (const auto& row : data.TableDataList_CardBackSkin) {
            if (row.price_type == 3) continue;
            auto* cell = take(landscape ? Pool_ItemCardBack_Landscape : Pool_ItemCardBack,
                              landscape ? PRF_ItemCardBack_Landscape : PRF_ItemCardBack);
            if (cell) cell->RefreshUi(row.card_back_skin_id);
        }
        break;
    case TabType::GameBg:
        // Locked backgrounds stay listed, price type 3 included.
        for (const auto& row : data.TableDataList_GameBgSkin) {
            auto* cell = take(landscape ? Pool_ItemGameBg_Landscape : Pool_ItemGameBg,
                              landscape ? PRF_ItemGameBG_Landscape : PRF_ItemGameBG);
            if (cell) cell->RefreshUi(row.game_bg_skin_id);
        }
        break;
    case TabType::CardAnimation:
        for (const auto& row : data.TableDataList_CardAnimation) {
            // Animations that belong to another game type are passed over.
            if (row.game_type != AppDefine::GameTypeName::Morvane) continue;
            auto* cell = take(landscape ? Pool_ItemCardAni_Landscape : Pool_ItemCardAni,
                              landscape ? PRF_ItemCardAni_Landscape : PRF_ItemCardAni);
            if (cell) cell->RefreshUi(row.card_animation_id);
        }
        break;
    }
}

// ---- the preview ----

void Ctr_ThemeUi::SetPerviewFrontCardInfo(const std::vector<Ctr_ThemeItemCardFront*>& list, int number,
                                          AppDefine::CardType suit) {
    // These cells draw preId_CardFront, the front being tried, which may differ from the stored
    // selection until the screen is closed with saving.
    for (Ctr_ThemeItemCardFront* cell : list)
        if (cell) cell->RefreshUi(preId_CardFront, number, suit);
}

void Ctr_ThemeUi::Refresh_PreviewUi() {
    SetPerviewFrontCardInfo(List_previewItemCardFront_A, 1, AppDefine::CardType::Spade);
    SetPerviewFrontCardInfo(List_previewItemCardFront_J, 11, AppDefine::CardType::Spade);
    SetPerviewFrontCardInfo(List_previewItemCardFront_Q, 12, AppDefine::CardType::Spade);
    SetPerviewFrontCardInfo(List_previewItemCardFront_K, 13, AppDefine::CardType::Spade);
    for (Ctr_ThemeItemCardBack* cell : List_previewItemCardBack)
        if (cell) cell->RefreshUi(preId_CardBack);

    const AppDefine::Table_GameBgSkinData* row = theme_kind::FindRow<theme_kind::Bg>(preId_GameBg);
    if (!row) return;  // the background preview keeps what it showed
    // Both kinds are hidden first, since the background shown before may have been of the other
    // kind. One index walks both lists, and the bound check allows the WOS list to be the shorter
    // one.
    for (size_t i = 0; i < List_previewImgGameBg.size(); ++i) {
        if (List_previewImgGameBg[i]) List_previewImgGameBg[i]->gameObject().SetActive(false);
        if (i < List_previewImgGameBgWOS.size() && List_previewImgGameBgWOS[i])
            List_previewImgGameBgWOS[i]->gameObject().SetActive(false);
    }
    auto& sprites = platform::render::SpriteLibrary::Instance();
    if (row->game_bg_skin_type == AppDefine::GameBgTypeName::WOS) {
        // The tint goes on the base image and the texture on the overlay with the same index; a
        // colour that cannot be parsed becomes white.
        const platform::Color tint = ParseHtmlColor(row->arrow_color).value_or(platform::Color::white());
        for (size_t i = 0; i < List_previewImgGameBgWOS.size(); ++i) {
            platform::Image* base = List_previewImgGameBgWOS[i];
            if (!base) continue;
            base->gameObject().SetActive(true);
            base->SetColor(tint);
            if (i < List_previewImgGameBgWOSTheme.size() && List_previewImgGameBgWOSTheme[i])
                List_previewImgGameBgWOSTheme[i]->SetSprite(sprites.GetTextureSprite(row->bg_skin_path));
        }
        return;
    }
    // The preview uses the texture at bg_skin_path, while the list cells use the smaller entry's
    // thumbnail_name from the atlas.
    auto sprite = sprites.GetTextureSprite(row->bg_skin_path);
    for (platform::Image* image : List_previewImgGameBg) {
        if (!image) continue;
        image->SetSprite(sprite);
        image->gameObject().SetActive(true);
    }
}

// ---- tabs ----

void Ctr_ThemeUi::ChangeTab(TabType tab, bool on, const std::vector<platform::Toggle*>& toggles,
                            const char* logType) {
    // The tab is set before RefreshUi at the end, because FillList chooses the table by NowTab.
    // The other copies of the toggle are changed without notice, so that they do not call back
    // into this method.
    NowTab = tab;
    // The copies of a tab's toggle in both layouts follow one another.
    for (platform::Toggle* toggle : toggles)
        if (toggle && toggle->isOn() != on) toggle->SetIsOnWithoutNotify(on);
    // A tab is logged when it is switched on, not when it goes off. The animation tab passes no
    // log type and so is not logged.
    if (on && vaildAppEvt && logType) AppServices::Get().Log_ads_show(adsKey_Theme, logType, "");
    RefreshUi();
}

void Ctr_ThemeUi::ChangeTab_CardFront(bool on) {
    ChangeTab(TabType::CardFront, on, List_ToggleCardFront, "theme_card_front");
}
void Ctr_ThemeUi::ChangeTab_CardBack(bool on) {
    ChangeTab(TabType::CardBack, on, List_ToggleCardBack, "theme_card_back");
}
void Ctr_ThemeUi::ChangeTab_GameBg(bool on) {
    ChangeTab(TabType::GameBg, on, List_ToggleCardBG, "theme_card_background");
}
void Ctr_ThemeUi::ChangeTab_CardAni(bool on) { ChangeTab(TabType::CardAnimation, on, List_ToggleCardAni, nullptr); }

void Ctr_ThemeUi::Change_CardFrontSkin(int id) {
    preId_CardFront = id;
    RefreshUi();
}
void Ctr_ThemeUi::Change_CardBackSkin(int id) {
    preId_CardBack = id;
    RefreshUi();
}
void Ctr_ThemeUi::Change_GameBgSkin(int id) {
    preId_GameBg = id;
    RefreshUi();
}

// Shows the marks from the counts GameManager holds at this moment; without a manager they are all
// hidden. Cells that acknowledge a notice have the count renewed before the redraw that leads
// here.
void Ctr_ThemeUi::RefreshThemeNotiIcon() {
    const ZAV::Common::GameManager* manager = ZAV::Common::GameManager::InstanceOrNull();
    ShowAll(List_ObjNotiCardFront, manager && manager->NotiCardFrontThemeCount > 0);
    ShowAll(List_ObjNotiCardBack, manager && manager->NotiCardBackThemeCount > 0);
    ShowAll(List_ObjNotiCardBG, manager && manager->NotiBGThemeCount > 0);
}

// ---- unlocking by rewarded ads ----

// Counts the watched ad and, when it completes a skin unlocked by ads, owns
// it, saves at once (device and cloud) and makes it the preview. True when
// the skin was unlocked.
template <class Kind>
bool Ctr_ThemeUi::CollectAd(int id, int& previewId) {
    AppDataMgr& data = AppDataMgr::Instance();
    data.AddRewardAdsCount(Kind::kAdType);
    // The new count is stored before the unlock check, so an ad that does not complete the skin
    // still counts. With an UnlockValue of 3 and 1 stored, this ad makes it 2 and the method
    // returns false; the next makes it 3 and unlocks the skin.
    const int count = Kind::AdCount(id) + 1;
    Kind::SetAdCount(id, count);
    const typename Kind::Row* row = theme_kind::FindRow<Kind>(id);
    if (!row || row->UnlockType() != AppDefine::ECardUnlockType::WatchAD || count < row->UnlockValue) return false;
    // Ownership is added before the save, so the saved data already contains the new skin.
    theme_kind::AddOwned<Kind>(id);
    data.SaveUserData();
    // previewId refers to the caller's preId_ field. The skin is only previewed by this; the
    // stored selection changes on closing.
    previewId = id;
    AppServices::Get().Log_item_inout("get", std::string(Kind::kItemType), std::to_string(id), "ad", "menu_theme");
    ShowCollectSuccess();
    return true;
}

void Ctr_ThemeUi::ShowCollectSuccess() {
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup("KEY_CODE_TITLE_GAME", "KEY_CODE_SUCCESS_REWARD_ADS", CommonUi::MsgButtonType::OK, {},
                                 {}, {}, "KEY_CODE_BUTTON_YES");
}

// The result of CollectAd is not needed: the list is redrawn whether the skin was unlocked or
// merely came one ad closer.
void Ctr_ThemeUi::Collect_CardFrontSkin(int id) {
    CollectAd<theme_kind::Front>(id, preId_CardFront);
    RefreshUi();
}

void Ctr_ThemeUi::Collect_CardBackSkin(int id) {
    CollectAd<theme_kind::Back>(id, preId_CardBack);
    RefreshUi();
}

void Ctr_ThemeUi::Collect_GameBgSkin(int id) {
    CollectAd<theme_kind::Bg>(id, preId_GameBg);
    RefreshUi();
}

// ---- close and save ----

void Ctr_ThemeUi::BtnClick_CloseSave() {
    PlayClick();
    AppDataMgr& data = AppDataMgr::Instance();
    AppDefine::UserGameData& user = data.Data_User;
    // The log entry tells how far the round had got: 57 moves give "move57", and no running round
    // gives "move0".
    const std::string move = platform::Format("move{0}", data.Data_Playing ? data.Data_Playing->moveCount : 0);
    AppServices& services = AppServices::Get();
    bool changed = false;
    // The comparisons must run before the stored ids are overwritten below, or each pair would be
    // equal and no change would be seen. With front 1 stored and front 4 previewed, one "use"
    // entry for 4 is logged and changed becomes true; equal ids log nothing.
    auto logUse = [&](int stored, int preview, const char* itemType) {
        if (stored == preview) return;
        changed = true;
        services.Log_item_inout("use", itemType, std::to_string(preview), "theme", move);
    };
    logUse(user.Selected_CardFrontSkin, preId_CardFront, "theme_card_front");
    logUse(user.Selected_CardBackSkin, preId_CardBack, "theme_card_back");
    logUse(user.Selected_GameBgSkin, preId_GameBg, "theme_card_background");

    user.Selected_CardFrontSkin = preId_CardFront;
    user.Selected_CardBackSkin = preId_CardBack;
    user.Selected_GameBgSkin = preId_GameBg;
    data.SaveUserData_Local();
    // The game is told only after the new ids are in the user data, so that it can pick them up
    // from there.
    if (InGameMgr* game = InGameMgr::Instance()) game->Refresh_SelectSkins();
    gameObject().SetActive(false);
    // Closing with the same three skins ends here and does not count as a theme change.
    if (!changed) return;

    StatisticsManager::AddThemeChange();
    // Without a sign-in the flag stays as it is, so a first change made offline does not use up
    // the achievement: a later change after signing in still reports it.
    if (platform::Preferences::GetInt(kAchievementFlag) != 0 || !services.isLoginGPGS_AGC()) return;
    // Once the flag is stored, later theme changes stop at the check above and do not ask for the
    // unlock again.
    platform::Preferences::SetInt(kAchievementFlag, 1);
    services.GPGS_AGC_UnlockAchievement(ZAV::Achievements::PlatformId(kAchievementName), 100.0);
}
