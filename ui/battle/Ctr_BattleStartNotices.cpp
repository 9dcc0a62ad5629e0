/*
 * Fills the two notices shown as a battle starts, one with both players' names and grade icons,
 * the other with the number of players. Each Show writes its widgets first and then hands OnFinish
 * on to Begin.
 */
#include <memory>
#include <utility>

#include "app/ui/CommonUi.h"
#include "app/util/GameUtils.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/battle/Ctr_PvpStartNotice.h"
#include "ui/battle/Ctr_SurvivalStartNotice.h"

namespace {

void PlainName(platform::Text* text, const std::string& name) {
    if (!text) return;
    text->supportRichText = false;  // a name is text, never markup
    text->SetText(name);
}

// The sprite may arrive after the notice is gone, so the callback tests the token before touching
// the image. The token belongs to the notice's object, so the image has to live at least as long
// as that object.
void GradeIcon(platform::Image* image, int grade, const std::weak_ptr<const bool>& alive) {
    if (!image) return;
    GameUtils::GetBattleGradeSprite(grade, [image, alive](std::shared_ptr<const platform::render::Sprite> sprite) {
        if (!alive.expired()) image->SetSprite(std::move(sprite));
    });
}

}  // namespace

void Ctr_PvpStartNotice::Show(const std::string& name, int grade, const std::string& otherName, int otherGrade,
                              std::function<void()> OnFinish) {
    PlainName(txtMyName, name);
    PlainName(txtOtherName, otherName);
    GradeIcon(imgMyBattleGrade, grade, gameObject().AliveToken());
    GradeIcon(imgOtherBattleGrade, otherGrade, gameObject().AliveToken());
    Begin(std::move(OnFinish));
}

void Ctr_SurvivalStartNotice::Show(int playerCount, std::function<void()> OnFinish) {
    // The count goes in as the second argument, after the localized label, and only its part of
    // the text is coloured.
    if (txtPlayerCount)
        txtPlayerCount->SetText(platform::Format("{0}: <color='#4aefe9'>{1}</color>",
                                                 CommonUi::GetLocalizeTextCheckString("KEY_BATTLE_TOTAL_OTHER"),
                                                 playerCount));
    Begin(std::move(OnFinish));
}
