#pragma once
// A card-back cell of the theme shop, also the preview's back: the tile and
// the back from the skin's atlas, the unlock badge and the common marks.

#include <optional>

#include "app/tables/TableRows.h"
#include "platform/scene/Component.h"
#include "ui/options/ThemeItemMarks.h"

namespace platform {
class Image;
}

class UnlockThemeCardBack;

class Ctr_ThemeItemCardBack : public platform::ComponentOf<Ctr_ThemeItemCardBack>, public ThemeItemMarks {
public:
    std::optional<AppDefine::Table_CardBackSkinData> nowSkinData;

    platform::Image* img_bg = nullptr;
    platform::Image* img_Main = nullptr;
    UnlockThemeCardBack* m_UnlockThemeCardBack = nullptr;  // optional

    void RefreshUi(int skinID);
    void BtnClick_Item();
    void Collect_AdsItem();
    void GetBackCardTheme(bool result);

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    void Awake() override;
};
