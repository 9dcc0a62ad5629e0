/*
 * Turns stored unlock flags and the current mode into what the game menu offers, and passes clicks
 * on to the game manager or to another panel. RefreshUi picks which form of a button pair is
 * visible. Handlers that open a panel take the banner down and hand the panel to WaitForPanel,
 * which puts the banner back unless bannerAreaHide is true. The cheat handlers leave at once
 * unless InGameMgr::CHEAT_MODE is set, and those that start a game close the menu first.
 */
#include "ui/Ctr_GamePopupUi.h"

#include <charconv>
#include <optional>
#include <string>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/CommonUi.h"
#include "engine/logic/LogicManager.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/HudText.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/TierProgress.h"

using AppDefine::GameMode;
using screens::SetActive;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

void MenuMove(const std::string& status) { AppServices::Get().Log_menu_move(status); }

// The whole text must be one int: "12" gives 12, while "12a" leaves ptr short of the end and gives
// nothing. std::from_chars skips no spaces and takes no plus sign, so " 12" and "+12" fail too,
// and a number too large for int fails through ec.
std::optional<int> ParseStage(const platform::InputField* field) {
    if (!field || field->text().empty()) return std::nullopt;
    const std::string& text = field->text();
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void Ctr_GamePopupUi::Start() {
    RefreshUi();
    isStart = true;
}

void Ctr_GamePopupUi::OnEnable() {
    if (isStart) RefreshUi();
}

void Ctr_GamePopupUi::OnDisable() { screens::ShowBanner(false, kLogType); }

void Ctr_GamePopupUi::RefreshUi() {
    if (screens::CloseDuringTutorialOrClear(gameObject())) return;
    InGameMgr* mgr = InGameMgr::Instance();
    const GameMode mode = screens::SnapshotMode();
    CheckBannerAdShow();

    // The result screen writes 1 to these flags when it announces a mode, so a tier that is high
    // enough does not by itself enable the button here.
    const bool winningOpen = platform::Preferences::GetInt(Keys::MODE_WINNING_OPENED) != 0;
    SetActive(Obj_PanWinnginEnable, winningOpen);
    SetActive(Obj_PanWinningDisable, !winningOpen);
    const bool dailyOpen = platform::Preferences::GetInt(Keys::MODE_DAILY_OPENED) != 0;
    SetActive(Obj_PanDailyEnable, dailyOpen);
    SetActive(Obj_PanDailyDisable, !dailyOpen);

    const bool hasGame = mode != GameMode::None;
    SetActive(Obj_PanRetryEnable, hasGame);
    SetActive(Obj_PanRetryDisable, !hasGame);
    SetActive(Obj_PanNewGameEnable, hasGame);
    SetActive(Obj_PanNewGameDisable, !hasGame);

    SetActive(Obj_BtnOtherGame, true);
    SetActive(Obj_BattleButton, AppDataMgr::Instance().battleConfig.Common.activate);
    ShowBattleNotice(mgr && mgr->NeedToShowBattleNotice());
    if (txtCurrentABIdx)
        txtCurrentABIdx->SetText(platform::Format("{0}", platform::Preferences::GetInt(Keys::UserGroupID)));
}

void Ctr_GamePopupUi::CheckBannerAdShow() { bannerAreaHide = screens::CheckBannerAdShow(Obj_PanBannerAdBG, kLogType); }

// The callback reads bannerAreaHide when the panel closes, not when it opens, so a refresh in
// between counts. It captures this, so the task must not outlive the menu.
void Ctr_GamePopupUi::WaitForPanel(platform::GameObject* panel) {
    StartTask(screens::WaitForDeactivate(panel, [this] {
        if (!bannerAreaHide) screens::ShowBanner(true, kLogType);
    }));
}

void Ctr_GamePopupUi::OnClickWinningDeal() {
    MenuMove("games_winning");
    screens::StartNextWinningDeal();
}

void Ctr_GamePopupUi::OnClickLevelChallenge() {
    MenuMove("games_level");
    screens::ShowBanner(false, kLogType);
    InGameMgr* mgr = InGameMgr::Instance();
    WaitForPanel(mgr ? mgr->UI_PanLevelChallenge : nullptr);
}

void Ctr_GamePopupUi::OnClickDailyChallenge() {
    MenuMove("games_daily");
    screens::ShowBanner(false, kLogType);
    SetActive(Obj_DailyChallenge, true);
    InGameMgr* mgr = InGameMgr::Instance();
    WaitForPanel(mgr ? mgr->UI_PanDailyChallenge : nullptr);
}

void Ctr_GamePopupUi::OnClickBattle() {
    MenuMove("battle");
    InGameMgr* mgr = InGameMgr::Instance();
    if (mgr) mgr->ShowBattleMode();
    screens::ShowBanner(false, kLogType);
    // UI_BattlePopup is read after ShowBattleMode, so a popup that the call puts in place is the
    // one waited for.
    WaitForPanel(mgr && mgr->UI_BattlePopup ? &mgr->UI_BattlePopup->ScreenObject() : nullptr);
}

void Ctr_GamePopupUi::OnClickReplay() {
    MenuMove("games_replay");
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->Replay();
}

void Ctr_GamePopupUi::OnClickNewGame() {
    MenuMove("games_new");
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewGame();
}

void Ctr_GamePopupUi::OnClickOtherGames() {
    InGameMgr* mgr = InGameMgr::Instance();
    platform::GameObject* panel = mgr ? mgr->Obj_PanOtherGamesPopupUi : nullptr;
    // The panel is activated before the wait starts, because a wait for deactivation that begins
    // on an inactive panel could end at once and bring the banner back too early.
    SetActive(panel, true);
    screens::ShowBanner(false, kLogType);
    WaitForPanel(panel);
}

// Tells the player which tier opens a locked mode. With a minimum of 5, a player at tier 4 sees
// the name of tier 5, while a player at tier 5 or above gets no toast. The localized text of term
// serves as the format string and the tier name as its argument.
void Ctr_GamePopupUi::ShowLockedToast(int minimumTier, const char* term) {
    if (AppDataMgr::Instance().NowUserTier() >= minimumTier) return;
    const std::string tier = TierProgress::NameOfLevel(AppDataMgr::Instance().TableDataList_Tier, minimumTier);
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMiddleToastMSG(platform::Format(CommonUi::GetLocalizeTextCheckString(term), tier));
}

void Ctr_GamePopupUi::OnClickDisableWinning() {
    ShowLockedToast(AppDataMgr::Instance().NowConfigData.MinimumTireForWinning, "KEY_WINNING_OPEN_TOAST");
}

void Ctr_GamePopupUi::OnClickDisableDaily() {
    ShowLockedToast(AppDataMgr::Instance().NowConfigData.MinimumTireForDaily, "KEY_DAILY_OPEN_TOAST");
}

void Ctr_GamePopupUi::OnClickDisableNoGame() {
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMiddleToastMSG(CommonUi::GetLocalizeTextCheckString(kNoGameToastTerm));
}

void Ctr_GamePopupUi::ShowBattleNotice(bool bShow) { SetActive(Obj_Battle_Notice, bShow); }

void Ctr_GamePopupUi::OnClickClose() { gameObject().SetActive(false); }

// ---- developer controls ----

void Ctr_GamePopupUi::OnToggleCheat() {
    if (!InGameMgr::CHEAT_MODE) return;
    showCheat = !showCheat;
    UpdateCheatUI();
}

void Ctr_GamePopupUi::UpdateCheatUI() { screens::SetActiveAll(listCheatObjs, showCheat); }

namespace {

// Parses a developer stage input and starts the game of that layout.
template <class Start>
void CheatMap(Ctr_GamePopupUi& menu, const platform::InputField* field, Lumo::GAME_MODE mode, Start start) {
    if (!InGameMgr::CHEAT_MODE) return;
    // The field is parsed before anything closes, so empty or malformed input leaves the menu and
    // its controls as they were.
    const std::optional<int> stage = ParseStage(field);
    if (!stage) return;
    menu.OnToggleCheat();
    menu.OnClickClose();
    // -1 stands for a map ID with no stage in this mode. No game starts then, but the menu has
    // already closed.
    const int position = Lumo::Logic::LogicManager::Instance().GetStageByMapID(*stage, mode);
    InGameMgr* mgr = InGameMgr::Instance();
    if (position != -1 && mgr) start(*mgr, position);
}

}  // namespace

void Ctr_GamePopupUi::CHEAT_MAP_LEVEL() {
    CheatMap(*this, IF_Level, Lumo::GAME_MODE::LEVEL, [](InGameMgr& mgr, int p) { mgr.NewLevelChallenge(p); });
}

void Ctr_GamePopupUi::CHEAT_MAP_WINNING() {
    CheatMap(*this, IF_Winning, Lumo::GAME_MODE::WINNING, [](InGameMgr& mgr, int p) { mgr.NewWinningDeal(p); });
}

void Ctr_GamePopupUi::CHEAT_MAP_DAILY() {
    CheatMap(*this, IF_Daily, Lumo::GAME_MODE::DAILY, [](InGameMgr& mgr, int p) { mgr.CheatNewDailyChallenge(p); });
}

int Ctr_GamePopupUi::CheatLevelSeed(int lv) {
    switch (lv) {
    case 3: return 100014;
    case 6: return 100093;
    case 20: return 100000;
    case 33: return 100585;
    case 34: return 100127;
    default: return 0;
    }
}

void Ctr_GamePopupUi::CHEAT_OnClickAsoLevel(int lv) {
    InGameMgr* mgr = InGameMgr::Instance();
    if (!InGameMgr::CHEAT_MODE || !mgr) return;
    // These fields are set before NewLevelChallenge is called at the end, so that they are in
    // place when the new game is set up.
    mgr->useLevelSelect = true;
    mgr->stageLevelChallenge = lv;
    mgr->seedLevelSelect = CheatLevelSeed(lv);
    OnToggleCheat();
    OnClickClose();
    mgr->NewLevelChallenge(lv);
}

void Ctr_GamePopupUi::CHEAT_OnClickSetAB() {
    if (!InGameMgr::CHEAT_MODE) return;
    const std::optional<int> group = ParseStage(IF_AB);
    const int stored = platform::Preferences::GetInt(Keys::UserGroupID);
    if (!group || *group == stored) return;
    // Stored before the popup appears, so the new group holds even when the popup cannot be shown.
    // The OK button then quits the application, and txtCurrentABIdx keeps the old number until the
    // next RefreshUi.
    platform::Preferences::SetInt(Keys::UserGroupID, *group);
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup("치트", platform::Format("A/B 테스트 그룹이 {0}에서 {1}(으)로 바뀝니다.\n앱을 다시 시작합니다.", stored, *group),
                                 CommonUi::MsgButtonType::OK, [] { platform::Engine::Current().SendApplicationQuit(); });
}

void Ctr_GamePopupUi::OnClickCheatWild() {
    InGameMgr* mgr = InGameMgr::Instance();
    if (!InGameMgr::CHEAT_MODE || !mgr) return;
    // The flag lives on the game manager, so it stays set after this menu closes. The label and
    // colour are read after the flip and show the new state.
    mgr->CHEAT_allWild = !mgr->CHEAT_allWild;
    if (Txt_Cheat_Wild) Txt_Cheat_Wild->SetText(mgr->CHEAT_allWild ? "ALL WILD" : "NORMAL");
    if (Img_Cheat_Wild) Img_Cheat_Wild->SetColor(mgr->CHEAT_allWild ? platform::Color{1, 0.92f, 0.016f, 1} : platform::Color::white());
}

void Ctr_GamePopupUi::OnCheatSpeedChange() {
    if (!InGameMgr::CHEAT_MODE || !Slider_Cheat_Speed) return;
    // The scale belongs to platform::Time, not to this menu, so it stays in force after the menu
    // closes.
    platform::Time::SetTimeScale(Slider_Cheat_Speed->value());
    if (Txt_Cheat_Speed) Txt_Cheat_Speed->SetText(platform::Format("{0} x", Slider_Cheat_Speed->value()));
}
