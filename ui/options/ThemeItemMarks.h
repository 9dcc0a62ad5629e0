#pragma once
// What the card-front, card-back and background cells of the theme shop share:
// the six marks (selected, locked, ads, gift, premium, new), the panel they
// belong to, and the steps written once for the three kinds: the common marks
// of a refresh, the gift tap, the ads prompt and the rewarded ad's road to the
// panel's collect step.
//
// A free skin (price type 0 or 1) becomes owned the first time a cell draws
// it, in memory only, and shows selected only from the next refresh: the
// pass that adds it returns before the selection test.

#include <functional>
#include <string>

#include "app/tables/TableRows.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "ui/options/ThemeKinds.h"

class Ctr_ThemeUi;

namespace platform {
class Button;
class Component;
class ObjectMap;
}  // namespace platform

struct ThemeItemMarks {
    platform::GameObject* Obj_Selected = nullptr;  // null in the preview's cells
    platform::GameObject* Obj_NotCollect = nullptr;
    platform::GameObject* Obj_Ads = nullptr;
    platform::GameObject* Obj_Gift = nullptr;
    platform::GameObject* Obj_Premium = nullptr;
    platform::GameObject* Obj_New = nullptr;  // left as the template has it
    platform::Button* btn_Item = nullptr;     // the cell's tap
    Ctr_ThemeUi* CtrTheme = nullptr;

    // A preview cell has no selection mark and stops after its picture.
    bool IsPreviewCell() const { return Obj_Selected == nullptr; }
    static bool Shown(const platform::GameObject* object);

    void RemapMarks(const platform::ObjectMap& map);
    // Hooks the tap to `onTap` (a copied button has no listeners).
    void WireTap(const std::function<void()>& onTap);

    // The common marks of a front, back or background cell.
    template <class Kind>
    void DrawCommonMarks(const typename Kind::Row& row, int previewId);
    // Tap step 1: the kind's first tap on a price-type-1 skin ends its gift marks.
    template <class Kind>
    void TouchGift(const typename Kind::Row& row);
    // Tap step 3: with the ads mark shown, the click and, for a skin unlocked
    // by ads, the prompt whose OK starts `collect` a frame later. True when
    // the ads mark was shown (the tap ends there).
    bool OfferAds(AppDefine::ECardUnlockType unlock, std::function<void()> collect) const;
    // Tap step 4: an owned skin that is not selected becomes the preview.
    bool CanPreview() const { return !Shown(Obj_NotCollect) && !Shown(Obj_Selected); }

    // The rewarded ad for skin `id` of item type `itemType`; `completion`
    // gets the ad's result (only while `owner` lives).
    void StartRewardedAd(platform::Component& owner, std::string_view itemType, int id,
                         std::function<void(bool)> completion) const;
    // The ad's completion: the loading overlay goes, then "ads_end" and
    // `collect`, or the failure message.
    void FinishRewardedAd(bool result, std::string_view itemType, int id, const std::function<void()>& collect) const;

private:
    void ShowMarks(bool gift, bool selected, bool locked, bool ads);
};

template <class Kind>
void ThemeItemMarks::DrawCommonMarks(const typename Kind::Row& row, int previewId) {
    const int id = Kind::Id(row);
    const bool gift = platform::Preferences::GetInt(Kind::GiftKey()) != 1 && row.price_type == 1;
    if (theme_kind::IsOwned<Kind>(id)) {
        ShowMarks(gift, id == previewId, false, false);
        return;
    }
    if (row.price_type == 0 || row.price_type == 1) {
        theme_kind::AddOwned<Kind>(id);  // saved with the next save of the user data
        ShowMarks(gift, false, false, false);
        return;
    }
    ShowMarks(gift, false, true, row.price_type == 2);
}

template <class Kind>
void ThemeItemMarks::TouchGift(const typename Kind::Row& row) {
    if (row.price_type != 1 || platform::Preferences::GetInt(Kind::GiftKey()) != 0) return;
    platform::Preferences::SetInt(Kind::GiftKey(), 1);
    if (Obj_Gift) Obj_Gift->SetActive(false);
}
