#pragma once
// The daily result: after a daily deal earns its star, the month's calendar
// appears with a crown over it; the crown shrinks into the day just cleared,
// the month's gauge grows by that day, and the calendar slides away. Then
// its finish event runs (in the game scene: the month trophy or the result
// screen) and it closes itself.

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/tween/Tween.h"

#include <functional>

namespace platform {
class CanvasGroup;
class GameObject;
class Image;
class LocalizedText;
class RectTransform;
class Slider;
class Text;
class Transform;
}  // namespace platform

class Ctr_DailyChallengeItemDay;

class Ctr_DailyResultUi : public platform::Component {
public:
    static constexpr float kOpenTime = 0.35f;   // seconds the calendar and crown take to appear
    static constexpr float kCrownScale = 0.3f;  // the crown's size when it lands on the day
    static constexpr float kCalendarDrop = -80; // where the calendar slides on leaving (local y)

    std::function<Ctr_DailyChallengeItemDay&(platform::Transform& parent)> PRF_ItemDay;
    platform::Transform* TR_DayContent = nullptr;
    platform::Image* rImg_Bg = nullptr;
    platform::CanvasGroup* CVG_PanCrown = nullptr;
    platform::CanvasGroup* CVG_PanDaily = nullptr;
    platform::GameObject* Obj_CrownToday = nullptr;
    platform::GameObject* Obj_CrownOther = nullptr;
    platform::GameObject* Obj_FxTouch = nullptr;
    platform::LocalizedText* LZP_SelectDate = nullptr;
    platform::Text* lbl_Collect = nullptr;
    platform::Slider* Slider_Collect = nullptr;
    platform::Event<> Callback_Finish;
    int indexSelectDay = -1;
    bool isStart = false;
    bool isSelectDayIsToday = false;
    platform::RectTransform* RTR_FillArea = nullptr;
    platform::RectTransform* RTR_TrophyBronze = nullptr;
    platform::RectTransform* RTR_TrophySilver = nullptr;
    platform::RectTransform* RTR_TrophyGold = nullptr;
    int clearCount = 0;
    int daysInMonth = 0;

    void RefreshUi();
    void OnFinish_OpenPanDaily();
    void OnFinish_FadeCrown();

    // The gauge before and after this clear (the small correction keeps the
    // fill off a trophy mark it has not reached, and on the mark it reaches).
    static float GaugeStart(int clears, int days);
    static float GaugeEnd(int clears, int days);

    std::vector<Ctr_DailyChallengeItemDay*> Cells() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlayOpening();
    void KillSequences();

    platform::Vector3 dailyHome_;  // the calendar panel's place, restored at every showing
    platform::tween::Sequence seqOpen_, seqCrown_, seqFade_;
};
