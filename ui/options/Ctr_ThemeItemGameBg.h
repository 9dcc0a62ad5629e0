#pragma once
// A background cell of the theme shop: the thumbnail (for a "WOS" background
// its overlay over a square tinted with the row's colour), the unlock badge
// and the common marks. Backgrounds have no tier acknowledgement step, and
// only a background unlocked by ads is offered an ad.

#include <optional>

#include "app/tables/TableRows.h"
#include "platform/scene/Component.h"
#include "ui/options/ThemeItemMarks.h"

namespace platform {
class GameObject;
class Image;
}  // namespace platform

class UnlockThemeGameBg;

class Ctr_ThemeItemGameBg : public platform::ComponentOf<Ctr_ThemeItemGameBg>, public ThemeItemMarks {
public:
    std::optional<AppDefine::Table_GameBgSkinData> nowSkinData;

    platform::Image* img_Main = nullptr;
    platform::Image* WOS = nullptr;       // the tinted square
    platform::Image* WOSTheme = nullptr;  // the overlay laid on it
    UnlockThemeGameBg* m_UnlockThemeGameBG = nullptr;  // optional

    void RefreshUi(int skinID);
    void BtnClick_Item();
    void Collect_AdsItem();
    void GetThemeItemGameBg(bool result);

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    void Awake() override;
};
