#pragma once
// The local best-score screen: the data manager's records, highest first,
// one pooled row each.

#include "platform/scene/Component.h"

namespace platform {
class ScrollRect;
class Transform;
}  // namespace platform

class Ctr_OptGameScoreItem;

class Ctr_OptGameScoreUi : public platform::Component {
public:
    platform::ScrollRect* Scroll_Record = nullptr;
    Ctr_OptGameScoreItem* PRF_RecordItem = nullptr;  // the template
    platform::Transform* TR_PoolItem = nullptr;
    bool isStart = false;

    void RefreshUi();
    Ctr_OptGameScoreItem* GetPool_Item();

protected:
    void OnEnable() override;
};
