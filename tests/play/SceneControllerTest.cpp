// The game-scene controller around the cards: the game clock, the back key
// and the popup stack, taps over the interface and on the empty board.

#include "app/ui/BackKeyHandler.h"
#include "app/ui/CommonUi.h"
#include "app/ui/IPopupInterface.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::GameMode;
using State = InGameMgr::GameState;
using platform::KeyCode;

namespace {

// Boots the whole scene before a test and drives it from outside: taps, an injected Escape press
// and stepped frames go in, and the outcome is read from Game(), Playing() and the popups' active
// flags. Boot leaves the scene without a game, so a test that needs cards or a running clock calls
// StartWinningDeal first. Popups come from MakePopup, which leaves them closed until the test
// activates them. Checks on files look in the fixture's data folder.
class SceneControllerTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Boot();
    }
    void PressBack() {
        // The press takes effect while frames run, so the two frames below let a caller check
        // popups as soon as this returns.
        platform::Input::InjectKeyPress(KeyCode::Escape);
        Frames(2);
    }
    // Returned inactive with its BackKeyHandler in place, so the test's own SetActive(true) calls
    // decide the order in which popups enter listOpenPopup.
    platform::GameObject& MakePopup(const char* name) {
        platform::GameObject& popup = engine->scenes().ActiveScene().CreateGameObject(name);
        popup.AddComponent<BackKeyHandler>();
        popup.SetActive(false);
        return popup;
    }
};

// A popup that closes itself its own way.
class ClosingPopup : public platform::Component, public IPopupInterface {
public:
    int closed = 0;
    void ClosePopup() override {
        ++closed;
        gameObject().SetActive(false);
    }
};

TEST_F(SceneControllerTest, TheGameClockCountsWholeSecondsAndKeepsTheFraction) {
    StartWinningDeal(1, 1);
    EXPECT_FALSE(Game().IsGameTimerRunning());  // nothing counts before the first tap
    TapCard(*Game().listWasteCards.front(), 0);
    ASSERT_TRUE(Game().IsGameTimerRunning());
    Frames(102);  // 1.7 s
    EXPECT_EQ(Game().NowTime, 1);
    EXPECT_EQ(Playing().playingTime, 1);
    Frames(12);  // 1.9 s: the kept 0.7 s hasn't reached a second yet
    EXPECT_EQ(Game().NowTime, 1);
    Frames(12);  // 2.1 s
    EXPECT_EQ(Game().NowTime, 2);

    // A pause stops the clock; the next tap starts it again.
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    EXPECT_FALSE(Game().IsGameTimerRunning());
    // Two seconds of frames: a clock still running would read 4 here.
    Frames(120);
    EXPECT_EQ(Game().NowTime, 2);
    TapCard(*Game().listWasteCards.front(), 0);
    EXPECT_TRUE(Game().IsGameTimerRunning());
}

TEST_F(SceneControllerTest, TheGameClockKeepsTheFractionAtUnevenFrames) {
    StartWinningDeal(1, 1);
    TapCard(*Game().listWasteCards.front(), 0);
    ASSERT_TRUE(Game().IsGameTimerRunning());
    // Frames of 0.75 s: 0.75, 1.5 (1 s, 0.5 kept), 2.25 (2 s), 3.0 (3 s), ... 6.0 s.
    const int expected[] = {0, 1, 2, 3, 3, 4, 5, 6};
    for (int frame = 0; frame < 8; ++frame) {
        // 0.75 is exact in binary, so the sums reach 3.0 and 6.0 without rounding. A clock that
        // dropped the fraction at each second would need two frames per second and show 4 after
        // the eighth frame instead of 6.
        engine->RunFrames(1, 0.75f);
        EXPECT_EQ(Game().NowTime, expected[frame]) << "after " << (frame + 1) * 0.75 << " s";
    }
    EXPECT_EQ(Playing().playingTime, 6);
}

TEST_F(SceneControllerTest, BackKeyClosesTheNewestPopupFirst) {
    platform::GameObject& first = MakePopup("First");
    platform::GameObject& second = MakePopup("Second");
    first.SetActive(true);
    second.SetActive(true);
    ASSERT_EQ(Game().listOpenPopup.size(), 2u);
    // The list is kept newest first, and the back key takes its front.
    EXPECT_EQ(Game().listOpenPopup.front(), &second);

    PressBack();
    EXPECT_FALSE(second.activeSelf());
    EXPECT_TRUE(first.activeSelf());
    PressBack();
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(Game().listOpenPopup.empty());
}

