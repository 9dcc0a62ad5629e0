/*
 * Fills the game scene's HUD from InGameMgr, the game snapshot and the user data. RefreshUi is the
 * full pass: it writes the bottom menu, then the top bar, which ends with the play information
 * when a mode is on. The narrower setters change single parts between refreshes, and what they set
 * lasts until a refresh writes the same widgets again. The click handlers only log.
 */
#include "ui/Ctr_GameMainUi.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"
#include "services/GameManager.h"
#include "services/Vexa_AppHelper.h"
#include "ui/HtmlColor.h"
#include "ui/HudText.h"
#include "ui/ScreenUtil.h"

using AppDefine::GameMode;
using screens::SetActive;
using screens::SetActiveAll;
using screens::SnapshotMode;

namespace {

// A snapshot exists, a game is on and the waste holds more than one card.
bool UndoAble() {
    const InGameMgr* mgr = InGameMgr::Instance();
    return mgr && mgr->IsUndoAble();
}

// The member of a per-copy list that is on screen, else the first one.
platform::Transform* ShownMember(const std::vector<platform::Transform*>& list) {
    // The hierarchy test also rejects a member whose own flag is on but whose parent is switched
    // off, as one orientation's copy may be.
    for (platform::Transform* member : list)
        if (member && member->gameObject().activeInHierarchy()) return member;
    // Null for an empty list, so the caller has to check the result.
    return list.empty() ? nullptr : list.front();
}

}  // namespace

void Ctr_GameMainUi::Start() {
    for (platform::Image* arrow : List_imgArrow)
        if (arrow) arrow->gameObject().SetActive(false);
    for (platform::LocalizedText* label : List_LZ_Move)
        if (label) label->gameObject().SetActive(false);
    RefreshUi();
    ChangeGameBgSkin();
}

void Ctr_GameMainUi::OnEnable() {
    // Until a first RefreshUi has set isInit, enabling writes nothing; later on it brings a
    // reshown HUD up to date.
    if (isInit) RefreshUi();
}

void Ctr_GameMainUi::RefreshUi() {
    if (List_LZP_Move.size() != List_LZ_Move.size())
        for (platform::LocalizedText* label : List_LZP_Move) List_LZ_Move.push_back(label);
    const bool battlesOn = AppDataMgr::Instance().battleConfig.Common.activate;
    SetActiveAll(Obj_BattleButton, battlesOn);
    RefreshBottomMenu();
    // Has to follow the bottom menu: when the snapshot mode is None it forces the undo button off,
    // and the other order would let RefreshBottomMenu overrule that.
    RefreshTopUi();
    if (InGameMgr::CHEAT_MODE) SetActiveAll(List_PanTestBtns, true);
    isInit = true;
}

void Ctr_GameMainUi::RefreshBottomMenu() {
    const bool undoAble = UndoAble();
    // Each button and its disabled twin get opposite values, so one of the two stands in the menu
    // at a time.
    SetActiveAll(List_ObjBtnUndo, undoAble);
    SetActiveAll(List_ObjUndoDisable, !undoAble);
    SetActiveAll(List_ObjBtnAutoPlay, false);

    const InGameMgr* mgr = InGameMgr::Instance();
    // A missing controller counts as no game: the menu highlight goes on and the hint is disabled.
    const bool noGame = !mgr || mgr->NowGameMode == GameMode::None;
    SetActiveAll(List_ObjGameLight, noGame);
    SetActiveAll(List_ObjBtnHint, !noGame);
    SetActiveAll(List_ObjHintDisable, noGame);

    if (AppServices::Get().DevMode() && txtSeed) {
        const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
        // Both a running game and a snapshot are needed; otherwise the text is emptied so that the
        // last deal's information does not linger.
        if (noGame || !snapshot) {
            txtSeed->SetText("");
        } else {
            // The deal information; a PvP game against an AI adds the AI's
            // difficulty once the battle flows report it.
            txtSeed->SetText(HudText::DealInfo(snapshot->MapID, snapshot->SeedNum, snapshot->NowDifficulty,
                                               platform::Preferences::GetInt(AppDefine::PlayerPrefsKey::UserGroupID)));
        }
    }

    SetActiveAll(List_ObjThemeLight, false);
    SetActiveAll(List_BtnOtherGames, false);
    SetActiveAll(Obj_Battle_Notify, mgr && mgr->NeedToShowBattleNotice());
    auto& manager = ZAV::Common::GameManager::Instance();
    // These checks come before RefreshThemeNotiIcon, which reads the notice state from the same
    // manager.
    manager.CheckAlreadyGetCardFrontThemeAD();
    manager.CheckNewThemeFrontNotice();
    manager.CheckNewThemeBackNotice();
    RefreshThemeNotiIcon();
}

