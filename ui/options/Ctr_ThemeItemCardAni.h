#pragma once
// A card-animation cell of the theme shop: only the thumbnail. Animations
// are listed, never selected, owned or unlocked, so the cell shows no mark
// and a tap only clicks.

#include <optional>

#include "app/tables/TableRows.h"
#include "platform/scene/Component.h"

class Ctr_ThemeUi;

namespace platform {
class Button;
class GameObject;
class Image;
}  // namespace platform

class Ctr_ThemeItemCardAni : public platform::ComponentOf<Ctr_ThemeItemCardAni> {
public:
    std::optional<AppDefine::Table_CardAnimationData> nowSkinData;

    platform::Image* img_Main = nullptr;
    platform::GameObject* Obj_Selected = nullptr;
    platform::GameObject* Obj_NotCollect = nullptr;
    platform::GameObject* Obj_Ads = nullptr;
    platform::GameObject* Obj_New = nullptr;
    platform::Button* btn_Item = nullptr;
    Ctr_ThemeUi* CtrTheme = nullptr;

    void RefreshUi(int skinID);
    void BtnClick_Item();
    void Collect_AdsItem() {}

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    void Awake() override;
};
