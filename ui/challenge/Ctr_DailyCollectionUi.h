#pragma once
// The trophy collection of the daily challenge: a year's twelve months, each
// with the trophy it has earned, and for the selected month its clears and
// what the next trophy needs. Portrait and landscape each have their own
// month list; both are refreshed together. Each showing starts at the
// current year and month (the device's local date).

#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "app/ui/IPopupInterface.h"

namespace platform {
class GameObject;
class LocalizedText;
class ScrollRect;
class Text;
class Transform;
}  // namespace platform

class Ctr_DailyCollectionItem;

class Ctr_DailyCollectionUi : public platform::Component, public IPopupInterface {
public:
    static constexpr float kScrollTime = 0.2f;
    static constexpr float kFirstScrollDelay = 0.1f;

    int Select_Year = 0;
    int Select_Month = 1;
    platform::ScrollRect* Scroll_Collection = nullptr;
    platform::ScrollRect* Scroll_Collection_Landscape = nullptr;
    std::function<Ctr_DailyCollectionItem&(platform::Transform& parent)> PRF_Item;
    std::function<Ctr_DailyCollectionItem&(platform::Transform& parent)> PRF_Item_Landscape;
    std::vector<Ctr_DailyCollectionItem*> List_CollectionItem;
    std::vector<Ctr_DailyCollectionItem*> List_CollectionItem_Landscape;
    std::vector<platform::Text*> List_lblSelectYear;
    std::vector<platform::LocalizedText*> List_LZPDate;
    std::vector<platform::LocalizedText*> List_LZPNowCollect;
    std::vector<platform::LocalizedText*> List_LZPLeftCollect;
    std::vector<platform::GameObject*> List_TextLeftCollect;
    std::vector<platform::GameObject*> List_TextCompleteCollect;
    std::vector<platform::GameObject*> List_ObjNoTrophy;
    std::vector<platform::GameObject*> List_ObjBronzeTrophy;
    std::vector<platform::GameObject*> List_ObjSilverTrophy;
    std::vector<platform::GameObject*> List_ObjGoldTrophy;
    std::vector<platform::GameObject*> List_PtcTrophy;
    bool isStart = false;

    void InitView();
    void RefreshUi();
    void SetScrollPos();
    static int GetCollectCount_YearMonth(int year, int month);
    void BtnClick_YearPreview();
    void BtnClick_YearNext();
    void ChangeMonthSelect(int month);
    // The scene's close control and the back key.
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static void FillList(platform::ScrollRect* scroll, const std::function<Ctr_DailyCollectionItem&(platform::Transform&)>& make,
                         std::vector<Ctr_DailyCollectionItem*>& items, Ctr_DailyCollectionUi& owner);
};
