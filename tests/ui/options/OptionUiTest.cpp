// The options panel: its switches and what they change, the dated notice of
// the advertising choice, the refusals during a tutorial or a clear, and the
// sign-in with the cloud save, the guest's ranks and the modes it opens.

#include <chrono>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/define/RankingData.h"
#include "app/define/SaveDataName.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "tests/ui/ScreensFixture.h"
#include "services/Vexa_AppHelper.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/Ctr_OptionUi.h"
#include "ui/options/OptionScreens.h"

using namespace ui_test;
namespace Key = AppDefine::PlayerPrefsKey;
using platform::Preferences;

namespace {

// The services a sign-in goes through, answering at once as a case asks.
class SignInServices : public AppServices {
public:
    // Given to the callback of Init_GPGS_AGC and also copied into signedIn, so with false the fake
    // goes on reporting the guest's id and name.
    bool signInAnswer = true;
    bool signedIn = false;
    CloudLoadResult cloud{true, std::nullopt, ""};
    // Lets a merge with an existing cloud save ask for a write too. Left false, only a missing
    // cloud save makes NeedSaveLoadDBDataCompaire return true.
    bool mergeAsksRewrite = false;
    // Calls counted for the cases to compare. Assigning a fresh SignInServices sets them back to
    // zero between cases.
    int merges = 0, cloudWrites = 0, guestHandOvers = 0;
    std::vector<std::string> menuMoves;

    std::string ev_uuid() const override { return "guest-device"; }
    // The id follows signedIn at the moment of the call: read before the sign-in it is the device
    // id, read after it player-7. The rank tests tell guest rows from handed-over rows by this.
    std::string Vexa_UserID() const override { return signedIn ? "player-7" : "guest-device"; }
    std::string Vexa_Nickname() const override { return signedIn ? "Robin" : "User-vice"; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
    bool online = true;
    bool bannerLoaded = true;
    bool bannerVisible = false;
    bool isInternetConnected() const override { return online; }
    bool isBannerLoaded() const override { return bannerLoaded; }
    bool isBannerVisible() const override { return bannerVisible; }
    void SetVisibleBannerAds(bool setActive, const std::string&) override { bannerVisible = setActive; }
    // Answers before it returns. signedIn is set first, so a callback that asks for the user id or
    // nickname already gets the signed-in ones.
    void Init_GPGS_AGC(std::function<void(bool)> callback) override {
        signedIn = signInAnswer;
        if (callback) callback(signInAnswer);
    }
    void LoadDB_UserData(const std::string&, CloudLoadCallback callBack) override {
        if (callBack) callBack(cloud);
    }
    // True tells the caller to write the merged data to the cloud. The user data passed in is left
    // as it is, so the cases check the calls and not the merged values.
    bool NeedSaveLoadDBDataCompaire(AppDefine::UserGameData&, const std::optional<std::string>& loadData, bool,
                                    const CloudMergeSeason&) override {
        ++merges;
        return !loadData.has_value() || mergeAsksRewrite;
    }
    void SaveDB_UserData(const AppDefine::UserGameData&, CloudSaveCallback callBack) override {
        ++cloudWrites;
        if (callBack) callBack(true, "success");
    }
    void OverWriteGuestBattleRank() override { ++guestHandOvers; }
    // What Send_MailCS reports, whether or not a mail program took the mail.
    bool mailOpens = true;
    void Send_MailCS(const std::string&, const std::string&, const std::string&,
                     std::function<void(bool)> onResult) override {
        if (onResult) onResult(mailOpens);
    }
    void Log_menu_move(const std::string& menu) override { menuMoves.push_back(menu); }
};

class OptionUiTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // Loaded before Boot, so the screens start from the default settings, with the settings
        // path inside the test's own folder.
        platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                            dir.path() / "settings.json");
        Boot();
        // The facade is made by the first screen that needs it; made now, the
        // test's services stay the ones in use.
        Vexa_AppHelper::Instance();
        AppServices::Set(&services);
    }
    void TearDown() override {
        ScreensFixture::TearDown();
        // services is a member and goes away with the fixture, so the process-wide pointer is
        // cleared here. This comes after the base TearDown, so calls made while the screens are
        // taken down still find the fake.
        AppServices::Set(nullptr);
        platform::Settings::Reset();
    }

    Ctr_OptionUi& Option() { return *screens.options.option; }
    // Activates the panel and runs one frame. It does not check that the panel stays open, since
    // the refusal test expects it to switch itself off.
    void Open() {
        Option().gameObject().SetActive(true);
        Frames(1);
    }
    // Looks a child up by its path below the panel and gives null when the path leads nowhere. Row
    // and RowButton pass that null on unchecked.
    platform::GameObject* Obj(const std::string& path) {
        platform::Transform* found = Option().gameObject().transform().Find(path);
        return found ? &found->gameObject() : nullptr;
    }
    platform::GameObject* Row(const char* name) { return Obj(std::string("Panel/Scroll/Content/") + name); }
    platform::GameObject* RowButton(const char* name) { return Obj(std::string("Panel/Scroll/Content/") + name + "/Button"); }
    // The label's text counts only while the popup is active. A hidden popup gives an empty string
    // even if an old text is still in the label, and that is how the cases write "no toast".
    std::string UpperToast() {
        return Common().Pan_UpperToastPopup->activeSelf() ? Common().lbl_UpperToastMsg->text() : "";
    }
    // Until the sign-in's task has shown its last message.
    bool SignInEnded() {
        // Both conditions are needed: the loading cover gone and a message box up. 120 is the
        // limit of the wait; a sign-in that takes longer gives false, which fails the caller's
        // assertion.
        return RunUntil([&] { return !Common().Pan_SystemLoading->activeSelf() && Common().isShowMgsPopup(); }, 120);
    }
    // Presses the message box's OK.
    void ConfirmBox() {
        // ASSERT_TRUE leaves only this helper, before the press. The calling test records the
        // failure but runs on.
        ASSERT_TRUE(Common().isShowMgsPopup());
        Common().BtnClick_MsgOK();
    }

    SignInServices services;
};

}  // namespace

