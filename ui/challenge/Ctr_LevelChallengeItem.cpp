/*
 * Dresses a pooled level button from the player's last cleared level and answers its taps. A
 * refresh hides both faces and both stars, then picks one of three looks: locked, next to play or
 * cleared. A tap relies on what the last refresh left showing, so the button must be refreshed
 * before it is used.
 */
#include "ui/challenge/Ctr_LevelChallengeItem.h"

#include <string>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/HudText.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

using screens::SetActive;

void Ctr_LevelChallengeItem::RefreshUi(int idx, int level, bool disabled) {
    Level = level;
    comingSoon_ = disabled;
    SetActive(Obj_Hard, HudText::IsHardLevel(level));
    SetActive(Obj_PanLock, false);
    SetActive(Obj_PanUnLock, false);
    SetActive(Obj_imgClearStar, false);
    SetActive(Obj_imgEmptyStar, false);
    SetActive(Obj_NowLevelPTC, false);

    const int lastClear = AppDataMgr::Instance().Data_User.LastClearLevel.Number();
    // With 12 levels cleared, 13 is open and 14 is locked; a placeholder is locked whatever its
    // number.
    if (disabled || level > lastClear + 1) {
        // The number and picture under the hidden face keep what this pooled button showed before.
        SetActive(Obj_PanLock, true);
        if (Img_Lock) Img_Lock->SetColor(disabled ? kLockGrey : platform::Color::white());
        return;
    }
    SetActive(Obj_PanUnLock, true);
    if (img_Main && !List_SprMain.empty()) img_Main->SetSprite(List_SprMain[static_cast<size_t>(idx) % List_SprMain.size()]);
    if (lbl_Level) lbl_Level->SetText(std::to_string(level));
    if (level == lastClear + 1) {
        SetActive(Obj_imgEmptyStar, true);
        SetActive(Obj_NowLevelPTC, true);
    } else {
        SetActive(Obj_imgClearStar, true);
    }
}

// Asks the padlock object itself, so the answer to a tap matches the face on screen.
bool Ctr_LevelChallengeItem::IsLockedShown() const { return Obj_PanLock && Obj_PanLock->activeSelf(); }

void Ctr_LevelChallengeItem::BtnClick_Level() {
    if (IsLockedShown()) {
        TellLocked();
        return;
    }
    AudioMgr::Instance().PlayClickSFX();
    if (CtrLevelChallengeUi) CtrLevelChallengeUi->SelectLevelChallenge(Level);
}

// A locked level says which level opens the way; a level of a chapter still
// to come says the chapters are coming.
void Ctr_LevelChallengeItem::TellLocked() const {
    CommonUi* common = CommonUi::Instance();
    if (!common) return;
    if (comingSoon_) {
        common->ShowMiddleToastMSG(CommonUi::GetLocalizeTextCheckString("KEY_LEVELCHALLENGE_CANNOT_NEXT"));
        return;
    }
    // LevelToPlay prefers a level game in progress, so the toast may name a level other than the
    // last cleared plus one.
    const std::string next = std::to_string(Ctr_LevelChallengeUi::LevelToPlay());
    common->ShowMiddleToastMSG(platform::Format(CommonUi::GetLocalizeTextCheckString(kLockedTerm), next));
}
