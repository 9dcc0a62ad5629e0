/*
 * Drives the title scene from start to the loading of the game scene. Start launches LoadGame, a
 * coroutine that goes through the start-up steps strictly in order, polling a completion flag
 * after most of them, while Update keeps the portrait or landscape panel in line with the screen.
 * The order matters: consent comes before the save files are loaded, and these come before the
 * sign-in and the login properties, which use Data_User. Most waits have no time limit, so a step
 * that never completes holds the title screen; the sign-in is the exception, with its own
 * countdown.
 */
#include "app/title/TitleMgr.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/title/AppDataMgrStartup.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/device/Locale.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

namespace Key = AppDefine::PlayerPrefsKey;
using platform::Preferences;

constexpr const char* kRegistDateKey = "DATEREGISTUSER";
// The one form the registration date is written and read in, whatever the
// device's culture.
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
// 1/60 s frames add up to whole seconds only within float error.
constexpr float kTimeEpsilon = 1e-5f;

}  // namespace

std::string TitleMgr::AppVersion() { return platform::Settings::Instance().GetString("app.version", "1.0.0"); }

void TitleMgr::Start() {
    // Set before SetOrientationView, which reads this member and not the screen; Update later
    // compares against it.
    curOrientation = platform::Screen::orientation();
    SetOrientationView();
    const std::string version = AppVersion();
    for (platform::Text* label : List_lblVersion)
        if (label) label->SetText("v" + version);
    SetProgressSlider(0);
    m_loadTask = StartTask(LoadGame());
}

void TitleMgr::Update() {
    const platform::ScreenOrientation orientation = platform::Screen::orientation();
    if (orientation == curOrientation) return;
    curOrientation = orientation;
    SetOrientationView();
}

void TitleMgr::SetOrientationView() {
    const bool landscape = platform::Screen::IsLandscape(curOrientation);
    if (Obj_PanTitle) Obj_PanTitle->SetActive(!landscape);
    if (Obj_PanTitleLandscape) Obj_PanTitleLandscape->SetActive(landscape);
}

void TitleMgr::SetProgressSlider(float _val) {
    // The portrait and landscape layouts can have their own bars and labels, so the setters write
    // to whole lists and skip unwired entries.
    for (platform::Slider* bar : List_SliderProgress)
        if (bar) bar->SetValue(_val);
}

void TitleMgr::SetProgressText(const std::string& _txt) {
    for (platform::Text* label : List_lblProgress)
        if (label) label->SetText(_txt);
}

void TitleMgr::AdvanceProgress() {
    // LoadGame calls this six times in a full run. A step added or removed there changes the
    // count, and kProgressSteps has to follow for the bar to end in the same place.
    m_progress += 1;
    SetProgressSlider(m_progress / kProgressSteps);
}

void TitleMgr::ShowStep(const char* term) {
    m_progressTerm = term;
    SetProgressText(CommonUi::GetLocalizeTextCheckString(term));
}

void TitleMgr::ApplyLanguage() {
    std::string language = Preferences::GetString(Key::OptLanguage);
    if (language.empty()) {
        language = platform::device::SystemLanguageName();
        // Stored on the first run, even when the game has no terms for it. Later starts read the
        // stored name, so changing the device language has no effect while the key is filled.
        Preferences::SetString(Key::OptLanguage, language);
        Preferences::Save();
    }
    auto& l10n = platform::Localization::Instance();
    // A language the game has no terms for keeps the default one.
    if (l10n.HasLanguage(language)) l10n.SetCurrentLanguage(language);
}

