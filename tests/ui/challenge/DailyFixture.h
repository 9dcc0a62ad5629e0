#pragma once
// The classic screens with a device date chosen per case: the test clock is
// set to noon UTC of that day, so the local date is that day in any time zone
// within eleven hours of UTC. Clear records are written as the stage clear
// writes them.

#include <string>
#include <vector>

#include "app/define/DailyChallengeData.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Transform.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"

namespace ui_test {

class DailyFixture : public ScreensFixture {
protected:
    static void SetToday(int year, int month, int day) {
        platform::Clock::SetTestNow(platform::DateTime(year, month, day, 12, 0, 0, platform::DateTimeKind::Utc).ToUnixMillis());
    }
    void AddClear(int year, int month, int day, bool onTheDay = true) {
        AppDefine::DailyChallengeData record;
        record.Challenge_Date = platform::DateTime(year, month, day);
        record.IsClearOnTargetDay = onTheDay;
        Data().Data_User.Data_DailyChallenge.push_back(record);
    }
    void ClearDays(int year, int month, int count) {
        for (int day = 1; day <= count; ++day) AddClear(year, month, day);
    }
    static std::string TextOf(const platform::Component* widget) {
        const auto* text = widget ? widget->gameObject().GetComponent<platform::Text>() : nullptr;
        return text ? text->text() : "";
    }
    std::string MessageText() { return Common().isShowMgsPopup() ? Common().lbl_msgText->text() : ""; }
};

inline platform::Transform* FindDeep(platform::Transform& root, std::string_view name) {
    for (int i = 0; i < root.childCount(); ++i) {
        platform::Transform& child = root.GetChild(i);
        if (child.gameObject().name() == name) return &child;
        if (platform::Transform* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

inline bool Shown(const platform::GameObject* object) { return object && object->activeSelf(); }

}  // namespace ui_test
