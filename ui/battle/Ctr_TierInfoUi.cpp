/*
 * Shows the user's tier and progress above a list of all tiers. RefreshUi does the whole job: it
 * builds the rows if needed, asks for the banner, then looks the user's tier up in the tier table
 * through TierProgress and fills the panels from that row and the one after it. Rows are kept in
 * items_ and reused, and their contents are rewritten when the language differs from prevTierLang.
 */
#include "ui/battle/Ctr_TierInfoUi.h"

#include "app/data/AppDataMgr.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/HudText.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/Ctr_TierInfoItem.h"
#include "ui/battle/TierProgress.h"

using screens::SetActive;


void Ctr_TierInfoUi::Start() {
    isStart = true;
    RefreshUi();
}

void Ctr_TierInfoUi::OnEnable() {
    // Until Start has run, enabling does nothing, so the first showing refreshes from Start alone.
    if (isStart) RefreshUi();
}

void Ctr_TierInfoUi::OnDisable() { screens::ShowBanner(false, kLogType); }

void Ctr_TierInfoUi::OnClickClose() { gameObject().SetActive(false); }

void Ctr_TierInfoUi::RefreshUi() {
    if (screens::CloseDuringTutorialOrClear(gameObject())) return;
    BuildTierList();
    CheckBannerAdShow();

    AppDataMgr& data = AppDataMgr::Instance();
    const auto& rows = data.TableDataList_Tier;
    const TierProgress progress = TierProgress::For(rows, data.NowUserTier(), data.Data_User.Tier_Exp.Number());
    // The list and banner are already handled at this point; only the current and next tier panels
    // keep their old contents.
    if (!progress.found()) {
        LUMO_LOG_ERROR("Ctr_TierInfoUi RefreshUi Data Null!!");
        return;
    }
    if (Scroll_Tier) Scroll_Tier->SetVerticalNormalizedPosition(1.0f);
    const size_t i = static_cast<size_t>(progress.index);
    screens::ShowTierRow(rows[i], rImg_NowTierIcon, lbl_NowTierName);
    // Both panels go off first, so exactly one is on afterwards whichever way the last refresh
    // ended.
    SetActive(Obj_PanMaxTier, false);
    SetActive(Obj_PanNextTier, false);
    if (progress.isLast) {
        SetActive(Obj_PanMaxTier, true);
        // The last tier has no following row, so rows[i + 1] below must not be reached.
        return;
    }
    SetActive(Obj_PanNextTier, true);
    screens::ShowTierRow(rows[i + 1], rImg_NextTierIcon, lbl_NextTierName);
    if (lbl_Exp) lbl_Exp->SetText(HudText::StarProgress(progress.have, progress.need));
    if (Slider_Exp) Slider_Exp->SetValueWithoutNotify(progress.Fraction());
}

void Ctr_TierInfoUi::BuildTierList() {
    const std::string& language = platform::Localization::Instance().CurrentLanguage();
    if (language == prevTierLang) return;
    prevTierLang = language;
    if (!PRF_TierItem) return;
    platform::Transform* content = PRF_TierItem->transform().parent();
    if (Scroll_Tier && Scroll_Tier->content) content = Scroll_Tier->content;
    int start = 0;
    const auto& rows = AppDataMgr::Instance().TableDataList_Tier;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are created only on the first pass or when the table has grown; otherwise the
        // existing ones are refilled.
        if (i >= items_.size()) {
            Ctr_TierInfoItem* item = platform::Instantiate(*PRF_TierItem, content);
            item->gameObject().SetActive(true);
            items_.push_back(item);
        }
        const auto& row = rows[i];
        // Each tier ends one star below its absolute_max_exp, where the next begins: maxima of 10
        // and 30 give 0 to 9 and 10 to 29.
        items_[i]->RefreshUi(row.icon_path, TierProgress::DisplayName(row), start, row.absolute_max_exp - 1);
        start = row.absolute_max_exp;
    }
}

void Ctr_TierInfoUi::CheckBannerAdShow() { screens::CheckBannerAdShow(Obj_PanBannerAdBG, kLogType); }