// One loop covers four switches by calling their tap methods through member pointers. A stored 1
// means muted for music and effects, but on for hints and notifications. Music, for example, goes
// from 0 to 1 (muted) and back to 0 (heard).
TEST_F(OptionUiTest, EachSwitchStoresItsValueAndTwoTapsLeaveEverythingAsItWas) {
    Open();
    struct Case {
        const char* name;
        std::string_view key;
        void (Ctr_OptionUi::*tap)();
        std::vector<platform::GameObject*> Ctr_OptionUi::*onList;
        std::function<bool()> effectOn;  // what the first tap turns on
    };
    // The entry for automatic hints checks nothing beyond the stored value, as its effect on the
    // timer has a test of its own below.
    const Case cases[] = {
        {"music", Key::OptBGM_Off, &Ctr_OptionUi::BtnClick_Bgm, &Ctr_OptionUi::List_ObjBgmOn,
         [] { return AudioMgr::Instance().muteBGM(); }},
        {"sound effects", Key::OptSFX_Off, &Ctr_OptionUi::BtnClick_SFX, &Ctr_OptionUi::List_ObjSfxOn,
         [] { return AudioMgr::Instance().muteSFX(); }},
        {"automatic hints", Key::OptAutoHint_On, &Ctr_OptionUi::BtnClick_AutoHint,
         &Ctr_OptionUi::List_ObjAutoHintOn, [] { return true; }},
        {"notifications", Key::OptPush_Use, &Ctr_OptionUi::BtnClick_Push, &Ctr_OptionUi::List_ObjPushOn,
         [this] { return Option().isPushChanged; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0 whatever the panel stored when it opened, so the 1 that follows
        // can only come from the tap.
        Preferences::SetInt(c.key, 0);
        (Option().*c.tap)();
        // The default of -1 is neither of the two stored values, so a missing key fails the check
        // instead of passing for a 0.
        EXPECT_EQ(Preferences::GetInt(c.key, -1), 1);
        EXPECT_TRUE(c.effectOn());
        (Option().*c.tap)();
        EXPECT_EQ(Preferences::GetInt(c.key, -1), 0);
    }
    // Music and effects are on again after two taps, and their faces say so.
    EXPECT_FALSE(AudioMgr::Instance().muteBGM());
    EXPECT_FALSE(AudioMgr::Instance().muteSFX());
    EXPECT_TRUE(Option().List_ObjBgmOn[0]->activeSelf());
    EXPECT_FALSE(Option().List_ObjBgmOff[0]->activeSelf());
    // Automatic hints are off (0): the off face shows.
    EXPECT_FALSE(Option().List_ObjAutoHintOn[0]->activeSelf());
    EXPECT_TRUE(Option().List_ObjAutoHintOff[0]->activeSelf());
}

TEST_F(OptionUiTest, TurningAutomaticHintsOffStopsTheRunningTimer) {
    // Stored before Open, so the panel draws the row as on and the click below is a change to off.
    Preferences::SetInt(Key::OptAutoHint_On, 1);
    Game().StartAutoHintTimer();
    // Without this the last check could pass merely because the timer never ran.
    ASSERT_TRUE(Game().handleAutoHintTimer.IsRunning());
    Open();
    EXPECT_TRUE(Option().List_ObjAutoHintOn[0]->activeSelf());
    // Goes through the row's object instead of calling BtnClick_AutoHint, so the link from the row
    // to its switch is covered as well.
    Click(Row("AutoHint"));
    EXPECT_EQ(Preferences::GetInt(Key::OptAutoHint_On, -1), 0);
    EXPECT_FALSE(Game().handleAutoHintTimer.IsRunning());
}

// The toast must come at closing, and only if the switch was changed during that visit and the
// locale is Korean. The switch starts from 0, so one tap is a consent, hence PushToastText(true,
// today).
TEST_F(OptionUiTest, TheDatedNoticeShowsOnlyAfterAChangeAndOnlyOnKoreanDevices) {
    struct Case {
        const char* name;
        const char* locale;
        bool change;
        std::string toast;  // empty: none
    };
    const platform::DateTime today = platform::DateTime::Now();
    const Case cases[] = {
        {"Korean, agreed", "ko_KR.UTF-8", true, Ctr_OptionUi::PushToastText(true, today)},
        {"Korean, unchanged", "ko_KR.UTF-8", false, ""},
        {"English, agreed", "en_US.UTF-8", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        // LC_ALL takes precedence over LANG and the other LC_ variables, so the case's locale wins
        // whatever the machine has set.
        env.Set("LC_ALL", std::string(c.locale));
        Preferences::SetInt(Key::OptPush_Use, 0);
        // Hides the toast of an earlier case; UpperToast would otherwise return the first case's
        // Korean text in the second.
        Common().Pan_UpperToastPopup->SetActive(false);
        Open();
        if (c.change) Option().BtnClick_Push();
        // No frame runs before the check, so the toast must already be up when this call returns.
        Option().BtnClick_Close();
        EXPECT_EQ(UpperToast(), c.toast);
        Option().gameObject().SetActive(false);
    }
    // The refusal text is spelled out here rather than taken from the code under test, so wording
    // and padding are both fixed: month 3 is written 03.
    const std::string expected = platform::Format("{0:0000}년 {1:00}월 {2:00}일 광고성 정보가\n수신 거부 처리되었습니다.",
                                                  today.Year(), today.Month(), today.Day());
    EXPECT_EQ(Ctr_OptionUi::PushToastText(false, today), expected);
}

// In both parts the panel is activated and must have switched itself off within the one frame that
// Open runs. The message box makes the difference: up with a text for the tutorial, absent for the
// clear.
TEST_F(OptionUiTest, RefusedDuringATutorialDealAndClosedSilentlyDuringAClear) {
    Playing().NowGameMode = AppDefine::GameMode::Tutorial;
    Game().SetNowGameState(InGameMgr::GameState::PLAYING);
    Open();
    EXPECT_FALSE(Option().gameObject().activeSelf());
    ASSERT_TRUE(Common().isShowMgsPopup());
    EXPECT_EQ(Common().lbl_msgText->text(),
              platform::Localization::Instance().GetTranslation("KEY_TUTORIAL_AFTER_COMPLETE"));
    // Takes the first part's box away; the last check would otherwise find it still up.
    Common().HideMsgPopup();

    Playing().NowGameMode = AppDefine::GameMode::LevelChallenge;
    Game().SetNowGameState(InGameMgr::GameState::CLEAR);
    Open();
    EXPECT_FALSE(Option().gameObject().activeSelf());
    EXPECT_FALSE(Common().isShowMgsPopup());
}

TEST_F(OptionUiTest, HudButtonOpensThePanelAndItsEntriesOpenTheirScreens) {
    // Compares the game's own pointer with this panel. After that Open shows the panel directly,
    // without a press on a HUD button.
    ASSERT_EQ(Game().Ui_Option, &Option().gameObject());
    Open();
    Click(RowButton("Statistics"));
    EXPECT_TRUE(screens.options.statistics->gameObject().activeSelf());
    // Pressed while the statistics are still open: an entry does not need the earlier screen to be
    // closed.
    Click(RowButton("Language"));
    EXPECT_TRUE(screens.options.language->gameObject().activeSelf());
    Click(RowButton("HowToPlay"));
    // The whole list is compared, so an extra, missing or reordered entry fails too. For HowToPlay
    // the log entry is the only sign that the press arrived.
    EXPECT_EQ(services.menuMoves, (std::vector<std::string>{"option_statistics", "option_language", "option_howtoplay"}));
}

TEST_F(OptionUiTest, PrivacyPageOpensOnlyThroughTheLinkOpener) {
    EnvGuard env;
    env.Set("LUMO_HEADLESS", std::string("1"));
    // Comes after the environment is set, so a fresh opener sees the headless setting and its list
    // starts without pages from earlier tests.
    platform::device::UrlOpener::Reset();
    Open();
    Option().BtnClick_Privacy();
    const auto& opened = platform::device::UrlOpener::Instance().opened();
    ASSERT_EQ(opened.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test. The host is left open; the next line fixes the path.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_NE(opened[0].find("/zav/ko/game_pp.html"), std::string::npos);
}

TEST_F(OptionUiTest, APageOrMailThatNoProgramTookIsToldOnScreen) {
    EnvGuard env;
    testing_support::TempDir bin;  // a PATH without xdg-open: no browser on this machine
    // Without the headless setting the opener tries to start a program, and that attempt has to
    // fail on the PATH set below.
    env.Set("LUMO_HEADLESS", std::nullopt);
    env.Set("PATH", bin.path().string());
    platform::device::UrlOpener::Reset();
    Open();
    CommonUi& common = *CommonUi::Instance();
    struct Case {
        const char* name;
        std::function<void()> tap;
        const char* term;
    };
    // The mail entry sets mailOpens inside its tap. The comma operator keeps the order: first the
    // flag, then the press.
    const Case cases[] = {
        {"privacy page", [&] { Option().BtnClick_Privacy(); }, Ctr_OptionUi::kLinkFailedTerm},
        {"support mail", [&] { services.mailOpens = false, Option().BtnClick_Customer(); }, Ctr_OptionUi::kMailFailedTerm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below ends as soon as the label has text, so a message left from the case
        // before would end it at once.
        common.lbl_ToastMsg->SetText("");
        common.Pan_ToastPopup->SetActive(false);
        c.tap();
        // An answer may arrive later through the dispatch queue, so the queue is drained after
        // each pause of a millisecond, up to 500 times. The mail fake calls back inside the tap,
        // so that case need not wait.
        for (int i = 0; i < 500 && common.lbl_ToastMsg->text().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            platform::Dispatch::Drain();
        }
        EXPECT_TRUE(common.Pan_ToastPopup->activeSelf());
        EXPECT_EQ(common.lbl_ToastMsg->text(), CommonUi::GetLocalizeTextCheckString(c.term));
    }
    // A mail program that took the mail says nothing.
    common.lbl_ToastMsg->SetText("");
    common.Pan_ToastPopup->SetActive(false);
    services.mailOpens = true;
    // The fake has called back by the time this returns, so a wrong toast would already be up at
    // the check below.
    Option().BtnClick_Customer();
    EXPECT_FALSE(common.Pan_ToastPopup->activeSelf());
}

TEST_F(OptionUiTest, TheBannerShowsOnlyWhenLoadedAndOnlineAndStepsAsideForTheScreensOpened) {
    struct Case {
        const char* name;
        bool loaded, online;
        bool shown;
    };
    const Case cases[] = {
        {"loaded and online", true, true, true},
        {"none loaded", false, true, false},
        {"offline", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.bannerLoaded = c.loaded;
        services.online = c.online;
        // Cleared first, so a true after Open can only have been set by the panel.
        services.bannerVisible = false;
        Open();
        EXPECT_EQ(Option().Obj_BannerArea->activeSelf(), c.shown);
        EXPECT_EQ(Option().bannerAreaHide, !c.shown);
        EXPECT_EQ(services.bannerVisible, c.shown);
        Option().gameObject().SetActive(false);
        EXPECT_FALSE(services.bannerVisible) << "hiding the panel hides the banner";
    }

    // Over the statistics the banner steps aside and comes back once they close.
    services.bannerLoaded = services.online = true;
    Open();
    Option().OnClickStatistics();
    EXPECT_TRUE(screens.options.statistics->gameObject().activeSelf());
    EXPECT_FALSE(services.bannerVisible);
    screens.options.statistics->gameObject().SetActive(false);
    // The banner need not return within the closing call; the panel gets two frames to notice that
    // the statistics are gone.
    Frames(2);
    EXPECT_TRUE(services.bannerVisible);
}

TEST_F(OptionUiTest, TheThemesEntryOpensTheThemeShopOverThePanel) {
    ASSERT_NE(Game().Obj_PanThemeUi, nullptr);
    Open();
    Click(RowButton("Theme"));
    // activeInHierarchy also needs the parents to be active, so a shop switched on under a hidden
    // parent fails here.
    EXPECT_TRUE(Game().Obj_PanThemeUi->activeInHierarchy());
    EXPECT_EQ(services.menuMoves, std::vector<std::string>{"option_theme"});
    const platform::Transform& shop = Game().Obj_PanThemeUi->transform();
    // Among siblings the higher index lies on top. The comparison means something only while shop
    // and panel share a parent.
    EXPECT_GT(shop.GetSiblingIndex(), Option().transform().GetSiblingIndex()) << "the shop lies under the panel";
}

// ---- sign-in ----

namespace {

// The row carries the device id that the fake reports before a sign-in, which marks it as the
// guest's. Whether value is a score or a time depends on the list it is put into.
std::shared_ptr<AppDefine::RankingItemData> GuestRow(int value) {
    return std::make_shared<AppDefine::RankingItemData>(0, "guest-device", "User-vice", 1, value);
}

}  // namespace

// With no cloud save the merge asks for a write: 1 merge, 1 write. A save in step gives 1 and 0. A
// failed load skips both, and the sign-in still ends in success.
TEST_F(OptionUiTest, SignInMergesTheCloudSaveWhenThereIsOneAndWritesItWhenThereIsNone) {
    struct Case {
        const char* name;
        CloudLoadResult cloud;
        int merges, writes;
    };
    const Case cases[] = {
        {"no cloud save yet", {true, std::nullopt, ""}, 1, 1},
        {"a cloud save in step", {true, std::string("{\"tier_exp\":3}"), ""}, 1, 0},
        {"no network", {false, std::nullopt, "network_not_connected"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned into the same member, so the pointer held by AppServices stays valid while
        // counters and signedIn start afresh.
        services = SignInServices{};
        services.cloud = c.cloud;
        // Forgets the player id stored by the case before, so each case begins as a guest.
        Preferences::DeleteKey(Key::LoginPlatformID);
        Open();
        Option().BtnClick_Login();
        // The login button only asks a question; OK on that box starts the sign-in.
        ConfirmBox();
        ASSERT_TRUE(SignInEnded()) << "no success message";
        EXPECT_EQ(Common().lbl_msgText->text(),
                  platform::Localization::Instance().GetTranslation("KEY_CODE_SOCAIL_LOGIN_SUCCESS"));
        EXPECT_EQ(services.merges, c.merges);
        EXPECT_EQ(services.cloudWrites, c.writes);
        // Handed over once in each case, even without a network: it does not depend on the cloud
        // load.
        EXPECT_EQ(services.guestHandOvers, 1);
        EXPECT_EQ(Data().Data_User.UserID, "player-7");
        EXPECT_EQ(Data().Data_User.NickName, "Robin");
        EXPECT_EQ(Preferences::GetString(Key::LoginPlatformID), "player-7");
        EXPECT_FALSE(Option().List_BtnLogin[0]->IsInteractable());
        EXPECT_FALSE(Common().Pan_SystemLoading->activeSelf());
        Common().HideMsgPopup();
        Option().gameObject().SetActive(false);
    }
    // Signed in once, the button stays inert at later showings.
    Open();
    EXPECT_FALSE(Option().List_BtnLogin[0]->IsInteractable());
}

TEST_F(OptionUiTest, AFailedSignInChangesNothing) {
    services.signInAnswer = false;
    Open();
    Option().BtnClick_Login();
    // This OK answers the sign-in question. The box found on the next line is already another one,
    // the failure alert, as the fake answers without a frame in between.
    ConfirmBox();
    ASSERT_TRUE(Common().isShowMgsPopup());
    EXPECT_EQ(Common().lbl_alertMsg->text(),
              platform::Localization::Instance().GetTranslation("KEY_CODE_FAILUR_SOCAIL_LOGIN"));
    EXPECT_FALSE(Common().Pan_SystemLoading->activeSelf());
    EXPECT_TRUE(Preferences::GetString(Key::LoginPlatformID).empty());
    EXPECT_TRUE(Option().List_BtnLogin[0]->IsInteractable());
    EXPECT_EQ(services.guestHandOvers, 0);
}

TEST_F(OptionUiTest, TheGuestsRanksAreQueuedHandedOverSavedAndSent) {
    // The test keeps the same shared rows that the boards hold, so the ids and names checked later
    // show a change made in place.
    auto level = GuestRow(4200);
    auto daily = GuestRow(95);
    Data().Data_Ranking.Level.Score.Ranking.push_back(level);
    Data().Data_Ranking.Daily.Time.Ranking.push_back(
        std::make_shared<AppDefine::RankingItemData>(1, "someone-else", "Kim", 3, 80));
    Data().Data_Ranking.Daily.Time.Ranking.push_back(daily);
    // A guest's best below 20 better rows: the board drops the row, MyRank keeps it.
    AppDefine::RankGroupData& winning = Data().Data_Ranking.Winning.Score;
    winning.Ranking.clear();
    for (int k = 0; k < 20; ++k)
        winning.Ranking.push_back(std::make_shared<AppDefine::RankingItemData>(0, "other", "Lee", 2, 9000 + k));
    winning.Ranking.push_back(GuestRow(300));
    // The board holds 9000 to 9019 and the guest's 300. Sorted in descending order 300 comes 21st
    // and is cut off, and the size check proves the cut before the test relies on it.
    winning.ReSorting(AppDataMgr::SortingDirection::DESC, "", "guest-device");
    ASSERT_EQ(winning.Ranking.size(), 20u);
    Data().Data_RankForUpload.clear();

    Open();
    Option().BtnClick_Login();
    ConfirmBox();
    // The upload walk may start and end before the success message is up, so it is sampled at each
    // step of the wait. If it was not seen by then, a second, shorter wait looks for a late start.
    bool walked = false;
    ASSERT_TRUE(RunUntil([&] {
        walked = walked || Game().IsRankUploadWalking();
        return !Common().Pan_SystemLoading->activeSelf() && Common().isShowMgsPopup();
    }, 120));
    EXPECT_TRUE(walked || RunUntil([&] { return Game().IsRankUploadWalking(); }, 10)) << "no upload walk";

    using Group = AppDataMgr::Rank_GroupID;
    using Category = AppDataMgr::Rank_CategoryID;
    using Direction = AppDataMgr::SortingDirection;
    const auto& queue = Data().Data_RankForUpload;
    // Finds an entry that agrees in all four fields; its position in the queue does not matter.
    auto queued = [&](Group g, Category c, Direction d, int v) {
        for (const auto& e : queue)
            if (e.groupID == g && e.categoryID == c && e.direction == d && e.value == v) return true;
        return false;
    };
    // Scores are queued as DESC and times as ASC. The winning deal's 300 has to come from MyRank,
    // since its row was cut from the board.
    EXPECT_TRUE(queued(Group::score, Category::level_challenge, Direction::DESC, 4200));
    EXPECT_TRUE(queued(Group::time, Category::daily_challenge, Direction::ASC, 95));
    EXPECT_TRUE(queued(Group::score, Category::winning_deal, Direction::DESC, 300));
    EXPECT_FALSE(queued(Group::time, Category::daily_challenge, Direction::ASC, 80)) << "another player's row";
    EXPECT_EQ(level->uid, "player-7");
    EXPECT_EQ(level->name, "Robin");
    EXPECT_EQ(daily->uid, "player-7");

    // Both are on disk: a restart neither loses the queue nor brings the device id back.
    const auto savedQueue = AppUtil::LoadBinaryData<std::vector<AppDefine::RankUploadData>>(
        AppDefine::SaveDataName::RankForUpload);
    ASSERT_TRUE(savedQueue.has_value());
    EXPECT_GE(savedQueue->size(), 2u);
    const auto savedRanks = AppUtil::LoadBinaryData<AppDefine::RankingData>(AppDefine::SaveDataName::Ranking);
    ASSERT_TRUE(savedRanks.has_value());
    // Shows that the loop met the handed-over row; on an empty saved board the check inside the
    // loop would pass without looking at anything.
    bool handedOver = false;
    for (const auto& row : savedRanks->Level.Score.Ranking) {
        EXPECT_NE(row->uid, "guest-device");
        handedOver = handedOver || row->uid == "player-7";
    }
    EXPECT_TRUE(handedOver);
}

TEST_F(OptionUiTest, APlayerWithoutGuestRowsQueuesNothing) {
    // Empties nine lists, Score, Time and Streak in each of three categories, so no guest row is
    // left to be queued.
    for (auto* category : {&Data().Data_Ranking.Level, &Data().Data_Ranking.Daily, &Data().Data_Ranking.Winning})
        for (auto* group : {&category->Score, &category->Time, &category->Streak}) group->Ranking.clear();
    Data().Data_RankForUpload.clear();
    Open();
    Option().BtnClick_Login();
    ConfirmBox();
    ASSERT_TRUE(SignInEnded());
    EXPECT_TRUE(Data().Data_RankForUpload.empty());
}

// Starts at SuccessLogin_Platform, past the button and the question. The last case begins at tier
// 1, below both limits, with both flags at 1: the sign-in may open a mode but must not close one.
TEST_F(OptionUiTest, SignInOpensTheModesTheTierReachedOnce) {
    struct Case {
        const char* name;
        int tier;
        int winningBefore, dailyBefore;
        int winningAfter, dailyAfter;
    };
    const auto& config = Data().NowConfigData;
    // The expectations presume that the daily minimum is above tier 1 and below the winning
    // minimum. A config with another order would fail here without any change in the sign-in.
    const Case cases[] = {
        {"below both", 1, 0, 0, 0, 0},
        {"daily reached", config.MinimumTireForDaily, 0, 0, 0, 1},
        {"both reached", config.MinimumTireForWinning, 0, 0, 1, 1},
        {"already open stays open", 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services = SignInServices{};
        Preferences::DeleteKey(Key::LoginPlatformID);
        Preferences::SetInt(Key::MODE_WINNING_OPENED, c.winningBefore);
        Preferences::SetInt(Key::MODE_DAILY_OPENED, c.dailyBefore);
        // The least experience of the wanted tier.
        int exp = 0;
        // Keeps absolute_max_exp of the last row below the wanted tier, as one tier's end is the
        // next one's start. For tier 2 that is the value of level 1; for tier 1 no row qualifies
        // and exp stays 0. The rows must be in rising order.
        for (const auto& row : Data().TableDataList_Tier)
            if (row.level < c.tier) exp = row.absolute_max_exp;
        Data().Data_User.Tier_Exp.SetNumber(exp);
        ASSERT_EQ(Data().NowUserTier(), c.tier);
        Open();
        Option().SuccessLogin_Platform();
        ASSERT_TRUE(SignInEnded());
        EXPECT_EQ(Preferences::GetInt(Key::MODE_WINNING_OPENED), c.winningAfter);
        EXPECT_EQ(Preferences::GetInt(Key::MODE_DAILY_OPENED), c.dailyAfter);
        Common().HideMsgPopup();
        Option().gameObject().SetActive(false);
    }
}
