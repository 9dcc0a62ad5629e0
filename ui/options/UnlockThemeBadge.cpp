/*
 * Draws a theme cell's unlock state by hiding the optional parts, then showing those its unlock
 * kind needs; Remap passes the same five pointers through an object map.
 */
#include "ui/options/UnlockThemeBadge.h"

#include "app/data/AppDataMgr.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Text.h"
#include "ui/HudText.h"

namespace {

void Show(platform::GameObject* object, bool show) {
    if (object) object->SetActive(show);
}

}  // namespace

void UnlockThemeBadgeParts::Draw(AppDefine::ECardUnlockType unlock, int unlockValue, int adCount,
                                 bool acknowledged) const {
    // Hidden first because the cell may be redrawn with another row, and kinds in the default case
    // show nothing.
    Show(Obj_AdProgress, false);
    Show(Obj_Tier, false);
    Show(Obj_New, false);
    switch (unlock) {
    case AppDefine::ECardUnlockType::Tier:
        if (lbl_Tier) lbl_Tier->SetText(HudText::TranslateWithNumber("KEY_TIER_ROOK", unlockValue));
        Show(Obj_Tier, true);
        // With unlockValue 3, tiers 3 and up show the icon until acknowledged; below 3 it stays
        // hidden.
        if (AppDataMgr::Instance().NowUserTier() >= unlockValue) Show(Obj_New, !acknowledged);
        break;
    case AppDefine::ECardUnlockType::WatchAD:
        // The count is not clamped: 2 of 5 reads "2/5".
        if (lbl_AdProgress) lbl_AdProgress->SetText(platform::Format("{0}/{1}", adCount, unlockValue));
        Show(Obj_AdProgress, true);
        break;
    default: break;
    }
}

// A pointer added to the struct needs a line here too.
void UnlockThemeBadgeParts::Remap(const platform::ObjectMap& map) {
    map.Remap(Obj_AdProgress);
    map.Remap(lbl_AdProgress);
    map.Remap(Obj_Tier);
    map.Remap(lbl_Tier);
    map.Remap(Obj_New);
}
