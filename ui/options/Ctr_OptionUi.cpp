/*
 * Runs the options panel: its switches, links, sub-panels and the sign-in. The switch states live
 * in Preferences, not in the panel, so a tap flips the stored value, passes it on where something
 * has to react, and redraws from the store. Sub-panels opened through OpenOverBanner hide the
 * banner until they close. Sign-in is a chain: BtnClick_Login obtains the account id,
 * SuccessLogin_Platform saves it and starts LoadDB_UserData, which compares the cloud data, hands
 * the guest's ranks to the account and ends in UserLoginComplete.
 */
#include "ui/options/Ctr_OptionUi.h"

#include <memory>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/define/RankingData.h"
#include "app/title/TitleMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/device/Locale.h"
#include "platform/device/UrlOpener.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "play/InGameMgr.h"
#include "services/GameManager.h"
#include "ui/ScreenUtil.h"

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using platform::Preferences;
using screens::SetActiveAll;

// Flips a 0/1 preference and keeps it on disk at once.
int Flip(std::string_view key) {
    // Anything other than 1, a missing key included, counts as 0, so the first flip of an unset
    // preference stores 1.
    const int value = Preferences::GetInt(key, 0) == 1 ? 0 : 1;
    Preferences::SetInt(key, value);
    Preferences::Save();
    return value;
}

void PlayClick() {
    // Without an audio manager the tap is simply silent; the handlers go on as usual.
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlayClickSFX();
}

// The dated notices are written in Korean only: they are shown on Korean devices.
constexpr const char* kPushAgreedToast = "{0:0000}년 {1:00}월 {2:00}일 광고성 정보가\n수신 동의 처리되었습니다.";
constexpr const char* kPushRefusedToast = "{0:0000}년 {1:00}월 {2:00}일 광고성 정보가\n수신 거부 처리되었습니다.";

}  // namespace

// ---- switches ----

int Ctr_OptionUi::ToggleBgm() {
    // The key stores "off", so 1 means muted and an unset key means the music plays. The effects
    // switch below follows the same rule.
    const int value = Flip(Key::OptBGM_Off);
    AudioMgr::Instance().SetMuteBGM(value == 1);
    return value;
}

int Ctr_OptionUi::ToggleSfx() {
    const int value = Flip(Key::OptSFX_Off);
    AudioMgr::Instance().SetMuteSFX(value == 1);
    return value;
}

int Ctr_OptionUi::ToggleAutoHint() {
    const int value = Flip(Key::OptAutoHint_On);
    // Without a running game only the preference changes; with one, the new value also takes
    // effect at once.
    if (InGameMgr* game = InGameMgr::Instance()) game->SetAutoHint(value == 1);
    return value;
}

// Only the preference is written here; BtnClick_Push sets the flag that later brings up the
// notice.
int Ctr_OptionUi::TogglePush() { return Flip(Key::OptPush_Use); }

void Ctr_OptionUi::ShowSwitch(std::string_view key, const std::vector<platform::GameObject*>& on,
                              const std::vector<platform::GameObject*>& off, bool onWhenOne) {
    const bool one = Preferences::GetInt(key, 0) == 1;
    // onWhenOne tells which way the key is worded. OptBGM_Off at 1 with onWhenOne false gives isOn
    // false and shows the "off" objects; OptAutoHint_On at 1 with onWhenOne true shows the "on"
    // objects.
    const bool isOn = onWhenOne ? one : !one;
    SetActiveAll(on, isOn);
    SetActiveAll(off, !isOn);
}

void Ctr_OptionUi::DrawSwitches() {
    ShowSwitch(Key::OptBGM_Off, List_ObjBgmOn, List_ObjBgmOff, false);
    ShowSwitch(Key::OptSFX_Off, List_ObjSfxOn, List_ObjSfxOff, false);
    ShowSwitch(Key::OptAutoHint_On, List_ObjAutoHintOn, List_ObjAutoHintOff, true);
    ShowSwitch(Key::OptPush_Use, List_ObjPushOn, List_ObjPushOff, true);
}

