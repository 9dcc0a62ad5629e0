#pragma once
// One month of the trophy collection: its name, the trophy its clears have
// earned (with a sparkle from bronze on) and the frame of the selected month.

#include <array>

#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class LocalizedText;
}  // namespace platform

class Ctr_DailyCollectionUi;

class Ctr_DailyCollectionItem : public platform::Component {
public:
    static constexpr std::array<const char*, 12> Key_Month = {
        "KEY_MONTH_JANUARY", "KEY_MONTH_FEBRARY", "KEY_MONTH_MARCH",     "KEY_MONTH_APRIL",
        "KEY_MONTH_MAY",     "KEY_MONTH_JUNE",    "KEY_MONTH_JULY",      "KEY_MONTH_AUGUST",
        "KEY_MONTH_SEPTEMBER", "KEY_MONTH_OCTOBER", "KEY_MONTH_NOVEMBER", "KEY_MONTH_DECEMBER"};

    Ctr_DailyCollectionUi* CtrCollection = nullptr;
    platform::GameObject* Obj_NoTrophy = nullptr;
    platform::GameObject* Obj_BronzeTrophy = nullptr;
    platform::GameObject* Obj_SilverTrophy = nullptr;
    platform::GameObject* Obj_GoldTrophy = nullptr;
    platform::GameObject* Obj_Ptc = nullptr;
    platform::GameObject* Obj_Select = nullptr;
    platform::LocalizedText* LPZ_Month = nullptr;
    platform::LocalizedText* LPZ_MonthSelect = nullptr;
    int MonthNum = 1;

    void RefreshUi(int monthIdx, int collect, int dayCount, bool select);
    void BtnClick_Month();
};
