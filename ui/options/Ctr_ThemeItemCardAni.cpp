/*
 * Draws one card-animation cell: RefreshUi looks the row up by id, keeps it and shows its
 * thumbnail with the marks hidden, and a tap plays the click sound and does nothing more.
 */
#include "ui/options/Ctr_ThemeItemCardAni.h"

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Image.h"
#include "platform/ui/Button.h"
#include "ui/options/ThemeCardArt.h"

namespace {

void Hide(platform::GameObject* object) {
    if (object) object->SetActive(false);
}

}  // namespace

void Ctr_ThemeItemCardAni::Awake() {
    if (btn_Item) btn_Item->onClick.AddListener([this] { BtnClick_Item(); });
}

void Ctr_ThemeItemCardAni::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(img_Main);
    map.Remap(Obj_Selected);
    map.Remap(Obj_NotCollect);
    map.Remap(Obj_Ads);
    map.Remap(Obj_New);
    map.Remap(btn_Item);
}

void Ctr_ThemeItemCardAni::RefreshUi(int skinID) {
    // The old row is dropped before the search, so an unknown id leaves the cell without a row;
    // the picture drawn before stays as it was.
    nowSkinData.reset();
    for (const auto& row : AppDataMgr::Instance().TableDataList_CardAnimation) {
        if (row.card_animation_id != skinID) continue;
        // The row is copied, so the cell holds no pointer into the table.
        nowSkinData = row;
        break;
    }
    if (!nowSkinData) {
        LUMO_LOG_ERROR("Ctr_ThemeItemCardAni RefreshUi Not Data Set!");
        return;
    }
    theme_art::SetPicture(img_Main, theme_art::AtlasSprite(nowSkinData->atlas_path, nowSkinData->thumbnail_name));
    Hide(Obj_Ads);
    Hide(Obj_NotCollect);
    Hide(Obj_Selected);
}

void Ctr_ThemeItemCardAni::BtnClick_Item() {
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
}
