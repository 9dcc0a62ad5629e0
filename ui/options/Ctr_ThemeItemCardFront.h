#pragma once
// A card-front cell of the theme shop, also the preview's Ace, Jack, Queen
// and King: one card of the skin drawn from its atlas, the unlock badge and
// the common marks. A tap on a tier skin it owns acknowledges its NEW mark
// and recounts the menus' theme notices.

#include <optional>

#include "app/define/AppDefineEnums.h"
#include "app/tables/TableRows.h"
#include "platform/scene/Component.h"
#include "ui/options/ThemeItemMarks.h"

namespace platform {
class Image;
}

class UnlockThemeCardFront;

class Ctr_ThemeItemCardFront : public platform::ComponentOf<Ctr_ThemeItemCardFront>, public ThemeItemMarks {
public:
    std::optional<AppDefine::Table_CardFrontSkinData> nowSkinData;
    int cardNum = 13;
    AppDefine::CardType cardType = AppDefine::CardType::Spade;

    platform::Image* img_bg = nullptr;
    platform::Image* img_Main = nullptr;
    platform::Image* img_Number = nullptr;
    platform::Image* img_Type = nullptr;
    platform::Image* img_MainBG = nullptr;
    UnlockThemeCardFront* m_UnlockThemeCardFront = nullptr;  // optional

    void RefreshUi(int skinID, int cardNum, AppDefine::CardType cardType);
    // Keeps the number and suit shown before (`cardID` is not used).
    void RefreshUi(int skinID, int cardID);
    void RefreshUi_Content();
    void BtnClick_Item();
    void Collect_AdsItem();
    void GetFrontCardTheme(bool result);

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    void Awake() override;

private:
    void FindRow(int skinID);
};