void Ctr_OptionUi::BtnClick_Bgm() {
    PlayClick();
    ToggleBgm();
    ShowSwitch(Key::OptBGM_Off, List_ObjBgmOn, List_ObjBgmOff, false);
}

void Ctr_OptionUi::BtnClick_SFX() {
    // The click is requested before the switch is flipped, so it falls under the old mute state.
    PlayClick();
    ToggleSfx();
    ShowSwitch(Key::OptSFX_Off, List_ObjSfxOn, List_ObjSfxOff, false);
}

void Ctr_OptionUi::BtnClick_AutoHint() {
    PlayClick();
    ToggleAutoHint();
    ShowSwitch(Key::OptAutoHint_On, List_ObjAutoHintOn, List_ObjAutoHintOff, true);
}

void Ctr_OptionUi::BtnClick_Push() {
    PlayClick();
    TogglePush();
    // Set by a tap, not by comparing values: two taps that end at the original setting still count
    // as a change for BtnClick_Close.
    isPushChanged = true;
    ShowSwitch(Key::OptPush_Use, List_ObjPushOn, List_ObjPushOff, true);
}

// ---- showing ----

void Ctr_OptionUi::OnEnable() {
    for (platform::ScrollRect* scroll : List_ScrollOption)
        if (scroll) scroll->SetVerticalNormalizedPosition(1.0f);
    // Must run before a sub-panel can be opened, because OpenOverBanner relies on the
    // bannerAreaHide it sets.
    CheckBannerAdShow();
    RefreshUi();
    isStart = true;
}

void Ctr_OptionUi::OnDisable() {
    // The check keeps Instance() from being called when the manager does not exist, for example
    // while everything is being torn down.
    if (AppDataMgr::isExist()) AppDataMgr::Instance().ShowBannerAd(false, kLogType);
}

void Ctr_OptionUi::CheckBannerAdShow() { bannerAreaHide = screens::CheckBannerAdShow(Obj_BannerArea, kLogType); }

void Ctr_OptionUi::RefreshUi() {
    // A true result ends the refresh here, leaving the switches, platform objects and login
    // buttons as they were.
    if (screens::CloseDuringTutorialOrClear(gameObject())) return;
    // Forgets an earlier push change, so a refresh between the tap and the closing would also drop
    // the notice.
    isPushChanged = false;
    DrawSwitches();
    const bool android = InGameMgr::IsAndroid();
    SetActiveAll(List_ObjPlatformAOS, android);
    SetActiveAll(List_ObjPlatformIOS, !android);
    // SuccessLogin_Platform stores this id, so after one sign-in the login buttons stay disabled
    // on later showings too.
    const bool neverSignedIn = Preferences::GetString(Key::LoginPlatformID, "").empty();
    for (platform::Button* button : List_BtnLogin)
        if (button) button->SetInteractable(neverSignedIn);
    RefreshThemeNotiIcon();
}

void Ctr_OptionUi::RefreshThemeNotiIcon() {
    screens::SetActive(Obj_ThemeNotice, ZAV::Common::GameManager::Instance().IsNotiTheme());
}

// ---- links ----

std::string Ctr_OptionUi::PrivacyUrl() {
    // The setting holds the host alone; the scheme and the path are added below. An empty host
    // gives an empty string, which the caller has to take as "no page".
    const std::string host = platform::Settings::Instance().GetString(kSettingPolicyHost, "");
    if (host.empty()) {
        LUMO_LOG_ERROR(std::string("Ctr_OptionUi: the setting ") + kSettingPolicyHost + " is empty; no privacy page");
        return {};
    }
    return "https://" + host + kPrivacyPath;
}

