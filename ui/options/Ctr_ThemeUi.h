#pragma once
// The theme shop: four tabs (card fronts, card backs, backgrounds, card
// animations) over pooled cells, and a live preview of the choice. A choice
// is only a preview id until the close-and-save button stores it as the
// user's selection, redraws the board and writes the device save; hiding the
// panel any other way drops it. Skins unlocked by ads are owned and saved at
// once (the cells' collect step), whether or not the panel is then saved.
//
// Cells are pooled per kind and layout: a refresh parks every cell of both
// views in its pool and takes them again, so a tab change makes cells only
// when that list is longer than any shown before in that layout.

#include <string>
#include <vector>

#include "app/define/AppDefineEnums.h"
#include "platform/scene/Component.h"
#include "ui/options/IThemeNoticeIcon.h"

class Ctr_ThemeItemCardAni;
class Ctr_ThemeItemCardBack;
class Ctr_ThemeItemCardFront;
class Ctr_ThemeItemGameBg;

namespace platform {
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Toggle;
class Transform;
}  // namespace platform

class Ctr_ThemeUi : public platform::Component, public IThemeNoticeIcon {
public:
    enum class TabType : int { CardFront = 0, CardBack = 1, GameBg = 2, CardAnimation = 3 };

    // Object-name prefixes that say which pool a parked cell goes back to.
    static constexpr const char* kPrefixCardFront = "ItemCardFront";
    static constexpr const char* kPrefixCardBack = "ItemCardBack";
    static constexpr const char* kPrefixGameBg = "ItemGameBg";
    static constexpr const char* kPrefixCardAni = "ItemCardAni";

    TabType NowTab = TabType::CardFront;
    int preId_CardFront = 0;
    int preId_CardBack = 0;
    int preId_GameBg = 0;
    std::string adsKey_Theme;  // the game clock at the last opening
    bool isStart = false;
    bool vaildAppEvt = false;  // off while the opening resets the tab toggles

    // ---- scene-wired ----
    std::vector<Ctr_ThemeItemCardFront*> List_previewItemCardFront_A;
    std::vector<Ctr_ThemeItemCardFront*> List_previewItemCardFront_J;
    std::vector<Ctr_ThemeItemCardFront*> List_previewItemCardFront_Q;
    std::vector<Ctr_ThemeItemCardFront*> List_previewItemCardFront_K;
    std::vector<Ctr_ThemeItemCardBack*> List_previewItemCardBack;
    std::vector<platform::Image*> List_previewImgGameBg;
    std::vector<platform::Image*> List_previewImgGameBgWOS;
    std::vector<platform::Image*> List_previewImgGameBgWOSTheme;
    // Hidden at every opening; nothing shows them.
    std::vector<platform::GameObject*> List_ObjPremiumPreview;

    Ctr_ThemeItemCardFront* PRF_ItemCardFront = nullptr;
    Ctr_ThemeItemCardFront* PRF_ItemCardFront_Landscape = nullptr;
    Ctr_ThemeItemCardBack* PRF_ItemCardBack = nullptr;
    Ctr_ThemeItemCardBack* PRF_ItemCardBack_Landscape = nullptr;
    Ctr_ThemeItemGameBg* PRF_ItemGameBG = nullptr;
    Ctr_ThemeItemGameBg* PRF_ItemGameBG_Landscape = nullptr;
    Ctr_ThemeItemCardAni* PRF_ItemCardAni = nullptr;
    Ctr_ThemeItemCardAni* PRF_ItemCardAni_Landscape = nullptr;
    platform::Transform* Pool_ItemCardFront = nullptr;
    platform::Transform* Pool_ItemCardFront_Landscape = nullptr;
    platform::Transform* Pool_ItemCardBack = nullptr;
    platform::Transform* Pool_ItemCardBack_Landscape = nullptr;
    platform::Transform* Pool_ItemGameBg = nullptr;
    platform::Transform* Pool_ItemGameBg_Landscape = nullptr;
    platform::Transform* Pool_ItemCardAni = nullptr;
    platform::Transform* Pool_ItemCardAni_Landscape = nullptr;

    platform::ScrollRect* Scroll_Item = nullptr;
    platform::RectTransform* RTR_ContentCard = nullptr;
    platform::ScrollRect* Scroll_Item_Landscape = nullptr;  // may be absent
    platform::RectTransform* RTR_ContentCard_Landscape = nullptr;

    std::vector<platform::Toggle*> List_ToggleCardFront;
    std::vector<platform::Toggle*> List_ToggleCardBack;
    std::vector<platform::Toggle*> List_ToggleCardBG;
    std::vector<platform::Toggle*> List_ToggleCardAni;  // never reset by the panel

    // The notice dots of the card-front, card-back and background tabs.
    std::vector<platform::GameObject*> List_ObjNotiCardFront;
    std::vector<platform::GameObject*> List_ObjNotiCardBack;
    std::vector<platform::GameObject*> List_ObjNotiCardBG;

    // ---- operations ----
    void InitView();
    void SetPreviewId();
    void RefreshUi();
    void Refresh_PreviewUi();
    void SetPerviewFrontCardInfo(const std::vector<Ctr_ThemeItemCardFront*>& list, int number,
                                 AppDefine::CardType suit);
    template <class T>
    T* GetPool_Item(platform::Transform* pool, T* prefab);

    void ChangeTab_CardFront(bool on);
    void ChangeTab_CardBack(bool on);
    void ChangeTab_GameBg(bool on);
    void ChangeTab_CardAni(bool on);
    void Change_CardFrontSkin(int id);
    void Change_CardBackSkin(int id);
    void Change_GameBgSkin(int id);
    void Collect_CardFrontSkin(int id);
    void Collect_CardBackSkin(int id);
    void Collect_GameBgSkin(int id);
    void RefreshThemeNotiIcon() override;
    void BtnClick_CloseSave();

    // Cells made from the templates so far (a pooled tab change makes none).
    int CellsCreated() const { return cellsCreated_; }

protected:
    void OnEnable() override;
    void Start() override;

private:
    void ChangeTab(TabType tab, bool on, const std::vector<platform::Toggle*>& toggles, const char* logType);
    void ParkCells(platform::RectTransform* content, bool landscape);
    void FillList(platform::RectTransform* content, bool landscape);
    template <class Kind>
    bool CollectAd(int id, int& previewId);
    void ShowCollectSuccess();

    int cellsCreated_ = 0;
};
