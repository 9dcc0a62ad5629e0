// The small popups and relays: hide before calling back, one mode panel at a
// time, the cross-promotion log and its link rule, the back-key reports, the
// button squeeze and the loading spinner.

#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/ui/BackKeyHandler.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "app/ui/Ctr_ModeOpenUI.h"
#include "app/ui/Ctr_OtherGamePageItem.h"
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "app/ui/CustomActiveEvent.h"
#include "app/ui/CustomBtnClick.h"
#include "app/ui/LoadingIcon.h"
#include "app/ui/UiFactory.h"
#include "platform/device/UrlOpener.h"
#include "platform/scene/Object.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

// Drives small popups, relays and buttons through their public calls and compares what they did
// with recorded lists and counters. Popups are built once, shown for their first frame and then
// hidden, so that a test begins with the showing it examines. Callbacks check visibility while
// they run, which fixes the order of hiding and calling back. Promotion logs, opened links,
// back-key hooks and the running platform are process-wide, so they are replaced or reset around
// the cases that use them.
class CrossPromotionServices : public AppServices {
public:
    std::vector<std::string> logs;
    void Log_cross_popup_show() override { logs.push_back("show"); }
    void Log_cross_popup_click(bool isClick) override { logs.push_back(isClick ? "click y" : "click n"); }
};

// Adds to the scene fixture a clean link recorder and a builder for one hidden popup.
class SmallPopupsTest : public ui_test::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // The opener is one shared instance that remembers the links it opened, so those of an
        // earlier test would be counted here.
        platform::device::UrlOpener::Reset();
    }
    // The component goes on a rect under a fresh canvas and lives through one frame before it is
    // hidden, so its showing and hiding handlers have each had one run by the time a test gets it.
    // The reference belongs to the scene just built.
    template <class T>
    T& MakePopup(const char* name) {
        T* made = nullptr;
        Build([&] {
            auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
            made = &UiFactory::MakeRect(canvas, name).gameObject().template AddComponent<T>();
        });
        made->gameObject().SetActive(false);
        return *made;
    }
};

TEST_F(SmallPopupsTest, NetworkNoticeHidesBeforeItsCallbackSoTheCallbackMayShowItAgain) {
    auto& popup = MakePopup<CheckNetworkPopup>("CheckNetworkPopup");
    int closes = 0;
    popup.Show([&] {
        ++closes;
        EXPECT_FALSE(popup.gameObject().activeSelf());
        // Show runs inside the callback of the close in progress. If the popup hid itself
        // afterwards, or dropped its callback after the call, this second showing would be lost;
        // the count of 2 below proves that the new callback was kept.
        if (closes == 1) popup.Show([&] { ++closes; });
    });
    EXPECT_TRUE(popup.gameObject().activeSelf());
    static_cast<IPopupInterface&>(popup).ClosePopup();  // the back key
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(popup.gameObject().activeSelf()) << "shown again by its callback";
    popup.OnClickClose();
    EXPECT_EQ(closes, 2);
    // Showing without a callback must also forget the previous one, else the next close would
    // raise the count to 3.
    popup.Show();
    popup.OnClickClose();  // no callback: it only hides
    EXPECT_FALSE(popup.gameObject().activeSelf());
    EXPECT_EQ(closes, 2);
}

TEST_F(SmallPopupsTest, ModeNoticeShowsOnePanelAndRunsGoOrClose) {
    auto& notice = MakePopup<Ctr_ModeOpenUI>("Ctr_ModeOpenUI");
    // The order of the panels is the order of the flags in each case's shown list.
    std::vector<platform::GameObject*> panels;
    for (const char* name : {"Challenge", "Winning", "Battle", "Pvp", "Survival"})
        panels.push_back(&UiFactory::MakeRect(notice.transform(), name).gameObject());
    notice.Obj_ChallengeOpen = panels[0];
    notice.Obj_WinningOpen = panels[1];
    notice.Obj_BattleOpen = panels[2];
    notice.Obj_TxtBattlePvp = panels[3];
    notice.Obj_TxtBattleSurvival = panels[4];
    using Callback = Ctr_ModeOpenUI::Callback;
    using Show = std::function<void(Callback, Callback)>;
    // Both battle notices share the battle panel and the same go button; they differ in the text
    // object switched on inside it. Hence two flags are set for pvp and survival and one for the
    // others.
    struct Case { const char* name; Show show; std::function<void()> go; std::vector<bool> shown; };
    const Case cases[] = {
        {"daily challenge", [&](Callback g, Callback c) { notice.ShowChallengeOpen(g, c); },
         [&] { notice.OnClickChallengeGo(); }, {true, false, false, false, false}},
        {"winning deal", [&](Callback g, Callback c) { notice.ShowWinningOpen(g, c); },
         [&] { notice.OnClickWinningGo(); }, {false, true, false, false, false}},
        {"pvp", [&](Callback g, Callback c) { notice.ShowBattlePvpOpen(g, c); }, [&] { notice.OnClickBattleGo(); },
         {false, false, true, true, false}},
        {"survival", [&](Callback g, Callback c) { notice.ShowBattleSurvivalOpen(g, c); },
         [&] { notice.OnClickBattleGo(); }, {false, false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ran;
        // Makes a callback that stores its own label, so ran tells which of the two given
        // callbacks was called. It also checks, at the moment of the call, that the notice is
        // already hidden.
        const auto record = [&](const char* what) {
            return [&ran, &notice, what] {
                EXPECT_FALSE(notice.gameObject().activeSelf()) << "hidden before the callback";
                ran = what;
            };
        };
        c.show(record("go"), record("close"));
        EXPECT_TRUE(notice.gameObject().activeSelf());
        // Each panel is compared, hidden ones included, because the cases reuse one notice:
        // survival follows pvp and has to switch off the pvp text left on.
        for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i]->activeSelf(), c.shown[i]) << i;
        c.go();
        EXPECT_EQ(ran, "go");
        // Going has hidden the notice, so it is shown anew to try the other way out.
        c.show(record("go"), record("close"));
        notice.ClosePopup();  // the back key behaves as the close button
        EXPECT_EQ(ran, "close");
    }
}

