#pragma once
// The language screen: one pooled item per enabled language, in the order
// the localisation lists them.

#include "platform/scene/Component.h"

namespace platform {
class Transform;
}

class Ctr_OptLanguageItem;

class Ctr_OptLanguageUi : public platform::Component {
public:
    Ctr_OptLanguageItem* PRF_LanguageItem = nullptr;  // the template
    platform::Transform* TR_PoolItem = nullptr;       // parent of the idle items
    platform::Transform* TR_NodeGrid = nullptr;       // parent of the shown items
    bool isStart = false;

    void RefreshUi();
    Ctr_OptLanguageItem* GetPool_Item();

protected:
    void OnEnable() override;
};