TEST_F(SceneControllerTest, BackKeyUsesThePopupsOwnClose) {
    platform::GameObject& popup = MakePopup("Closing");
    auto& closing = popup.AddComponent<ClosingPopup>();
    popup.SetActive(true);
    PressBack();
    // An inactive popup alone would prove little, since a plain popup is also deactivated by the
    // back key. The count shows that ClosePopup ran, and ran once.
    EXPECT_EQ(closing.closed, 1);
    EXPECT_FALSE(popup.activeSelf());
}

TEST_F(SceneControllerTest, AMessageBoxTakesTheBackKeyBeforeAnyPopup) {
    platform::GameObject& popup = MakePopup("Popup");
    popup.SetActive(true);
    CommonUi& common = *CommonUi::Instance();
    common.ShowMsgTextPopup("T", "M", CommonUi::MsgButtonType::OK_No);
    ASSERT_TRUE(common.isShowMgsPopup());
    PressBack();
    // One press closes one thing: the box goes, and the popup below stays for the next press.
    EXPECT_FALSE(common.isShowMgsPopup());
    EXPECT_TRUE(popup.activeSelf());
}

TEST_F(SceneControllerTest, BackKeyWithNothingOpenAsksToQuitAndYesSavesAndQuits) {
    int quits = 0;
    // The handler replaces the real quit with a counter, so the test process lives on to check the
    // save.
    InGameMgr::SetQuitHandler([&] { ++quits; });
    StartWinningDeal(1, 1);
    TapCard(*Game().listStockCards.front());
    const std::filesystem::path file = dir.path() / "DATA_PLAYING.bytes";
    // Removed after the move, so the file found at the end can only come from the quit.
    std::filesystem::remove(file);

    PressBack();
    CommonUi& common = *CommonUi::Instance();
    ASSERT_TRUE(common.isShowMgsPopup());
    EXPECT_EQ(quits, 0);
    common.BtnClick_MsgOK();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(SceneControllerTest, ATapOverTheInterfaceNeverReachesTheCards) {
    StartWinningDeal(1, 1);
    platform::RectTransform& canvas = platform::CreateUiObject("Canvas", nullptr);
    canvas.gameObject().AddComponent<platform::Canvas>();
    platform::RectTransform& cover = platform::CreateUiObject("Cover", &canvas);
    // Anchors at opposite corners with a zero size delta stretch the image over its whole parent,
    // so a tap on any card also lands on the image.
    cover.SetAnchors({0, 0}, {1, 1});
    cover.SetSizeDelta({0, 0});
    cover.gameObject().AddComponent<platform::Image>();
    Frames(2);
    TapCard(*Game().listStockCards.front());
    // The deal starts with one waste card; a tap that reached the stock would have made it two.
    EXPECT_EQ(Game().listWasteCards.size(), 1u);
    EXPECT_FALSE(Playing().cardMoved);
}

TEST_F(SceneControllerTest, ATapOnTheEmptyBoardOpensTheMenuOnlyWithoutAGame) {
    ASSERT_EQ(Game().NowGameMode, GameMode::None);
    // Closed by hand, so an active menu afterwards can only be the work of the tap.
    standIns.gamesMenu->SetActive(false);
    TapScreen({20, 480});
    EXPECT_TRUE(standIns.gamesMenu->activeSelf());

    StartWinningDeal(1, 1);
    standIns.gamesMenu->SetActive(false);
    TapScreen({20, 480});
    EXPECT_FALSE(standIns.gamesMenu->activeSelf());
}

TEST_F(SceneControllerTest, StateChangesRunTheirEntryActionsSettingTheStateDoesNot) {
    StartWinningDeal(1, 1);
    TapCard(*Game().listWasteCards.front(), 0);
    ASSERT_TRUE(Game().IsGameTimerRunning());
    Game().SetNowGameState(State::CLEAR);
    // The state already reads CLEAR, yet the clock runs on: stopping it belongs to
    // ChangeGameState.
    EXPECT_TRUE(Game().IsGameTimerRunning());
    Game().ChangeGameState(State::CLEAR);
    EXPECT_FALSE(Game().IsGameTimerRunning());

    // The tutorial's PLAYING entry points at a card half a second later.
    Game().NowGameMode = GameMode::Tutorial;
    Game().SetNowGameState(State::PLAYING);
    // The pending delayed call is checked, not the hint itself, so no frames need to run.
    EXPECT_FALSE(Game().IsInvoking("ShowTutorialCardHint"));
    Game().ChangeGameState(State::PLAYING);
    EXPECT_TRUE(Game().IsInvoking("ShowTutorialCardHint"));
}

}  // namespace
