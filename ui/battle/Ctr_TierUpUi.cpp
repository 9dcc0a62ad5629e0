/*
 * Fills the panel from the table row of the user's current tier, so that tier must already be the
 * new one when ShowTierUp is called. Showing the panel is left to the caller.
 */
#include "ui/battle/Ctr_TierUpUi.h"

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/battle/TierProgress.h"

void Ctr_TierUpUi::ShowTierUp() {
    AppDataMgr& data = AppDataMgr::Instance();
    const int index = TierProgress::IndexOfLevel(data.TableDataList_Tier, data.NowUserTier());
    // Without a matching row no sound plays, and the icon and name stay as they were.
    if (index < 0) {
        LUMO_LOG_ERROR("Ctr_TierUpUi Data Null!!");
        return;
    }
    const auto& row = data.TableDataList_Tier[static_cast<size_t>(index)];
    AudioMgr::Instance().PlaySFX_Key("KEY_RESULT_TIER_UP_KESDRA");
    if (rImg_tierIcon) rImg_tierIcon->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(row.icon_path));
    if (lbl_tierName) lbl_tierName->SetText(TierProgress::DisplayName(row));
}

void Ctr_TierUpUi::OnClickClose() { gameObject().SetActive(false); }