namespace {

// A link that reached no program is told, as the consent panel tells it.
void TellUnopened(const char* term) {
    if (CommonUi* common = CommonUi::Instance()) common->ShowToastMSG(CommonUi::GetLocalizeTextCheckString(term));
}

}  // namespace

void Ctr_OptionUi::BtnClick_Customer() {
    PlayClick();
    const std::string title = platform::Settings::Instance().GetString(kSettingGameTitle, "Lumo Solitaire");
    // The mail carries the game title, the user id and the app version. The callback speaks up
    // only on failure; a mail that opened needs no message.
    AppServices::Get().Send_MailCS(title, AppDataMgr::Instance().Data_User.UserID, TitleMgr::AppVersion(),
                                   [](bool opened) {
                                       if (opened) return;
                                       LUMO_LOG_ERROR("Ctr_OptionUi: the support mail could not be opened");
                                       TellUnopened(kMailFailedTerm);
                                   });
}

void Ctr_OptionUi::BtnClick_Privacy() {
    PlayClick();
    const std::string url = PrivacyUrl();
    // Without an address there is nothing to open, so the player is told here and the opener is
    // never called.
    if (url.empty()) {
        TellUnopened(kLinkFailedTerm);
        return;
    }
    // The opener takes https pages only and never hands the link to a shell.
    platform::device::UrlOpener::Instance().Open(url, [](bool opened) {
        if (opened) return;
        LUMO_LOG_ERROR("Ctr_OptionUi: the privacy page could not be opened");
        TellUnopened(kLinkFailedTerm);
    });
}

// ---- closing and the screens it opens ----

std::string Ctr_OptionUi::PushToastText(bool agreed, const platform::DateTime& date) {
    // Month and day are padded to two digits, so month 3 and day 5 appear as 03 and 05.
    return platform::Format(agreed ? kPushAgreedToast : kPushRefusedToast, date.Year(), date.Month(), date.Day());
}

void Ctr_OptionUi::BtnClick_Close() {
    // This only decides on the notice: it needs a push tap since the last refresh and Korean as
    // the device language. The agreed or refused wording follows the preference as it stands now,
    // not the tap.
    if (!isPushChanged || platform::device::SystemLanguageName() != "Korean") return;
    CommonUi* ui = CommonUi::Instance();
    if (!ui) return;
    ui->ShowUpperToastMSG(PushToastText(Preferences::GetInt(Key::OptPush_Use, 0) == 1, platform::DateTime::Now()));
}

platform::Task Ctr_OptionUi::WaitForDeactivate(platform::GameObject* target, std::function<void()> onFinished) {
    return screens::WaitForDeactivate(target, std::move(onFinished));
}

void Ctr_OptionUi::OpenOverBanner(platform::GameObject* target) {
    if (!target) return;
    target->transform().SetAsLastSibling();  // over this panel
    // Activated before the wait below starts, since that wait is for the target's deactivation.
    target->SetActive(true);
    screens::ShowBanner(false, kLogType);
    StartTask(WaitForDeactivate(target, [this] {
        // The banner comes back only if this panel has room for it. The flag is read when the
        // target closes, not when it opens.
        if (!bannerAreaHide) screens::ShowBanner(true, kLogType);
    }));
}

void Ctr_OptionUi::OnClickTheme() {
    AppServices::Get().Log_menu_move("option_theme");
    InGameMgr* game = InGameMgr::Instance();
    // The theme panel belongs to the game controller, not to this panel. Without a controller the
    // target is null and OpenOverBanner does nothing.
    OpenOverBanner(game ? game->Obj_PanThemeUi : nullptr);
}

void Ctr_OptionUi::OnClickStatistics() {
    AppServices::Get().Log_menu_move("option_statistics");
    OpenOverBanner(Obj_PanStatistics);
}

// Only the menu move is logged here; this handler opens no panel, and neither does the next one.
void Ctr_OptionUi::OnClickLanguage() { AppServices::Get().Log_menu_move("option_language"); }