platform::Task TitleMgr::LoadGame() {
    // This reference is held across all the waits below, so the data manager must outlive the
    // coroutine.
    AppDataMgr& data = AppDataMgr::Instance();

    // 1. Language.
    ApplyLanguage();
    co_await platform::NextFrame();

    // 2. The services facade.
    ShowStep(kStepTerms[0]);
    // Cleared before the call, because InitHelper might call back at once; clearing it afterwards
    // would wipe that answer and the wait would never end.
    m_helperCalledBack = false;
    AppServices::Get().InitHelper(false, [this] { m_helperCalledBack = true; });
    co_await platform::WaitUntil([this] { return m_helperCalledBack; });

    // 3. The services' SDKs and the ad counters.
    AdvanceProgress();
    ShowStep(kStepTerms[1]);
    AppDataMgrStartup::HelperSDKLoad(data);
    // Waits for the SDKs, not for the end of the named task, which continues with its events and
    // ad counters after the same condition.
    co_await platform::WaitUntil([] { return AppServices::Get().LoadSdkComplete(); });

    // 4. The configuration.
    data.LoadDB_Config();
    co_await platform::WaitUntil([&data] { return data.LoadDbCompleted; });

    // 5. Terms and privacy consent.
    AdvanceProgress();
    ShowStep(kStepTerms[2]);
    // Either consent missing opens the panel. With both stored from an earlier run, the whole step
    // is skipped and neither event is logged.
    if (Preferences::GetInt(Key::AgreeTerm) == 0 || Preferences::GetInt(Key::AgreePrivacy) == 0) {
        AppServices::Get().LogEvent("terms_check");
        if (Obj_CtrTermUi) {
            Obj_CtrTermUi->SetActive(true);
            co_await platform::NextFrame();
            // No time limit: the start-up rests here until the panel deactivates itself, which it
            // does once both consents are stored.
            co_await platform::WaitWhile([this] { return Obj_CtrTermUi->activeSelf(); });
        } else {
            LUMO_LOG_ERROR("TitleMgr: consent is missing and the scene has no consent panel");
        }
        // Logged once the player has agreed, not while the panel is still open.
        AppServices::Get().LogEvent("terms_accept");
    }

    // 6. Data tables and save files.
    AdvanceProgress();
    // Must come before the sign-in check and StoreRegistrationAndLogin, as both work on Data_User.
    data.InitGameData();
    ShowStep(kStepTerms[3]);
    co_await platform::WaitUntil([&data] { return data.LoadedData; });

    // 7. The games-service sign-in.
    AdvanceProgress();
    ShowStep(kStepTerms[4]);
    co_await SignInCheck();

    // 8. Registration and login properties.
    StoreRegistrationAndLogin();

    // 9. The cloud copy of the progress: started, not waited for.
    AdvanceProgress();
    ShowStep(kStepTerms[5]);
    // Without a user id there is nothing to look up, and the one-second pause is skipped as well.
    // With one, the pause is fixed and does not depend on the answer, for which no callback is
    // passed.
    if (!data.Data_User.UserID.empty()) {
        AppServices::Get().LoadDB_UserData(data.Data_User.UserID, {});
        co_await platform::WaitSeconds(1.0f);
    }
    AdvanceProgress();
    co_await platform::WaitSeconds(0.1f);

    // 10. The game scene.
    gameObject().engine().scenes().LoadScene(kGameSceneName);
}

// Tries to renew an earlier sign-in, for a limited time. A player with no stored id is not asked
// here, and one already signed in passes straight through.
platform::Task TitleMgr::SignInCheck() {
    m_signInCheckOver = false;
    m_signInSecondsLeft = kSignInWaitSeconds;
    const std::string storedId = Preferences::GetString(Key::LoginPlatformID);
    if (storedId.empty() || AppServices::Get().isLoginGPGS_AGC()) {
        m_signInCheckOver = true;
        co_return;
    }
    AppDataMgr& data = AppDataMgr::Instance();
    // The stored id stands in until the sign-in answers, so the cloud load in step 9 has an id
    // even if the time runs out. A success replaces it, also when it comes late.
    if (data.Data_User.UserID.empty()) data.Data_User.UserID = storedId;
    AppDataMgrStartup::LoginPlatform(data);
    // A sign-in that has not answered within the time is left running.
    for (;;) {
        co_await platform::NextFrame();
        // Counts down frame by frame. Sixty steps of 1/60 s taken from 1 s may leave a tiny
        // positive rest instead of 0; the tolerance ends the wait on that frame and not one later.
        m_signInSecondsLeft -= platform::Time::deltaTime();
        if (AppServices::Get().isLoginGPGS_AGC() || m_signInSecondsLeft <= kTimeEpsilon) break;
    }
    m_signInCheckOver = true;
}

// Settles the registration date in one of three ways: a user reported by isNRU gets the current
// time, stored and logged; otherwise a stored date is parsed; with no stored date, Date_Regist
// stays as it is.
void TitleMgr::StoreRegistrationAndLogin() {
    AppServices& services = AppServices::Get();
    AppDataMgr& data = AppDataMgr::Instance();
    if (services.isNRU()) {
        data.Date_Regist = services.Time_PST_now();
        const std::string text = data.Date_Regist.ToString(kDateFormat);
        Preferences::SetString(kRegistDateKey, text);
        Preferences::Save();
        services.LogSetUserProperty("reg_date", text);
    } else if (Preferences::HasKey(kRegistDateKey)) {
        const std::string text = Preferences::GetString(kRegistDateKey);
        // Parsed with the very format it was written in, so changing kDateFormat would make dates
        // stored by earlier runs unreadable.
        if (auto date = platform::DateTime::TryParseExact(text, kDateFormat)) {
            data.Date_Regist = *date;
        } else {
            // An unreadable date must not stop the start-up: this run counts
            // from now, and the stored text is left as it is.
            LUMO_LOG_ERROR("TitleMgr: DATEREGISTUSER \"" + text + "\" is no date; using the current time");
            data.Date_Regist = services.Time_PST_now();
        }
    }
    // Taken anew at each start and, unlike the registration date, not written to the preferences
    // here.
    data.Date_LastLogin = services.Time_PST_now();
    services.LogSetUserProperty("last_login_date", data.Date_LastLogin.ToString(kDateFormat));
    services.LogSetUserProperty("current_version", AppVersion());
    // Uses the answer stored by the consent panel; a stored 0 gives "n". Outside Korea the panel
    // stores 1, which gives "y".
    services.LogSetUserProperty("notification_flag", Preferences::GetInt(Key::OptPush_Use) > 0 ? "y" : "n");
    services.LogSetUserProperty("best_level", std::to_string(data.Data_User.LastClearLevel.Number()));
    services.LogSetUserProperty("cur_star", std::to_string(data.Data_User.Tier_Exp.Number()));
}
