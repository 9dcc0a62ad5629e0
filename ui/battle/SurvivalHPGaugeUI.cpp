/*
 * Shows one participant's hit points and rank. Initialize picks which of the two looks and which
 * developer parts are visible; SetValue and SetRank then update the numbers. Parts that weren't
 * assigned are skipped.
 */
#include "ui/battle/SurvivalHPGaugeUI.h"

#include <string>

#include "app/AppServices.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

void SetActive(platform::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// The rank number: green for the leader, grey for everyone else.
constexpr platform::Color kLeaderRank{143 / 255.0f, 234 / 255.0f, 0 / 255.0f, 1};
constexpr platform::Color kOtherRank{194 / 255.0f, 202 / 255.0f, 193 / 255.0f, 1};

}  // namespace

void SurvivalHPGaugeUI::Initialize(bool isAI, bool isMine) {
    mine = isMine;
    const bool dev = AppServices::Get().DevMode();
    SetActive(Obj_MyRank, isMine);
    if (imgMyGauge) imgMyGauge->gameObject().SetActive(isMine);
    SetActive(Obj_OtherRank, !isMine);
    if (imgOtherGauge) imgOtherGauge->gameObject().SetActive(!isMine);
    if (DEV_txtHP) DEV_txtHP->gameObject().SetActive(dev);
    SetActive(DEV_objAI, isAI && dev);
}

// Takes a fraction, not points: 0.256 fills about a quarter and reads "25.60/100" in developer
// mode. Both bars get it, as Initialize leaves just one of them visible.
void SurvivalHPGaugeUI::SetValue(float rate) {
    hpRate = rate;
    if (imgMyGauge) imgMyGauge->SetFillAmount(rate);
    if (imgOtherGauge) imgOtherGauge->SetFillAmount(rate);
    if (DEV_txtHP && AppServices::Get().DevMode()) DEV_txtHP->SetText(platform::Format("{0:0.00}/100", rate * 100));
}

void SurvivalHPGaugeUI::SetRank(int32_t value) {
    rank = value;
    // The rank is stored above even when there is no text to show it.
    if (!txtRank) return;
    txtRank->SetText(std::to_string(value));
    txtRank->SetColor(value == 1 ? kLeaderRank : kOtherRank);
}
