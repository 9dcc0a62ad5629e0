/*
 * Fills one tier row from values its screen hands over and keeps the row's first star count, which
 * the cheat action later writes into the user's tier experience before refreshing the screen.
 */
#include "ui/battle/Ctr_TierInfoItem.h"

#include "app/data/AppDataMgr.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/HudText.h"
#include "ui/battle/Ctr_TierInfoUi.h"

void Ctr_TierInfoItem::Awake() {
    if (Obj_CheatClearBtn) Obj_CheatClearBtn->SetActive(InGameMgr::CHEAT_MODE);
}

void Ctr_TierInfoItem::RefreshUi(const std::string& _textureUrl, const std::string& _tierName, int _starStart,
                                 int _starMax) {
    _cheatMinStar = _starStart;
    if (rImg_Icon) rImg_Icon->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(_textureUrl));
    if (lbl_TierName) lbl_TierName->SetText(_tierName);
    if (lbl_StarPoint) lbl_StarPoint->SetText(HudText::StarRange(_starStart, _starMax));
}

void Ctr_TierInfoItem::CHEAT_CLEAR_TIER() {
    // Checked here as well as in Awake, so a call that does not come through the hidden button
    // changes nothing.
    if (!InGameMgr::CHEAT_MODE) return;
    AppDataMgr::Instance().Data_User.Tier_Exp.SetNumber(_cheatMinStar);
    for (Ctr_TierInfoUi* screen : platform::FindObjectsOfType<Ctr_TierInfoUi>(true))
        if (screen->gameObject().name() == Ctr_TierInfoUi::kObjectName) screen->RefreshUi();
}

// Every object pointer of the row passes through the map, so a new pointer field needs a line
// here; _cheatMinStar is a plain number and needs none.
void Ctr_TierInfoItem::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(rImg_Icon);
    map.Remap(lbl_TierName);
    map.Remap(lbl_StarPoint);
    map.Remap(Obj_CheatClearBtn);
}
