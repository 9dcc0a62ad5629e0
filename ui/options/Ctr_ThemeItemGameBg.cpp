/*
 * Draws a background thumbnail in the theme shop and handles taps on it. RefreshUi keeps a copy of
 * the row and shows either the plain image or the tinted square with its overlay, depending on the
 * row's background type. A tap ends in an ad offer or makes this background the preview in
 * Ctr_ThemeUi, and a finished ad goes on to Collect_GameBgSkin there.
 */
#include "ui/options/Ctr_ThemeItemGameBg.h"

#include <set>

#include "app/audio/AudioMgr.h"
#include "app/define/NameTables.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "ui/HtmlColor.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/ThemeCardArt.h"
#include "ui/options/UnlockThemeBadge.h"

using Kind = theme_kind::Bg;

namespace {

void Show(platform::Image* image, bool show) {
    if (image) image->gameObject().SetActive(show);
}

// Nothing grants a background by tier (the tier grants cover fronts and
// backs only), so such a row could never be owned: said once per row.
void ReportTierBackground(const Kind::Row& row) {
    // One set serves all cells for the life of the program. The unlock type is tested first, so
    // only tier rows enter it, and insert reports false for an id already present, which keeps the
    // repeated redraws of the list from logging again.
    static std::set<int> reported;
    if (row.UnlockType() != AppDefine::ECardUnlockType::Tier || !reported.insert(row.game_bg_skin_id).second) return;
    LUMO_LOG_ERROR(platform::Format("Ctr_ThemeItemGameBg background {0} unlocks by tier, which nothing grants",
                                    row.game_bg_skin_id));
}

}  // namespace

void Ctr_ThemeItemGameBg::Awake() {
    WireTap([this] { BtnClick_Item(); });
}

void Ctr_ThemeItemGameBg::RemapReferences(const platform::ObjectMap& map) {
    RemapMarks(map);
    map.Remap(img_Main);
    map.Remap(WOS);
    map.Remap(WOSTheme);
    map.Remap(m_UnlockThemeGameBG);
}

void Ctr_ThemeItemGameBg::RefreshUi(int skinID) {
    const Kind::Row* found = theme_kind::FindRow<Kind>(skinID);
    if (!found) {
        nowSkinData.reset();
        LUMO_LOG_ERROR("Ctr_ThemeItemGameBg RefreshUi Not Data Set!");
        return;
    }
    nowSkinData = *found;
    const Kind::Row& row = *nowSkinData;
    ReportTierBackground(row);
    // Both variants are switched off first, because a pooled cell may last have shown a background
    // of the other kind.
    Show(img_Main, false);
    Show(WOS, false);
    auto thumbnail = theme_art::AtlasSprite(row.atlas_path, row.thumbnail_name);
    if (row.game_bg_skin_type == AppDefine::GameBgTypeName::WOS) {
        // A colour that cannot be parsed gives a white tint.
        if (WOS) WOS->SetColor(ParseHtmlColor(row.arrow_color).value_or(platform::Color::white()));
        Show(WOS, true);
        theme_art::SetPicture(WOSTheme, std::move(thumbnail));
    } else {
        theme_art::SetPicture(img_Main, std::move(thumbnail));
        Show(img_Main, true);
    }
    if (m_UnlockThemeGameBG) m_UnlockThemeGameBG->Set(row);
    // There is no preview-cell check as in the fronts and backs: the screen's background preview
    // is made of plain images, which Ctr_ThemeUi::Refresh_PreviewUi fills itself.
    DrawCommonMarks<Kind>(row, CtrTheme ? CtrTheme->preId_GameBg : -1);
}

void Ctr_ThemeItemGameBg::BtnClick_Item() {
    if (!nowSkinData) return;
    const Kind::Row row = *nowSkinData;
    TouchGift<Kind>(row);
    // The ad offer comes before the preview step, so a tap that brings an offer does not change
    // the previewed background.
    if (OfferAds(row.UnlockType(), [this] { Collect_AdsItem(); })) return;
    if (!CanPreview() || !CtrTheme) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    CtrTheme->preId_GameBg = Kind::Id(row);
    CtrTheme->RefreshUi();
}

void Ctr_ThemeItemGameBg::Collect_AdsItem() {
    if (!nowSkinData) return;
    StartRewardedAd(*this, Kind::kItemType, Kind::Id(*nowSkinData), [this](bool result) { GetThemeItemGameBg(result); });
}

void Ctr_ThemeItemGameBg::GetThemeItemGameBg(bool result) {
    if (!nowSkinData) return;
    const int id = Kind::Id(*nowSkinData);
    // The id is captured by value, so the callback does not read nowSkinData again when it runs.
    FinishRewardedAd(result, Kind::kItemType, id, [this, id] {
        if (CtrTheme) CtrTheme->Collect_GameBgSkin(id);
    });
}