TEST_F(SmallPopupsTest, CrossPromotionLogsTheClickAndOpensOnlySafeLinks) {
    CrossPromotionServices services;
    AppServices::Set(&services);
    auto& popup = MakePopup<Ctr_CrossPromotionUI>("Ctr_CrossPromotionUI");
    popup.txt_Title = &UiFactory::MakeText(popup.transform(), "Title", "", 30, {1, 1, 1, 1}, {400, 60});
    // The log follows the press and not the outcome: a refused link still counts as a click, and
    // closing without a press logs the opposite.
    struct Case { const char* name; const char* url; bool play; bool opened; const char* logged; };
    const Case cases[] = {
        {"closed without playing", "https://store.example/game", false, false, "click n"},
        {"store page opened", "itms-apps://apps.example/id1", true, true, "click y"},
        {"a plain http link is refused", "http://store.example/game", true, false, "click y"},
        {"a script link is refused", "javascript:alert(1)", true, false, "click y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each case, so that a refusal found below was logged by this case.
        LogCapture log;
        platform::device::UrlOpener::Reset();
        services.logs.clear();
        AppDefine::CrossPromotionData data;
        data.GameTitle = "Other Game";
        data.url_iOS = c.url;
        // This link is the same in each row while url_iOS varies, so the differing results show
        // that url_iOS is the one opened here.
        data.url_AOS = "market://details?id=other";
        int closed = 0;
        popup.ShowPopup(data, [&] { ++closed; });
        EXPECT_TRUE(popup.gameObject().activeSelf());
        // The popup is reused, so in the later rows this shows that ShowPopup clears the press
        // left by the row before.
        EXPECT_FALSE(popup.isPlayNowClicked);
        EXPECT_EQ(popup.txt_Title->text(), "Other Game");
        if (c.play) popup.OnClickPlayNow();
        EXPECT_TRUE(popup.gameObject().activeSelf()) << "play now keeps the popup open";
        const auto& opened = platform::device::UrlOpener::Instance().opened();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.play && !c.opened) {
            EXPECT_TRUE(log.HasError("refused"));
        }
        popup.ClosePopup();
        EXPECT_FALSE(popup.gameObject().activeSelf());
        EXPECT_EQ(closed, 1);
        // Exact equality also rules out a second click entry from the press and the close
        // together.
        EXPECT_EQ(services.logs, (std::vector<std::string>{"show", c.logged}));
    }
}

