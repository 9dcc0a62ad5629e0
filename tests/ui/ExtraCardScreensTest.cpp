// The extra-card button and offer panel on the real game screen: a deal whose
// stock has run dry is never a dead end. The button offers more cards; the
// panel opens on a tap of a card that can't be played, and its close button
// asks whether to start a new game.

#include "platform/input/Camera.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/Ctr_GameMainUi.h"
#include "platform/ui/RectTransform.h"

using namespace ui_test;
using AppDefine::CardType;
using State = InGameMgr::GameState;

namespace {

// Plays a winning deal until its stock is empty, then checks each way on: the sliding button, the
// offer panel and the new-game question. The fixture boots the game, installs an ad service that
// answers on the spot, and starts a deal with seed 1. A test then sets the number of wins, which
// decides between the free and the ad form, draws the stock dry with real taps, and opens the
// panel by tapping a card that cannot be played. Slides and deals take time, so the tests run
// frames before they look.
class AdServices : public AppServices {
public:
    bool isRewardAdsAble(int) const override { return ready; }
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override {
        // The answer comes inside the request itself, so a test can check the outcome of an ad
        // right after the click, without running frames.
        if (callBack) callBack(pays);
    }
    // Both start false, so no ad can be shown unless a test asks for it. The stuck-deal test
    // relies on that default.
    bool ready = false, pays = false;
};

class ExtraCardScreensTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // Five is the border the tests work around: with 4 wins the extra cards are free, with 5
        // they cost an ad.
        Boot(540, 960, [](AppDataMgr& data) { data.NowConfigData.FreeExtraCardWin = 5; });
        if (HasFatalFailure()) return;
        AppServices::Set(&ads);
        StartDeal(1);
    }
    void TearDown() override {
        // The registered pointer leads to a member of this fixture, so it is cleared before the
        // base class shuts the game down.
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }
    // Starts a fixed deal and returns once it can be played, with 30 more frames to settle. It can
    // also be called in the middle of a test to replace a board whose stock is used up.
    void StartDeal(int seed) {
        Game().useLevelSelect = true;
        Game().stageWinningDeal = 1;
        Game().seedLevelSelect = seed;
        Game().NewWinningDeal(1);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; }));
        Frames(30);
    }
    void SetWins(int wins) { Data().Data_User.Cloud_Statistics.Cnt_TotalWon.SetNumber(wins); }
    Ctr_AddExtraCardBtn& Button() { return *screens.extraCardButton; }
    platform::GameObject& Panel() { return screens.extraCardPanel->gameObject(); }

    // Draws the stock dry the way a player does: taps on its top card.
    void DrawStockDry() {
        // Each tap needs the current front card, so the position is computed anew on every pass.
        // The 20 frames let one draw finish before the next begins.
        while (!Game().listStockCards.empty()) {
            platform::Input::InjectTap(ScreenPointOf(*Game().listStockCards.front()));
            Frames(20);
        }
    }
    platform::Vector2 ScreenPointOf(const CardCtr& card) {
        const platform::Vector3 s = platform::Camera::main()->WorldToScreenPoint(card.transform().position());
        return {s.x, s.y};
    }
    // An uncovered face-up card that does not fit the waste, made so if needed.
    CardCtr& UnplayableCard() {
        // The front of the waste list is the card that a played card must fit.
        CardCtr* waste = Game().listWasteCards.front();
        waste->data->type = CardType::Heart;
        for (CardCtr* card : Game().listPlayCards) {
            // Cards without a slot or still covered by others are passed over, since the tap has
            // to reach a card that is free to be chosen.
            if (!card->slotData || Game().IsBlockedByOtherCards(card)) continue;
            card->data->isFront = true;
            card->data->type = CardType::Spade;
            // The result stays within 1 to 13 and lies six or seven ranks from the waste card,
            // even when counting wraps round. A waste 1 gives 7, and a waste 10 gives 15 % 13 + 1
            // = 3. So the two are neither equal nor neighbours, and the suits set above differ as
            // well.
            card->data->number = (waste->data->number + 5) % 13 + 1;
            // The data was changed behind the card's back, so its picture has to be redrawn to
            // match.
            card->UpdateFace();
            return *card;
        }
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded, and some card is still returned so that the caller can go on.
        ADD_FAILURE() << "no uncovered card";
        return *Game().listPlayCards.front();
    }
    void TapCard(const CardCtr& card) {
        platform::Input::InjectTap(ScreenPointOf(card));
        Frames(10);
    }
    std::string BoxText() {
        const platform::Text* text = Common().lbl_msgText;
        return text ? text->text() : "";
    }

    // Taps the member of a per-orientation widget list that is on screen.
    bool TapShown(const std::vector<platform::GameObject*>& list) {
        for (platform::GameObject* object : list) {
            // A list may hold empty entries and widgets of the orientation that is not in use; the
            // first one really shown gets the tap.
            if (!object || !object->activeInHierarchy()) continue;
            platform::Vector3 corners[4];
            object->GetComponent<platform::RectTransform>()->GetWorldCorners(corners);
            // Corners 0 and 2 are diagonal opposites, so their average is the centre: (100, 40)
            // and (180, 80) give (140, 60). Unlike a card's position, these corners serve as
            // screen points without the camera.
            platform::Input::InjectTap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
            Frames(3);
            return true;
        }
        return false;
    }
    static bool Shown(const std::vector<platform::GameObject*>& list) {
        for (platform::GameObject* object : list)
            if (object && object->activeInHierarchy()) return true;
        return false;
    }
    std::string UndoCountText() {
        for (platform::Text* text : screens.hud->List_TxtUndoCount)
            if (text && text->gameObject().activeInHierarchy()) return text->text();
        return "";
    }

    AdServices ads;
};

