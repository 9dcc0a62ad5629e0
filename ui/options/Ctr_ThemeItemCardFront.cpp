/*
 * Draws one playing card of a front skin out of separate pieces and handles taps on it in the
 * theme shop. The RefreshUi overloads store the row, and the longer one also the number and suit;
 * RefreshUi_Content then draws from these fields alone. A tap settles the gift and the notice,
 * then either ends in an ad offer or makes this front the preview in Ctr_ThemeUi. A finished ad
 * goes on to Ctr_ThemeUi::Collect_CardFrontSkin.
 */
#include "ui/options/Ctr_ThemeItemCardFront.h"

#include <string>

#include "app/audio/AudioMgr.h"
#include "app/util/GameUtils.h"
#include "app/util/LocalSettings.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "services/GameManager.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/IThemeNoticeIcon.h"
#include "ui/options/ThemeCardArt.h"
#include "ui/options/UnlockThemeBadge.h"

using Kind = theme_kind::Front;

void Ctr_ThemeItemCardFront::Awake() {
    WireTap([this] { BtnClick_Item(); });
}

void Ctr_ThemeItemCardFront::RemapReferences(const platform::ObjectMap& map) {
    RemapMarks(map);
    map.Remap(img_bg);
    map.Remap(img_Main);
    map.Remap(img_Number);
    map.Remap(img_Type);
    map.Remap(img_MainBG);
    map.Remap(m_UnlockThemeCardFront);
}

// An unknown id clears the row, so a later tap does nothing instead of acting on the skin shown
// before.
void Ctr_ThemeItemCardFront::FindRow(int skinID) {
    const Kind::Row* row = theme_kind::FindRow<Kind>(skinID);
    if (row)
        nowSkinData = *row;
    else
        nowSkinData.reset();
}

void Ctr_ThemeItemCardFront::RefreshUi(int skinID, int number, AppDefine::CardType suit) {
    FindRow(skinID);
    cardNum = number;
    cardType = suit;
    RefreshUi_Content();
}

// A cell that was never given a number and suit draws the king of spades, from the defaults 13 and
// Spade.
void Ctr_ThemeItemCardFront::RefreshUi(int skinID, int cardID) {
    (void)cardID;
    FindRow(skinID);
    RefreshUi_Content();
}

void Ctr_ThemeItemCardFront::RefreshUi_Content() {
    if (!nowSkinData) {
        LUMO_LOG_ERROR("Ctr_ThemeItemCardFront RefreshUi_Content Not Data Set!");
        return;
    }
    const Kind::Row& row = *nowSkinData;
    std::string mainName, typeName, numName, mainBgName;
    // The names depend on suit, number and skin type together, so they are worked out anew at each
    // draw. The face itself is not among them: it is the atlas's fixed "card_bg" sprite.
    GameUtils::GetCardSpriteNames(cardType, cardNum, row.skin_type, mainName, typeName, numName, mainBgName);
    theme_art::SetCardPiece(img_bg, theme_art::AtlasSprite(row.atlas_path, "card_bg"));
    theme_art::SetCardPiece(img_Main, theme_art::AtlasSprite(row.atlas_path, mainName));
    theme_art::SetCardPiece(img_Number, theme_art::AtlasSprite(row.atlas_path, numName));
    theme_art::SetCardPiece(img_Type, theme_art::AtlasSprite(row.atlas_path, typeName));
    if (m_UnlockThemeCardFront) m_UnlockThemeCardFront->Set(row);

    // Skin types 3 and 4 draw their large centre over a backdrop (type 3 only
    // for the ranks up to 10; its court cards are portraits).
    const bool backdrop = (row.skin_type == 3 && cardNum <= 10) || row.skin_type == 4;
    // For type 3 the ten shows the backdrop and the king (13) hides it; type 4 shows it for both.
    // The object is switched off as well as on, since a reused cell may still show the backdrop of
    // its last skin.
    if (img_MainBG) {
        if (backdrop) theme_art::SetCardPiece(img_MainBG, theme_art::AtlasSprite(row.atlas_path, mainBgName));
        img_MainBG->gameObject().SetActive(backdrop);
    }
    if (IsPreviewCell()) return;
    DrawCommonMarks<Kind>(row, CtrTheme ? CtrTheme->preId_CardFront : -1);
}

void Ctr_ThemeItemCardFront::BtnClick_Item() {
    if (!nowSkinData) return;
    const Kind::Row row = *nowSkinData;
    const int id = Kind::Id(row);
    TouchGift<Kind>(row);
    // Only a tier skin the player owns has its notice acknowledged; a tap on a locked one leaves
    // the notice in place. The click is stored first, ahead of the badge refresh and the recount.
    if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && theme_kind::IsOwned<Kind>(id)) {
        LocalSettings::SetCardFrontThemeNotiClicked(id);
        if (m_UnlockThemeCardFront) {
            m_UnlockThemeCardFront->Refresh();
            ZAV::Common::GameManager::Instance().CheckNewThemeFrontNotice();
            IThemeNoticeIcon::RefreshAllMenus();
        }
    }
    if (OfferAds(row.UnlockType(), [this] { Collect_AdsItem(); })) return;
    if (!CanPreview() || !CtrTheme) return;
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
    // This changes the preview only. The choice reaches the user data when
    // Ctr_ThemeUi::BtnClick_CloseSave runs.
    CtrTheme->preId_CardFront = id;
    CtrTheme->RefreshUi();
}

void Ctr_ThemeItemCardFront::Collect_AdsItem() {
    if (!nowSkinData) return;
    StartRewardedAd(*this, Kind::kItemType, Kind::Id(*nowSkinData), [this](bool result) { GetFrontCardTheme(result); });
}

// The success step is passed on as a callback; in it Ctr_ThemeUi counts the ad and unlocks the
// skin once enough have been watched.
void Ctr_ThemeItemCardFront::GetFrontCardTheme(bool result) {
    if (!nowSkinData) return;
    const int id = Kind::Id(*nowSkinData);
    FinishRewardedAd(result, Kind::kItemType, id, [this, id] {
        if (CtrTheme) CtrTheme->Collect_CardFrontSkin(id);
    });
}