TEST_F(SmallPopupsTest, OtherGameItemsOpenTheirPlatformsLinkAndroidsOnTheDesktop) {
    auto& item = MakePopup<Ctr_OtherGamePageItem>("Item");
    item.AOS_URL = "market://details?id=game";
    item.iOS_URL = "https://apps.example/game";
    using P = Ctr_OtherGamePageItem::DevicePlatform;
    // The whole list is compared, so opening both links, or one link twice, would fail.
    struct Case { P platform; std::vector<std::string> opened; };
    const Case cases[] = {{P::Other, {"market://details?id=game"}}, {P::Android, {"market://details?id=game"}},
                          {P::IPhone, {"https://apps.example/game"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        platform::device::UrlOpener::Reset();
        Ctr_OtherGamePageItem::SetRunningPlatform(c.platform);
        item.BtnClick_GameDown();
        EXPECT_EQ(platform::device::UrlOpener::Instance().opened(), c.opened);
    }
    // The platform is set through a static call and would otherwise stay IPhone for the tests that
    // follow.
    Ctr_OtherGamePageItem::SetRunningPlatform(P::Other);
}

TEST_F(SmallPopupsTest, ASpareItemIsTheFirstInThePoolElseACopyOfTheTemplate) {
    auto& page = MakePopup<Ctr_OtherGamePageUi>("Ctr_OtherGamePageUi");
    auto& prefab = UiFactory::MakeRect(page.transform(), "Template").gameObject().AddComponent<Ctr_OtherGamePageItem>();
    prefab.lbl_name = &UiFactory::MakeText(prefab.transform(), "Name", "", 20, {1, 1, 1, 1}, {200, 40});
    page.PRF_OtherGameItem = &prefab;
    page.TR_PoolItem = &UiFactory::MakeRect(page.transform(), "Pool");
    // The pool is still empty, so this call has to copy the template. The copy's name field must
    // lead to the label inside the copy: were it still the template's, refreshing the item would
    // rewrite the template.
    Ctr_OtherGamePageItem* item = page.GetPool_Item();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, &prefab);
    ASSERT_NE(item->lbl_name, nullptr);
    EXPECT_NE(item->lbl_name, prefab.lbl_name) << "the copy shows its own name";
    EXPECT_EQ(&item->lbl_name->gameObject().transform().parent()->gameObject(), &item->gameObject());
    AppDefine::OtherGameData data;
    data.GameTitle = "Another Game";
    item->RefreshUi(data);
    EXPECT_EQ(item->lbl_name->text(), "Another Game");
    EXPECT_EQ(prefab.lbl_name->text(), "");
    // Asking does not take the item out of the pool, so a second call without moving it returns
    // the same one.
    EXPECT_EQ(page.GetPool_Item(), item) << "the pool's first item is handed out";
    EXPECT_EQ(page.GetPool_Item_Landscape(), nullptr) << "no landscape template";
}

TEST_F(SmallPopupsTest, BackKeyHandlerReportsShowingAndHiding) {
    std::vector<std::string> reports;
    // Set before the popup is built, so the build itself is reported as well and has to be cleared
    // away below. The hooks keep a reference to the local list.
    BackKeyHandler::SetHooks([&](platform::GameObject& o) { reports.push_back("open " + o.name()); },
                             [&](platform::GameObject& o) { reports.push_back("close " + o.name()); });
    auto& handler = MakePopup<BackKeyHandler>("Popup");
    reports.clear();  // the build showed and hid it once
    handler.gameObject().SetActive(true);
    handler.gameObject().SetActive(false);
    EXPECT_EQ(reports, (std::vector<std::string>{"open Popup", "close Popup"}));
    BackKeyHandler::ClearHooks();
    handler.gameObject().SetActive(true);  // no controller: nothing happens
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SmallPopupsTest, ActiveEventSkipsTheFirstShowingButNotTheFirstFrame) {
    CustomActiveEvent* relay = nullptr;
    int enabled = 0, disabled = 0;
    Build([&] {
        relay = &platform::CreateGameObject("Relay").AddComponent<CustomActiveEvent>();
        relay->EnableEvent.Add([&] { ++enabled; });
        relay->DisableEvent.Add([&] { ++disabled; });
    });
    // Creation and first frame together raise one event. After that a hide and a show add one each
    // to their own counters.
    EXPECT_EQ(enabled, 1) << "raised on the first frame only";
    relay->gameObject().SetActive(false);
    relay->gameObject().SetActive(true);
    EXPECT_EQ(enabled, 2);
    EXPECT_EQ(disabled, 1);
}

TEST_F(SmallPopupsTest, ASecondPressRestartsTheSqueezeFromScaleOne) {
    CustomBtnClick* click = nullptr;
    Build([&] {
        auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
        click = &UiFactory::MakeRect(canvas, "Button").gameObject().AddComponent<CustomBtnClick>();
        // Leaves the squeeze as the part of the press under test.
        click->UseDefaultClickSound = false;
    });
    click->Click();
    // Four frames are about 0.07 s, in the middle of the movement: the scale is below 1 and, but
    // for rounding, not under 0.9.
    Frames(4);
    const float squeezed = click->transform().localScale().x;
    EXPECT_LT(squeezed, 1.0f);
    EXPECT_GT(squeezed, 0.9f - 1e-4f);
    click->Click();
    // Read before another frame runs, so the jump back to 1 is made by the press itself. A new
    // squeeze begun from the reduced scale would end at the wrong size.
    EXPECT_FLOAT_EQ(click->transform().localScale().x, 1.0f) << "the running squeeze is stopped at scale 1";
    // A third of a second, long enough for the restarted squeeze to go down and come back.
    Frames(20);
    EXPECT_FLOAT_EQ(click->transform().localScale().x, 1.0f) << "there and back";
}

TEST_F(SmallPopupsTest, TheSpinnerTurnsClockwiseWhileShown) {
    auto& spinner = MakePopup<LoadingIcon>("Spinner");
    // One turn a second is 6 degrees a frame, so 15 frames give 90. Clockwise is negative, and -90
    // reads as 270. The tolerance of 1 degree is less than a frame's step, so one frame too many
    // or too few would fail.
    spinner.duration = 1.0f;
    spinner.trIcon = &spinner.transform();
    spinner.Show();
    EXPECT_TRUE(spinner.gameObject().activeSelf());
    Frames(15);  // a quarter turn
    EXPECT_NEAR(spinner.transform().localEulerAngles().z, 270.0f, 1.0f);
    EXPECT_TRUE(spinner.isSpinning());
    spinner.Hide();
    EXPECT_FALSE(spinner.gameObject().activeSelf());
    EXPECT_FALSE(spinner.isSpinning());
}

}  // namespace
