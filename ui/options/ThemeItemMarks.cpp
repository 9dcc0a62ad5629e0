/*
 * Draws the marks of a theme cell and takes a tap on it through the ads prompt and the rewarded ad
 * to the collect step. The marks' active flags are the state: ShowMarks sets them and the tap
 * steps read them back, so a cell must be drawn before its tap means anything. StartRewardedAd
 * raises the loading overlay and FinishRewardedAd lowers it, so the completion given to the first
 * has to lead to the second.
 */
#include "ui/options/ThemeItemMarks.h"

#include <memory>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Button.h"
#include "play/InGameMgr.h"
#include "services/Vexa_AppHelper.h"
#include "ui/options/Ctr_ThemeUi.h"

namespace {

// Null marks are skipped, so a cell built without some of them can share these steps.
void Show(platform::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}

void PlayClick() {
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
}

}  // namespace

// Tests the object's own flag, so a mark counts as shown even while a parent is hidden.
bool ThemeItemMarks::Shown(const platform::GameObject* object) { return object && object->activeSelf(); }

// After a cell is copied its pointers still lead to the template; the map turns them to the copy's
// own objects. `CtrTheme` is left out because the panel is not part of the cell.
void ThemeItemMarks::RemapMarks(const platform::ObjectMap& map) {
    map.Remap(Obj_Selected);
    map.Remap(Obj_NotCollect);
    map.Remap(Obj_Ads);
    map.Remap(Obj_Gift);
    map.Remap(Obj_Premium);
    map.Remap(Obj_New);
    map.Remap(btn_Item);
}

void ThemeItemMarks::WireTap(const std::function<void()>& onTap) {
    if (btn_Item) btn_Item->onClick.AddListener(onTap);
}

void ThemeItemMarks::ShowMarks(bool gift, bool selected, bool locked, bool ads) {
    Show(Obj_Ads, ads);
    Show(Obj_NotCollect, locked);
    Show(Obj_Selected, selected);
    Show(Obj_Gift, gift);
    Show(Obj_Premium, false);
}

bool ThemeItemMarks::OfferAds(AppDefine::ECardUnlockType unlock, std::function<void()> collect) const {
    if (!Shown(Obj_Ads)) return false;
    PlayClick();
    // Only a skin unlocked by ads is offered one: the ads of any other kind
    // would be counted without ever unlocking it.
    if (unlock != AppDefine::ECardUnlockType::WatchAD) return true;
    CommonUi* common = CommonUi::Instance();
    if (!common) return true;
    common->ShowMsgAdsPopup(
        "KEY_CODE_SKIN_COLLECT_AFTER_ADS", CommonUi::MsgButtonType::OK_No,
        [collect = std::move(collect)] {
            // Looked up when OK is pressed, not when the prompt opens, since the game may be gone
            // by then.
            InGameMgr* game = InGameMgr::Instance();
            if (!game) return;
            game->StartTask(game->SkipFrame(collect));
        },
        {}, {}, "KEY_CODE_BUTTON_YES", "KEY_CODE_BUTTON_NO");
    return true;
}

void ThemeItemMarks::StartRewardedAd(platform::Component& owner, std::string_view itemType, int id,
                                     std::function<void(bool)> completion) const {
    if (CommonUi* common = CommonUi::Instance()) common->SetVisibleLoading(true);
    const std::string key = CtrTheme ? CtrTheme->adsKey_Theme : std::string();
    const std::string kind(itemType);
    const std::string sub = std::to_string(id);
    AppServices& services = AppServices::Get();
    services.Log_ads("ads_imps", key, Vexa_AppHelper::reward, kind, sub,
                     {{"cool_time", int64_t{0}},
                      {"time_outcome", std::string("show")},
                      {"probability", int64_t{100}},
                      {"prob_outcome", std::string("show")}});
    services.Log_ads("ads_start", key, Vexa_AppHelper::reward, kind, sub);
    // The ad can end after the cell is destroyed; the token expires with the cell's object, and
    // the result is then dropped.
    std::weak_ptr<const bool> alive = owner.gameObject().AliveToken();
    services.ShowRewardedAds(0, [alive, completion = std::move(completion)](bool result) {
        if (!alive.expired() && completion) completion(result);
    });
}

void ThemeItemMarks::FinishRewardedAd(bool result, std::string_view itemType, int id,
                                      const std::function<void()>& collect) const {
    CommonUi* common = CommonUi::Instance();
    if (common) common->SetVisibleLoading(false);
    // A failed ad logs no "ads_end" and never reaches `collect`.
    if (!result) {
        if (common)
            common->ShowMsgTextPopup("KEY_CODE_TITLE_GAME", "KEY_CODE_FAILUR_REWARD_ADS", CommonUi::MsgButtonType::OK,
                                     {}, {}, {}, "KEY_CODE_BUTTON_YES");
        return;
    }
    const std::string key = CtrTheme ? CtrTheme->adsKey_Theme : std::string();
    AppServices::Get().Log_ads("ads_end", key, Vexa_AppHelper::reward, std::string(itemType), std::to_string(id));
    if (collect) collect();
}