void Ctr_OptionUi::OnClickHowToPaly() { AppServices::Get().Log_menu_move("option_howtoplay"); }

// ---- sign-in ----

void Ctr_OptionUi::BtnClick_Login() {
    PlayClick();
    CommonUi* ui = CommonUi::Instance();
    if (!ui) return;
    ui->ShowMsgAlertPopup(
        "KEY_CODE_SOCAL_LOGIN_NOTIFY", CommonUi::MsgButtonType::OK_No,
        [this] {
            // The overlay raised here has to come down on both paths: the failure branch below
            // removes it, and after a success UserLoginComplete does, once the whole load has run.
            if (CommonUi* loading = CommonUi::Instance()) loading->SetVisibleLoading(true);
            AppServices::Get().Init_GPGS_AGC([this](bool ok) {
                if (!ok) {
                    if (CommonUi* box = CommonUi::Instance()) {
                        box->SetVisibleLoading(false);
                        box->ShowMsgAlertPopup("KEY_CODE_FAILUR_SOCAIL_LOGIN", CommonUi::MsgButtonType::OK, {}, {}, {},
                                               "KEY_CODE_BUTTON_YES");
                    }
                    return;
                }
                // The id must be in the user data first, because SuccessLogin_Platform writes it
                // to the preferences from there.
                AppDataMgr::Instance().Data_User.UserID = AppServices::Get().Vexa_UserID();
                SuccessLogin_Platform();
                AppServices::Get().OverWriteGuestBattleRank();
            });
        },
        {}, {}, "KEY_BUTTON_LOGIN", "KEY_BUTTON_LATER");
}

void Ctr_OptionUi::SuccessLogin_Platform() {
    // Disabled at once, before the load starts, so that a second sign-in cannot be started from
    // these buttons meanwhile.
    for (platform::Button* button : List_BtnLogin)
        if (button) button->SetInteractable(false);
    Preferences::SetString(Key::LoginPlatformID, AppDataMgr::Instance().Data_User.UserID);
    Preferences::Save();
    // The task runs on the game controller, so closing this panel (the back
    // key) mid-way never leaves the loading overlay up.
    platform::Component* host = InGameMgr::Instance();
    // Without an active controller the panel hosts the task itself.
    if (!host || !host->gameObject().activeInHierarchy()) host = this;
    loginTask_ = host->StartTask(LoadDB_UserData());
}

// Waits for the cloud answer, then brings the device into line with the account in steps spread
// over several frames. A failed load skips only the comparison; the ranks, the mode unlocking and
// the closing step still follow.
platform::Task Ctr_OptionUi::LoadDB_UserData() {
    AppDataMgr& data = AppDataMgr::Instance();
    struct Answer {
        bool ended = false;
        bool ok = false;
        std::optional<std::string> text;
    };
    // The callback holds its own share of the answer, so a reply that arrives after this coroutine
    // is gone still writes to live memory.
    auto answer = std::make_shared<Answer>();
    data.LoadDB_UserData([answer](const CloudLoadResult& result) {
        answer->ended = true;
        answer->ok = result.ok;
        if (result.ok) answer->text = result.text;
    });
    // The wait holds a plain pointer: the frame keeps the shared state alive.
    co_await platform::WaitUntil([state = answer.get()] { return state->ended; });
    co_await platform::NextFrame();

    const std::string nickname = AppServices::Get().Vexa_Nickname();
    // An empty nickname leaves the present one in place. This must come before the rank steps,
    // which copy NickName into the rows.
    if (!nickname.empty()) data.Data_User.NickName = nickname;
    if (answer->ok) {
        co_await platform::WaitSeconds(0.1f);
        // The user data is written back to the cloud only when the comparison asks for it.
        if (data.NeedSaveLoadDBDataCompaire(answer->text, true)) {
            data.SaveDB_UserData();
            co_await platform::WaitSeconds(0.2f);
        }
    }
    co_await platform::NextFrame();

    UploadLocalRankCategory(data.Data_Ranking.Level);
    co_await platform::NextFrame();
    UploadLocalRankCategory(data.Data_Ranking.Daily);
    co_await platform::NextFrame();
    UploadLocalRankCategory(data.Data_Ranking.Winning);
    // The handed-over rows and the queue are kept on disk and sent at once: a
    // restart must neither bring the device id back into the boards nor lose
    // the queued entries.
    data.SaveRankUploadData();
    data.SaveRankingData();
    if (InGameMgr* game = InGameMgr::Instance()) game->StartRankUploadWalk();
    co_await platform::NextFrame();

    // Read after the comparison, so that the tier reflects the user data as it stands then. A tier
    // equal to the minimum is enough, and a mode is only ever switched from 0 to 1, never closed
    // again.
    const int tier = data.NowUserTier();
    if (tier >= data.NowConfigData.MinimumTireForWinning && Preferences::GetInt(Key::MODE_WINNING_OPENED, 0) == 0)
        Preferences::SetInt(Key::MODE_WINNING_OPENED, 1);
    if (tier >= data.NowConfigData.MinimumTireForDaily && Preferences::GetInt(Key::MODE_DAILY_OPENED, 0) == 0)
        Preferences::SetInt(Key::MODE_DAILY_OPENED, 1);
    Preferences::Save();
    UserLoginComplete();
}