void Ctr_GameMainUi::RefreshTopUi() {
    ChangeGameBgSkin();
    RefreshTierUI();
    // All four mode panels go off first, so the switch below only has to turn one on and a change
    // of mode leaves no old panel behind.
    SetActiveAll(List_ObjPanTutorial, false);
    SetActiveAll(List_ObjPanLevelChallenge, false);
    SetActiveAll(List_ObjPanDailyChallenge, false);
    SetActiveAll(List_ObjPanWinningChallenge, false);

    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    // The mode comes from the snapshot here, while RefreshBottomMenu asks the controller for
    // NowGameMode.
    const GameMode mode = SnapshotMode();
    if (mode == GameMode::None) {
        SetActiveAll(List_ObjTopMenu, false);
        SetActiveAll(List_ObjUndoCount, false);
        SetActiveAll(List_ObjUndoAD, false);
        SetActiveAll(List_ObjBtnUndo, false);
        SetActiveAll(List_ObjUndoDisable, true);
        // Leaves before RefreshPlayInfoUi, so the time and score texts keep their last values
        // under the hidden bar.
        return;
    }
    SetActiveAll(List_ObjTopMenu, true);
    // Undoes FadeOutTopBar. The fade is killed before alpha is written, or its next step would
    // overwrite the 1.0.
    tweenTopBar.Kill();
    if (CVG_TopBar) CVG_TopBar->alpha = 1.0f;
    // Cleared for every mode, since only a level challenge can turn it on again.
    SetActiveAll(HardLevelIcon, false);
    switch (mode) {
    case GameMode::WinningDeal: SetActiveAll(List_ObjPanWinningChallenge, true); break;
    case GameMode::DailyChallenge: {
        SetActiveAll(List_ObjPanDailyChallenge, true);
        const InGameMgr* mgr = InGameMgr::Instance();
        if (mgr) screens::SetParametersAll(List_LZP_Daily, HudText::DateParams(mgr->NowDailyTime));
        break;
    }
    case GameMode::LevelChallenge: {
        // Without a snapshot the panel shows level 0.
        const int level = snapshot ? snapshot->NowLevel : 0;
        SetActiveAll(HardLevelIcon, HudText::IsHardLevel(level));
        SetActiveAll(List_ObjPanLevelChallenge, true);
        screens::SetParameterAll(List_LZP_Level, "LEVEL", std::to_string(level));
        break;
    }
    case GameMode::Tutorial: SetActiveAll(List_ObjPanTutorial, true); break;
    default: break;  // the battle modes show no panel
    }
    RefreshPlayInfoUi();
}

void Ctr_GameMainUi::RefreshPlayInfoUi() {
    const InGameMgr* mgr = InGameMgr::Instance();
    // Without a controller both time and score are shown as for zero.
    screens::SetTextAll(Txt_Time, HudText::PlayTime(mgr ? mgr->NowTime : 0));
    screens::SetParameterAll(List_LZP_Score, "SCORE", HudText::Score(mgr ? mgr->NowScore.Number() : 0));

    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    const GameMode mode = SnapshotMode();
    if (mode == GameMode::WinningDeal && snapshot)
        screens::SetTextAll(List_Txt_Winning, HudText::WinRate(snapshot->WinRate));
    // Battle_Survival is the one mode that hides this panel; any other value shows it.
    SetActiveAll(Obj_PlayInfo, mode != GameMode::Battle_Survival);

    const HudText::UndoBadges badges = HudText::Undo(mode, snapshot ? snapshot->remainUndo : 0);
    SetActiveAll(List_ObjUndoCount, badges.showCount);
    SetActiveAll(List_ObjUndoAD, badges.showAd);
    // When writeCount is false the old count text stays, whatever the two badges above show.
    if (badges.writeCount) screens::SetTextAll(List_TxtUndoCount, badges.countText);
}

void Ctr_GameMainUi::ChangeGameBgSkin() {
    AppDataMgr& data = AppDataMgr::Instance();
    for (const auto& row : data.TableDataList_GameBgSkin) {
        // The first row with the selected id decides. If none matches, the texts keep their
        // colours.
        if (row.game_bg_skin_id != data.Data_User.Selected_GameBgSkin) continue;
        // A colour that can't be parsed falls back to white.
        const platform::Color color = ParseHtmlColor(row.arrow_color).value_or(platform::Color::white());
        for (platform::Text* text : List_Txt_Time)
            if (text) text->SetColor(color);
        for (platform::Text* text : List_Txt_Score)
            if (text) text->SetColor(color);
        return;
    }
}

void Ctr_GameMainUi::RefreshTierUI() {
    AppDataMgr& data = AppDataMgr::Instance();
    const int tier = data.NowUserTier();
    for (const auto& row : data.TableDataList_Tier) {
        if (row.level != tier) continue;
        // Fetched once and shared by every tier image; a tier without a row leaves the images as
        // they were.
        auto texture = platform::render::SpriteLibrary::Instance().GetTexture(row.icon_path);
        for (platform::Image* image : List_rImgTier)
            if (image) image->SetTexture(texture);
        return;
    }
}

