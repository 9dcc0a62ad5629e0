#pragma once
// The other-games page: every showing lists the data manager's more-games
// entries (one item each, taken from the pool or copied from the template)
// and scrolls the list back to the top; with no entry it says there is none.

#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class ScrollRect;
class Transform;
}  // namespace platform

class Ctr_OtherGamePageItem;

class Ctr_OtherGamePageUi : public platform::Component {
public:
    Ctr_OtherGamePageUi() = default;

    platform::ScrollRect* Scroll_Games = nullptr;
    platform::ScrollRect* Scroll_Games_Landscape = nullptr;
    Ctr_OtherGamePageItem* PRF_OtherGameItem = nullptr;            // item templates
    Ctr_OtherGamePageItem* PRF_OtherGameItem_Landscape = nullptr;
    platform::Transform* TR_PoolItem = nullptr;                    // parents of spare items
    platform::Transform* TR_PoolItem_Landscape = nullptr;
    platform::Transform* TR_Content = nullptr;                     // parent of the listed items
    platform::GameObject* Obj_Empty = nullptr;                     // says so when there is nothing to list
    bool isStart = false;
    std::vector<Ctr_OtherGamePageItem*> listItems;                 // the items listed now

    // Lists the more-games entries; the items of an earlier listing go back to the pool.
    void RefreshList();

    // The first spare item, or a new copy of the template when there is none
    // (null without a template).
    Ctr_OtherGamePageItem* GetPool_Item();
    Ctr_OtherGamePageItem* GetPool_Item_Landscape();
    void RefreshUi_Landscape() {}

protected:
    void OnEnable() override;
    void Start() override;

private:
    void ScrollToTop();
    static Ctr_OtherGamePageItem* PoolItem(platform::Transform* pool, Ctr_OtherGamePageItem* prefab);
};
