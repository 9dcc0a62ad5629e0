/*
 * Runs the popup that shows the card skin unlocked at the player's current tier. A showing goes
 * through RefreshUi, called by Start the first time and by OnEnable afterwards: it hides the old
 * pictures, lets SetSprites pick and draw the gift, then starts two sound timers and a delayed
 * fade. The end of the fade calls SetAutoDisable, which hides the popup; without a canvas group a
 * third timer makes that call. OnDisable stops timers and fade, so a popup closed early leaves
 * none of them running.
 */
#include "ui/options/Ctr_SkinGiftPopup.h"

#include <string>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/NameTables.h"
#include "app/util/GameUtils.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "ui/options/ThemeCardArt.h"

namespace {

void Show(platform::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}

void SetAtlasSprite(platform::Image* image, const std::string& atlas, const std::string& sprite) {
    if (!image) return;
    image->SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(atlas, sprite));
}

// A face piece is cut to its ink; it goes on its own share of the card.
void SetCardPiece(platform::Image* image, const std::string& atlas, const std::string& sprite) {
    theme_art::SetCardPiece(image, theme_art::AtlasSprite(atlas, sprite));
}

void PlaySound(std::string_view key) { AudioMgr::Instance().PlaySFX_Key(key); }

}  // namespace

// On the first showing isStart is still false and the refresh is left to Start, so the sounds and
// the fade are not begun twice.
void Ctr_SkinGiftPopup::OnEnable() {
    if (isStart) RefreshUi();
}

void Ctr_SkinGiftPopup::Start() {
    isStart = true;
    RefreshUi();
}

void Ctr_SkinGiftPopup::OnDisable() {
    CancelInvoke();
    fade_.Kill();
}

void Ctr_SkinGiftPopup::RefreshUi() {
    Show(Obj_GiftFront, false);
    Show(Obj_GiftBack, false);
    Show(Obj_GiftGameBG, false);
    Show(Obj_GiftAni, false);
    if (lbl_LevelGift) lbl_LevelGift->gameObject().SetActive(false);
    // The last fade ended at alpha 0; without this reset a second showing would be invisible.
    if (CVG_Popup) CVG_Popup->alpha = 1.0f;

    SetSprites();

    // A second showing starts the schedule again rather than adding to it.
    CancelInvoke();
    fade_.Kill();
    PlaySound("KEY_GAME_START_PROGRESS_MORVANE");
    // With the default delays the box sound comes at 2.0 s, the gift sound at 2.5 s, and the fade
    // runs from 4.0 s to 4.5 s.
    Invoke(kTimerBoxOpen, [this] { PlaySFX_BoxOpen(); }, PlayOpenSoundDelay);
    Invoke(kTimerGiftShow, [this] { PlaySFX_GiftShow(); }, PlayGiftShowSoundDelay);
    if (!CVG_Popup) {
        // With no group to fade, the popup stays up for the wait plus the fade time, 4.0 + 0.5 =
        // 4.5 s by default, as long as it would with the fade.
        Invoke("SetAutoDisable", [this] { SetAutoDisable(); }, AutoDisableTime + kFadeTime);
        return;
    }
    fade_ = platform::tween::Fade(*CVG_Popup, 0.0f, kFadeTime)
                .SetDelay(AutoDisableTime)
                .SetEase(platform::tween::Ease::Linear)
                .SetLink(gameObject().AliveToken())
                .OnComplete([this] { SetAutoDisable(); });
}

// Neither loop stops at a match, so the last matching row wins, and a matching back wins over a
// front because the backs are read second. With no match giftId stays -1 and both gift objects
// stay hidden, while the sounds and the fade still run.
void Ctr_SkinGiftPopup::SetSprites() {
    AppDataMgr& data = AppDataMgr::Instance();
    const int tier = data.NowUserTier();
    int giftId = -1;
    bool giftIsBack = false;
    for (const auto& row : data.TableDataList_CardFrontSkin) {
        if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && row.UnlockValue == tier) {
            giftId = row.card_front_skin_id;
            giftIsBack = false;
        }
    }
    for (const auto& row : data.TableDataList_CardBackSkin) {
        if (row.UnlockType() == AppDefine::ECardUnlockType::Tier && row.UnlockValue == tier) {
            giftId = row.card_back_skin_id;
            giftIsBack = true;
        }
    }
    if (giftId < 0) return;
    if (giftIsBack)
        ShowBackGift(giftId);
    else
        ShowFrontGift(giftId);
}

void Ctr_SkinGiftPopup::ShowBackGift(int skinId) {
    for (const auto& row : AppDataMgr::Instance().TableDataList_CardBackSkin) {
        if (row.card_back_skin_id != skinId) continue;
        SetAtlasSprite(img_GiftBack_BG, row.atlas_path, row.skin_bg_name);
        SetAtlasSprite(img_GiftBack, row.atlas_path, row.skin_name);
        Show(Obj_GiftBack, true);
        return;
    }
}

void Ctr_SkinGiftPopup::ShowFrontGift(int skinId) {
    AppDataMgr& data = AppDataMgr::Instance();
    for (const auto& skin : data.TableDataList_CardFrontSkin) {
        if (skin.card_front_skin_id != skinId) continue;
        std::string mainName, typeName, numName, mainBgName;
        // The gift is drawn as the king of spades. Only mainName is taken from this call; the
        // background, number and suit names come from the king's row in the card table below.
        GameUtils::GetCardSpriteNames(AppDefine::CardType::Spade, 13, skin.skin_type, mainName, typeName, numName,
                                      mainBgName);
        SetCardPiece(img_GiftFront_King, skin.atlas_path, mainName);
        for (const auto& card : data.TableDataList_Card) {
            if (card.card_number != "Num_13" || card.card_type != AppDefine::CardTypeName::Spade) continue;
            SetCardPiece(img_GiftFront_BG, skin.atlas_path, card.bg_skin_name);
            SetCardPiece(img_GiftFront_K, skin.atlas_path, card.number_icon_name);
            SetCardPiece(img_GiftFront_Shape, skin.atlas_path, card.type_icon_name);
            break;
        }
        Show(Obj_GiftFront, true);
        return;
    }
}

void Ctr_SkinGiftPopup::PlaySFX_BoxOpen() { PlaySound("KEY_RESULT_SHOW_CROWN_MORVANE"); }

void Ctr_SkinGiftPopup::PlaySFX_GiftShow() { PlaySound("KEY_RESULT_TIER_UP_MORVANE"); }

void Ctr_SkinGiftPopup::SetAutoDisable() {
    // These objects are hidden one by one besides the popup itself. Deactivating the popup comes
    // last.
    for (platform::GameObject* object : List_Obj_Disable) Show(object, false);
    gameObject().SetActive(false);
}