void Ctr_GameMainUi::RefreshThemeNotiIcon() {
    SetActiveAll(Obj_Option_Notify, ZAV::Common::GameManager::Instance().IsNotiTheme());
}

void Ctr_GameMainUi::SetActiveUndoButton(bool bActive) {
    SetActiveAll(List_ObjBtnUndo, bActive);
    SetActiveAll(List_ObjUndoDisable, !bActive);
}

void Ctr_GameMainUi::SetActiveHintButton(bool bActive) {
    SetActiveAll(List_ObjBtnHint, bActive);
    SetActiveAll(List_ObjHintDisable, !bActive);
}

void Ctr_GameMainUi::ShowGameMenuHighlight() { SetActiveAll(List_ObjGameLight, true); }

void Ctr_GameMainUi::HideGameMenuHighlight() { SetActiveAll(List_ObjGameLight, false); }

void Ctr_GameMainUi::SetVisibleBottomMenu(bool _view) { SetActiveAll(List_PanBottomMenuRoot, _view); }

void Ctr_GameMainUi::FadeOutTopBar(float _delay, float _time) {
    // Switched on first, as a fade on an inactive bar would not be seen. The fade ends at alpha 0
    // but leaves the objects active.
    SetActiveAll(List_ObjTopMenu, true);
    if (!CVG_TopBar) return;
    tweenTopBar.Kill();
    // Kept in tweenTopBar so that a later fade or RefreshTopUi can stop it.
    tweenTopBar = platform::tween::Fade(*CVG_TopBar, 0.0f, _time).SetLink(gameObject().AliveToken());
    if (_delay > 0) tweenTopBar.SetDelay(_delay);
}

void Ctr_GameMainUi::RefreshPvpRemainTime(float remainSec) {
    // Writes the same widgets as the play time in RefreshPlayInfoUi, so the call made last is the
    // one on screen.
    screens::SetTextAll(Txt_Time, HudText::PvpRemainTime(remainSec));
}

void Ctr_GameMainUi::SetActiveBattleGrade(bool bShow) {
    if (bShow) {
        const int grade = AppDataMgr::Instance().NowUserBattleGrade();
        // Grades count from 1 and icons from 0: grade 3 lights icon 2 only, and grade 0 or one
        // past the list lights none.
        for (size_t i = 0; i < List_ObjGradeIcon.size(); ++i)
            SetActive(List_ObjGradeIcon[i], grade == static_cast<int>(i) + 1);
    }
    // The icon is chosen before the panel appears; hiding the panel leaves the icons untouched.
    SetActive(Obj_BattleGrade, bShow);
}

void Ctr_GameMainUi::SetActivePvpBoard(bool bShow) { SetActive(Obj_Pvp_GameBoard, bShow); }

void Ctr_GameMainUi::ShowPvpDisconnected(bool bShow) { SetActive(Obj_Pvp_Disconnected, bShow); }

void Ctr_GameMainUi::ShowBattleUndoBtn(bool bShow) {
    if (Btn_BattleUndo) Btn_BattleUndo->gameObject().SetActive(bShow);
}

void Ctr_GameMainUi::SetInteractableBattleUndo(bool bInteractable) {
    // The button and its canvas group are optional independently of each other; the halved alpha
    // is what dims the control.
    if (Btn_BattleUndo) Btn_BattleUndo->SetInteractable(bInteractable);
    if (CavGrp_BattleUndoBtn) CavGrp_BattleUndoBtn->alpha = bInteractable ? 1.0f : 0.5f;
}

void Ctr_GameMainUi::SetBattleUndoPrice(int price) {
    if (Txt_BattleUndoPrice) Txt_BattleUndoPrice->SetText(HudText::BattleUndoPrice(price));
}

void Ctr_GameMainUi::ShowTestButton(bool bShow) {
    // Outside CHEAT_MODE the call has no effect in either direction, so it doesn't hide the panels
    // either.
    if (InGameMgr::CHEAT_MODE) SetActiveAll(List_PanTestBtns, bShow);
}

platform::Transform* Ctr_GameMainUi::ScorePivot() { return ShownMember(tr_ScorePivot); }

void Ctr_GameMainUi::OnClickOptionBtn() { AppServices::Get().Log_menu_move("option"); }

void Ctr_GameMainUi::OnClickThemeBtn() { AppServices::Get().Log_menu_move("theme"); }

void Ctr_GameMainUi::OnClickGamesBtn() {
    // This button reports two events: the menu being shown, with "button" as its argument, and
    // then the menu move that the other handlers log too.
    Vexa_AppHelper::Instance().Log_game_menu_show("button");
    AppServices::Get().Log_menu_move("games");
}

void Ctr_GameMainUi::OnClickTier() { AppServices::Get().Log_menu_move("tier"); }

void Ctr_GameMainUi::OnClickBattle() { AppServices::Get().Log_menu_move("pvp"); }