TEST_F(ExtraCardScreensTest, TheHudsUndoAndHintButtonsAsAPlayerSeesThem) {
    Ctr_GameMainUi& hud = *screens.hud;
    // The deal's turned card can't go back: the undo button is greyed.
    EXPECT_FALSE(Shown(hud.List_ObjBtnUndo));
    EXPECT_TRUE(Shown(hud.List_ObjUndoDisable));
    EXPECT_TRUE(Shown(hud.List_ObjBtnHint));
    EXPECT_EQ(UndoCountText(), "3");

    // A hint from the button: a ghost flies.
    ASSERT_TRUE(TapShown(hud.List_ObjBtnHint));
    EXPECT_TRUE(Game().isHintShowing);
    EXPECT_EQ(Playing().countUseHint, 1);
    // The hint is ended first, so it is no longer running when the stock is tapped.
    Game().KillHint();

    platform::Input::InjectTap(ScreenPointOf(*Game().listStockCards.front()));
    Frames(30);
    EXPECT_TRUE(Shown(hud.List_ObjBtnUndo));
    ASSERT_TRUE(TapShown(hud.List_ObjBtnUndo));
    Frames(30);
    // One card left means the drawn card went back and only the deal's own turned card remains.
    EXPECT_EQ(Game().listWasteCards.size(), 1u);
    EXPECT_EQ(UndoCountText(), "2");
    EXPECT_FALSE(Shown(hud.List_ObjBtnUndo)) << "greyed again at the deal's card";

    // Spent: the ad badge replaces the counter.
    for (int i = 0; i < 2; ++i) {
        // Each round draws a card and takes it back with the Space key. The draw must come first,
        // because the deal's own card cannot be undone. Two rounds bring the counter from 2 to 0.
        platform::Input::InjectTap(ScreenPointOf(*Game().listStockCards.front()));
        Frames(30);
        platform::Input::InjectKeyPress(platform::KeyCode::Space);
        Frames(30);
    }
    EXPECT_EQ(Playing().remainUndo, 0);
    EXPECT_TRUE(Shown(hud.List_ObjUndoAD));
    EXPECT_FALSE(Shown(hud.List_ObjUndoCount));
}

TEST_F(ExtraCardScreensTest, TheButtonSlidesInAndAFreeTapBringsFiveCards) {
    SetWins(4);
    DrawStockDry();
    // The button waits a while after the last draw: it is still hidden after the 20 frames that
    // follow the final tap, and shown after 70 more.
    EXPECT_FALSE(Button().IsShow());
    Frames(70);
    ASSERT_TRUE(Button().IsShow());
    EXPECT_TRUE(Button().Obj_BtnNoAD->activeSelf());
    EXPECT_FALSE(Button().Obj_BtnAD->activeSelf());
    Frames(30);
    EXPECT_NEAR(Button().transform().localScale().x, 1.0f, 1e-3) << "fully popped in";
    EXPECT_GE(Played("KEY_EXTRACARD_OPEN"), 1);

    Click(Button().Obj_BtnNoAD);
    Click(Button().Obj_BtnNoAD);  // a double tap runs once
    ASSERT_TRUE(RunUntil([&] { return !Game().addExtraCardInProgress; }, 120));
    // Two clicks, yet five cards and not ten.
    EXPECT_EQ(Game().listStockCards.size(), 5u);
    EXPECT_FALSE(Button().IsShow());
    EXPECT_NEAR(Button().transform().localScale().x, 0.0f, 1e-3);
    EXPECT_GE(Played("KEY_EXTRACARD_GET"), 1);
}

TEST_F(ExtraCardScreensTest, ATapOnTheButtonAfterTheLastPlayCardDoesNothing) {
    SetWins(0);
    DrawStockDry();
    Frames(70);
    ASSERT_TRUE(Button().IsShow());
    // Emptying the list by hand imitates a board whose last card was just played while the button
    // is still up. The tap must then neither add cards nor stay pending, which would block later
    // taps.
    Game().listPlayCards.clear();
    Click(Button().Obj_BtnNoAD);
    Frames(5);
    EXPECT_FALSE(Game().addExtraCardInProgress);
    EXPECT_FALSE(Button().pendingClick);
}

