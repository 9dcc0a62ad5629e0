/*
 * Draws a card back from its table row and handles taps on it in the theme shop. RefreshUi copies
 * the row into nowSkinData, which the tap and ad handlers read later, so a cell without a row
 * ignores them. A tap first settles the gift and the notice, then either ends in an ad offer or
 * makes this back the preview in Ctr_ThemeUi and has the screen redrawn. A finished ad goes on to
 * Ctr_ThemeUi::Collect_CardBackSkin.
 */
#include "ui/options/Ctr_ThemeItemCardBack.h"

#include "app/audio/AudioMgr.h"
#include "app/util/LocalSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "services/GameManager.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/IThemeNoticeIcon.h"
#include "ui/options/ThemeCardArt.h"
#include "ui/options/UnlockThemeBadge.h"

using Kind = theme_kind::Back;

void Ctr_ThemeItemCardBack::Awake() {
    WireTap([this] { BtnClick_Item(); });
}

void Ctr_ThemeItemCardBack::RemapReferences(const platform::ObjectMap& map) {
    RemapMarks(map);
    map.Remap(img_bg);
    map.Remap(img_Main);
    map.Remap(m_UnlockThemeCardBack);
}

void Ctr_ThemeItemCardBack::RefreshUi(int skinID) {
    const Kind::Row* found = theme_kind::FindRow<Kind>(skinID);
    if (!found) {
        nowSkinData.reset();
        LUMO_LOG_ERROR("Ctr_ThemeItemCardBack RefreshUi Not Data Set!");
        return;
    }
    nowSkinData = *found;
    const Kind::Row& row = *nowSkinData;
    theme_art::SetPicture(img_bg, theme_art::AtlasSprite(row.atlas_path, row.skin_bg_name));
    theme_art::SetPicture(img_Main, theme_art::AtlasSprite(row.atlas_path, row.skin_name));
    if (m_UnlockThemeCardBack) m_UnlockThemeCardBack->Set(row);
    // Preview cells stop here and get no shop marks. For the others, -1 stands for "no previewed
    // back" when there is no CtrTheme.
    if (IsPreviewCell()) return;
    DrawCommonMarks<Kind>(row, CtrTheme ? CtrTheme->preId_CardBack : -1);
}

void Ctr_ThemeItemCardBack::BtnClick_Item() {
    if (!nowSkinData) return;
    // Copied, so the steps below keep to the tapped row even if a refresh on the way changes
    // nowSkinData.
    const Kind::Row row = *nowSkinData;
    const int id = Kind::Id(row);
    TouchGift<Kind>(row);
    if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && theme_kind::IsOwned<Kind>(id)) {
        // The click is stored before the badge is refreshed and the notices are recounted, so that
        // both can take it into account.
        LocalSettings::SetCardBackThemeNotiClicked(id);
        if (m_UnlockThemeCardBack) {
            m_UnlockThemeCardBack->Refresh();
            ZAV::Common::GameManager::Instance().CheckNewThemeBackNotice();
            IThemeNoticeIcon::RefreshAllMenus();
        }
    }
    // When an ad is offered the tap ends here, and the preview keeps the back it had.
    if (OfferAds(row.UnlockType(), [this] { Collect_AdsItem(); })) return;
    if (!CanPreview() || !CtrTheme) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    CtrTheme->preId_CardBack = id;
    CtrTheme->RefreshUi();
}

void Ctr_ThemeItemCardBack::Collect_AdsItem() {
    if (!nowSkinData) return;
    StartRewardedAd(*this, Kind::kItemType, Kind::Id(*nowSkinData), [this](bool result) { GetBackCardTheme(result); });
}

void Ctr_ThemeItemCardBack::GetBackCardTheme(bool result) {
    if (!nowSkinData) return;
    const int id = Kind::Id(*nowSkinData);
    FinishRewardedAd(result, Kind::kItemType, id, [this, id] {
        if (CtrTheme) CtrTheme->Collect_CardBackSkin(id);
    });
}