void Ctr_OptionUi::UploadLocalRankCategory(AppDefine::RankCategoryData& category) {
    using Direction = AppDataMgrTypes::SortingDirection;
    // The direction says which value is better: high for scores and streaks (DESC), low for times
    // (ASC).
    UploadLocalRankGroup(category.Score, category.categoryID, Direction::DESC);
    UploadLocalRankGroup(category.Time, category.categoryID, Direction::ASC);
    UploadLocalRankGroup(category.Streak, category.categoryID, Direction::DESC);
}

void Ctr_OptionUi::UploadLocalRankGroup(AppDefine::RankGroupData& group, AppDataMgrTypes::Rank_CategoryID categoryID,
                                        AppDataMgrTypes::SortingDirection direction) {
    const std::string guest = AppServices::Get().ev_uuid();
    // Without a guest id no row can be claimed; the comparison below would otherwise match rows
    // whose uid is empty.
    if (guest.empty()) return;
    AppDataMgr& data = AppDataMgr::Instance();
    for (const auto& row : group.Ranking) {
        // Empty slots and other players' rows are passed over; the first row with the guest's id
        // is the one handed over.
        if (!row || row->uid != guest) continue;
        data.AddUploadRankData(AppDefine::RankUploadData(row->value, group.groupID, categoryID, direction));
        row->name = data.Data_User.NickName;
        row->uid = data.Data_User.UserID;
        // One upload per group is enough, and leaving here also keeps the fallback below from
        // queuing a second value.
        return;
    }
    // The guest's best fell off a full board below its 20th row; MyRank keeps it.
    if (const std::optional<int32_t> best = group.OwnBestBeyondRows())
        data.AddUploadRankData(AppDefine::RankUploadData(*best, group.groupID, categoryID, direction));
}

// Last step of the sign-in: takes down the overlay raised in BtnClick_Login before showing the
// success popup, then redraws the main menu, since the user data and the opened modes may have
// changed.
void Ctr_OptionUi::UserLoginComplete() {
    if (CommonUi* ui = CommonUi::Instance()) {
        ui->SetVisibleLoading(false);
        ui->ShowMsgTextPopup("KEY_CODE_TITLE_OPTION", "KEY_CODE_SOCAIL_LOGIN_SUCCESS", CommonUi::MsgButtonType::OK, {},
                             {}, {}, "KEY_CODE_BUTTON_YES");
    }
    if (InGameMgr* game = InGameMgr::Instance())
        if (game->Ui_MainMenu) game->Ui_MainMenu->RefreshUi();
}