TEST_F(ExtraCardScreensTest, ThePanelOffersFreeCardsOrAnAdByWins) {
    struct Case {
        int wins;
        bool ad;
    };
    for (const Case c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.wins);
        // The previous round used up its stock, so each case needs a new deal before its number of
        // wins is set.
        StartDeal(1);
        SetWins(c.wins);
        DrawStockDry();
        TapCard(UnplayableCard());
        ASSERT_TRUE(Panel().activeSelf());
        Ctr_AddExtraCardUi& offer = *screens.extraCardPanel;
        EXPECT_EQ(offer.Obj_BtnAd->activeSelf(), c.ad);
        EXPECT_EQ(offer.Obj_DescAD->activeSelf(), c.ad);
        EXPECT_EQ(offer.Obj_BtnNoAD->activeSelf(), !c.ad);
        EXPECT_EQ(offer.Obj_DescNoAD->activeSelf(), !c.ad);
        // No hint toast while the offer covers the board.
        EXPECT_GT(Game().TR_PopupUI_Root->childCount(), 0);
        // The panel is closed so that the next case can prove its own tap opened it.
        Panel().SetActive(false);
    }
}

TEST_F(ExtraCardScreensTest, AnAdClosedWithoutRewardLeavesTheOfferOpenAndARewardTakesIt) {
    SetWins(5);
    DrawStockDry();
    TapCard(UnplayableCard());
    ASSERT_TRUE(Panel().activeSelf());
    ads.ready = true;
    // The ad can be shown but reports no reward, as when a player closes it early.
    ads.pays = false;
    Click(screens.extraCardPanel->Obj_BtnAd);
    EXPECT_TRUE(Panel().activeSelf());
    EXPECT_TRUE(Game().listStockCards.empty());
    ads.pays = true;
    Click(screens.extraCardPanel->Obj_BtnAd);
    EXPECT_FALSE(Panel().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !Game().addExtraCardInProgress; }, 120));
    EXPECT_EQ(Game().listStockCards.size(), 5u);
    // Two ads were shown, but only the one that paid is counted.
    EXPECT_EQ(Playing().countWatchExtraCardAd, 1);
}

TEST_F(ExtraCardScreensTest, AStuckDealWithNoAdEndsInTheNewGameQuestion) {
    // Every offer is refused or cannot be paid: the player is never left with
    // a running clock and nothing to do.
    SetWins(5);
    DrawStockDry();
    Frames(70);
    ASSERT_TRUE(Button().IsShow());
    // The service is not ready in this test, so the click ends in a message instead of an ad.
    Click(Button().Obj_BtnAD);
    ASSERT_TRUE(Common().isShowMgsPopup());
    EXPECT_EQ(BoxText(), CommonUi::GetLocalizeTextCheckString("KEY_COMMON_AD_LOAD_FAILED"));
    Common().BtnClick_MsgOK();
    EXPECT_FALSE(Button().pendingClick) << "the button takes a new tap";

    TapCard(UnplayableCard());
    ASSERT_TRUE(Panel().activeSelf());
    Click(screens.extraCardPanel->Obj_BtnAd);
    ASSERT_TRUE(Common().isShowMgsPopup());
    Common().BtnClick_MsgOK();

    // "Go back" returns to the board with nothing changed.
    Ctr_AddExtraCardUi& offer = *screens.extraCardPanel;
    offer.OnClickCloseButton();
    EXPECT_FALSE(Panel().activeSelf());
    ASSERT_TRUE(Common().isShowMgsPopup());
    EXPECT_EQ(BoxText(), CommonUi::GetLocalizeTextCheckString("KEY_COMMON_WANT_TO_QUIT"));
    // The key identifies the running deal: it must be unchanged after a "no" and different after a
    // "yes".
    const std::string playKey = Playing().PlayKey;
    Common().BtnClick_MsgNo();
    Frames(5);
    EXPECT_EQ(Playing().PlayKey, playKey);
    EXPECT_EQ(Game().NowGameState(), State::PLAYING);

    // A new game answers the question with a fresh deal.
    TapCard(UnplayableCard());
    ASSERT_TRUE(Panel().activeSelf());
    offer.OnClickCloseButton();
    Common().BtnClick_MsgOK();
    // The old deal is still in the playing state just after the answer, so the state alone would
    // end the wait too early. The changed key shows that the new deal has taken over.
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING && Playing().PlayKey != playKey; }));
    Frames(30);
    EXPECT_FALSE(Game().listStockCards.empty());
    EXPECT_FALSE(Button().IsShow());
}

}  // namespace
