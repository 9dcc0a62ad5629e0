// Hints on a real dealt board: the ghost of every playable card flies to the
// waste in turn, else the ghost of the top stock card, else the no-move toast;
// a tap on the board ends a hint; automatic hints come 20 s after the last
// tap on the board, in classic modes only.

#include <utility>

#include "app/ui/CommonUi.h"
#include "app/ui/TweenAssetData.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::CardType;
using AppDefine::GameMode;

namespace {

// Drives the hint feature through the running game scene and checks what a player would see. SetUp
// boots the game, makes sure there are animation timings and deals a board. A test then rewrites
// card faces with ArrangePlayable, so that it knows which cards fit the waste, starts a hint by
// button, by direct call or by waiting, and steps frames while watching cardHint and
// isHintShowing. Expected lengths are computed from the same timing asset the game reads, so
// retuned animations do not break the tests.
class HintTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Boot();
        // A fatal failure inside Boot only returns from Boot, so it has to be tested here before
        // Game() is used.
        if (HasFatalFailure()) return;
        // The animation timings as the game ships them.
        if (!Game().tweenAssetData) {
            // The game keeps a plain pointer into this optional, so the asset must live as long as
            // the fixture and must not be reset while the scene runs.
            timing = TweenAssetData::Load();
            ASSERT_TRUE(timing);
            Game().tweenAssetData = &*timing;
        }
        StartWinningDeal(1, 1);
    }
    std::optional<TweenAssetData> timing;

    // The front of the list is the top of the pile, for the waste and for the stock alike. The
    // waste must not be empty.
    CardCtr& WasteTop() { return *Game().listWasteCards.front(); }
    // Keeps the order of listPlayCards, which is also the order the hint is expected to follow.
    // The result is a snapshot: playing or drawing a card can make it stale.
    std::vector<CardCtr*> Uncovered() {
        std::vector<CardCtr*> open;
        for (CardCtr* card : Game().listPlayCards)
            if (card->data->isFront && !Game().IsBlockedByOtherCards(card)) open.push_back(card);
        return open;
    }
    // The first `playable` uncovered cards fit the waste; no other card does.
    void ArrangePlayable(size_t playable) {
        // With a 7 on the waste, an 8 is one step away and fits, while a 12 does not.
        // ArrangePlayable(3) on five open cards gives 8, 8, 8, 12, 12. Covered and stock cards
        // keep their faces, and the type is overwritten too so that no open card stays wild.
        WasteTop().data->number = 7;
        WasteTop().data->type = CardType::Heart;
        std::vector<CardCtr*> open = Uncovered();
        ASSERT_GE(open.size(), playable);
        for (size_t i = 0; i < open.size(); ++i) {
            open[i]->data->type = CardType::Spade;
            open[i]->data->number = i < playable ? 8 : 12;
        }
    }
    std::pair<CardType, int> Look(const CardCtr& card) { return {card.data->type, card.data->number}; }
    // Searches both the controllers' lists and the play state's data lists. The second search
    // compares the data pointer, so a ghost that shared its data with a real card would be found
    // as well.
    bool InAnyPile(const CardCtr* card) {
        for (const auto* list : {&Game().listPlayCards, &Game().listStockCards, &Game().listWasteCards})
            if (std::find(list->begin(), list->end(), card) != list->end()) return true;
        for (const auto* list : {&Playing().playCards, &Playing().stockCards, &Playing().wasteCards})
            if (std::find(list->begin(), list->end(), card->data) != list->end()) return true;
        return false;
    }
    // Reads through the game's own pointer, so it gives the timings in force whether SetUp loaded
    // them or they were there already.
    const TweenAssetData& Timing() { return *Game().tweenAssetData; }
    // Taps a spot of the board with no card (the middle of the top edge).
    void TapEmptyBoard() { TapScreen({270, 20}, 1); }
};

TEST_F(HintTest, EveryPlayableCardsGhostFliesInDealOrderThenTheHintEnds) {
    ArrangePlayable(3);
    std::vector<std::pair<CardType, int>> expected;
    std::vector<platform::Vector3> starts;
    // Expected faces and start positions are recorded before the hint begins. All three cards have
    // number 8 and the same type, so each gets its own type value (0, 1, 2), set only after its
    // match test.
    for (CardCtr* card : Game().listPlayCards) {
        if (!Game().IsMatchWithWaste(card)) continue;
        card->data->type = static_cast<CardType>(expected.size());  // distinct faces to read back
        expected.push_back(Look(*card));
        starts.push_back(card->transform().position());
    }
    ASSERT_EQ(expected.size(), 3u);

    Game().OnClickShowHint();
    ASSERT_TRUE(Game().isHintShowing);
    EXPECT_EQ(Playing().countUseHint, 1);
    const TweenAssetData::HintPlay& h = Timing().hintPlay;
    std::vector<std::pair<CardType, int>> seen;
    int frames = 0;
    bool landedAtWaste = true;
    // The limit of 600 frames turns a hint that does not end into a failed check instead of a
    // hang.
    while (Game().cardHint && frames < 600) {
        CardCtr& ghost = *Game().cardHint;
        // A new ghost is recognised by its changed face, not by its address, so this also works if
        // one card object serves for several ghosts.
        if (seen.empty() || seen.back() != Look(ghost)) {
            seen.push_back(Look(ghost));
            EXPECT_EQ(ghost.sortingOrder(), InGameMgr::kHintOrder);
            EXPECT_EQ(&ghost.transform().parent()->gameObject(), &Game().pivotWaste->gameObject());
            EXPECT_TRUE(ghost.data->isFront);
            EXPECT_FALSE(InAnyPile(&ghost)) << "the ghost is in no pile";
            const platform::Vector3 p = ghost.transform().position();
            // Stops the test before an unexpected extra ghost would index past the recorded
            // starts.
            ASSERT_LE(seen.size(), starts.size());
            const platform::Vector3 s = starts[seen.size() - 1];
            EXPECT_NEAR(p.x, s.x, 0.05f);
            EXPECT_NEAR(p.y, s.y, 0.05f);
            EXPECT_NEAR(ghost.rendererBG->color().a, h.fadeoutAlphaFrom, 1e-3);
        }
        Frames(1);
        ++frames;
        // The ghost is a child of the waste pivot, so a local x of 0 means it has arrived. Alpha
        // below the starting value while x is still larger means the fade began in flight.
        if (Game().cardHint && Game().cardHint->rendererBG->color().a < h.fadeoutAlphaFrom - 1e-3 &&
            Game().cardHint->transform().localPosition().x > 1e-3)
            landedAtWaste = false;  // fading before reaching the waste
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(landedAtWaste);
    // Three ghosts each fly and fade, with a pause only between them, hence two delays and not
    // three. The margins leave room for steps that end on whole frames.
    const float least = 3 * (h.moveDuration + h.fadeoutDuration) + 2 * h.nextHintDelay;
    EXPECT_GE(frames * kFrame, least - 0.05f);
    EXPECT_LE(frames * kFrame, least + 0.3f);
    EXPECT_FALSE(Game().isHintShowing);
    EXPECT_EQ(Game().cardHint, nullptr);
}

TEST_F(HintTest, WithNothingToPlayTheTopStockCardsGhostFliesFaceDown) {
    struct Case {
        const char* name;
        bool wild;
    };
    for (const Case c : {Case{"ordinary", false}, Case{"wild", true}}) {
        SCOPED_TRACE(c.name);
        // Deals afresh for each case, so the wild face written in one case cannot reach another.
        StartWinningDeal(1, 1);
        // No open card fits, which forces the hint to fall back to the stock.
        ArrangePlayable(0);
        CardCtr& top = *Game().listStockCards.front();
        if (c.wild) top.data->type = CardType::Wild, top.data->number = 1;
        const platform::Vector3 from = top.transform().position();
        Game().OnClickShowHint();
        ASSERT_NE(Game().cardHint, nullptr);
        CardCtr& ghost = *Game().cardHint;
        EXPECT_EQ(Look(ghost), Look(top));
        EXPECT_FALSE(ghost.data->isFront);
        EXPECT_EQ(ghost.rendererCardWild->enabled(), c.wild);
        EXPECT_EQ(ghost.rendererCardBack->enabled(), !c.wild);
        EXPECT_NEAR(ghost.transform().position().x, from.x, 1e-3);
        // The cast drops the part frame and the two extra frames carry the ghost past the end of
        // the flight: 0.5 s at 60 frames a second would give 30 + 2. The fade must still be under
        // way then, as the next check needs the same ghost.
        Frames(static_cast<int>(Timing().hintStock.moveDuration / kFrame) + 2);
        ASSERT_EQ(Game().cardHint, &ghost);
        EXPECT_NEAR(ghost.transform().localPosition().x, 0.0f, 1e-3) << "at the waste";
        Frames(static_cast<int>(Timing().hintStock.fadeoutDuration / kFrame) + 3);
        EXPECT_EQ(Game().cardHint, nullptr);
        EXPECT_EQ(Game().listStockCards.front(), &top) << "the stock is untouched";
    }
}

TEST_F(HintTest, NoMoveLeftShowsTheToastUnlessSomethingCoversTheBoard) {
    while (!Game().listStockCards.empty()) TapCard(*Game().listStockCards.front(), 20);
    // Must follow the emptying of the stock, because it rewrites whichever card is on top of the
    // waste at the time of the call.
    ArrangePlayable(0);
    platform::GameObject& root = engine->scenes().ActiveScene().CreateGameObject("PopupRoot");
    // An active child under the popup root is what counts as an open popup; deactivating it below
    // is enough to let the toast through.
    platform::GameObject& popup = engine->scenes().ActiveScene().CreateGameObject("Offer", &root.transform());
    Game().TR_PopupUI_Root = &root.transform();
    CommonUi& common = *CommonUi::Instance();

    Game().OnClickShowHint();
    EXPECT_FALSE(common.Pan_ToastPopup->activeSelf()) << "not while a popup is open";
    EXPECT_EQ(Game().cardHint, nullptr);

    popup.SetActive(false);
    Game().OnClickShowHint();
    EXPECT_TRUE(common.Pan_ToastPopup->activeSelf());
    EXPECT_EQ(common.lbl_ToastMsg->text(), CommonUi::GetLocalizeTextCheckString("KEY_INGAME_NO_MORE_MOVE"));
}

TEST_F(HintTest, ATapOnTheBoardEndsTheGhostAndASecondHintNeverAddsOne) {
    ArrangePlayable(2);
    Game().OnClickShowHint();
    Frames(5);
    CardCtr* ghost = Game().cardHint;
    ASSERT_NE(ghost, nullptr);
    // The button while a hint shows, and an automatic hint falling due, add nothing.
    Game().OnClickShowHint();
    Game().ShowHint();
    EXPECT_EQ(Game().cardHint, ghost);
    EXPECT_EQ(Playing().countUseHint, 1);
    // Counts cards by the hint's sorting order, so other cards under the waste pivot are left out
    // and a second ghost would show even if cardHint did not point to it.
    int ghosts = 0;
    for (int i = 0; i < Game().pivotWaste->childCount(); ++i)
        if (auto* card = Game().pivotWaste->GetChild(i).gameObject().GetComponent<CardCtr>())
            if (card->sortingOrder() == InGameMgr::kHintOrder) ++ghosts;
    EXPECT_EQ(ghosts, 1);

    TapEmptyBoard();
    EXPECT_EQ(Game().cardHint, nullptr);
    EXPECT_FALSE(Game().isHintShowing);
    // The ghost goes back to the card pool, which is why the old pointer can still be read. Its
    // alpha must be 1 again, or the next user of that card would get a faded one.
    EXPECT_EQ(&ghost->transform().parent()->gameObject(), &Game().pivotPoolCard->gameObject());
    EXPECT_NEAR(ghost->rendererBG->color().a, 1.0f, 1e-4);
}

TEST_F(HintTest, AFadeOfNoLengthEndsAtOnce) {
    // Works on a copy, so the fixture's asset keeps its fade. One playable card makes the game use
    // hintPlay, the part changed here.
    TweenAssetData timing = Timing();
    timing.hintPlay.fadeoutDuration = 0;
    Game().tweenAssetData = &timing;
    ArrangePlayable(1);
    Game().OnClickShowHint();
    Frames(static_cast<int>(timing.hintPlay.moveDuration / kFrame) + 3);
    EXPECT_EQ(Game().cardHint, nullptr);
    EXPECT_FALSE(Game().isHintShowing);
}

TEST_F(HintTest, AutomaticHintsCome20SecondsAfterTheLastBoardTapInClassicModesOnly) {
    // The option is set before the deal, so that the new game starts with automatic hints on.
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::OptAutoHint_On, 1);
    StartWinningDeal(1, 1);
    ArrangePlayable(1);
    TapEmptyBoard();
    Frames(60 * 10);
    TapEmptyBoard();  // restarts the wait
    // 29 s have passed since the first tap but only 19 s since the second, so a hint here would
    // mean that the second tap did not restart the wait.
    Frames(60 * 19);
    EXPECT_FALSE(Game().isHintShowing);
    // The hint button is no tap on the board: it leaves the timer running.
    const platform::TaskHandle timer = Game().handleAutoHintTimer;
    Game().OnClickShowHint();
    // Ends the button's hint, so that the next hint seen can only come from the timer.
    Game().KillHint();
    EXPECT_TRUE(Game().handleAutoHintTimer == timer);
    // 19 s plus 65 frames is just over 20 s. The same step after another 19 s lands just over 40
    // s, where the second automatic hint is due.
    Frames(65);
    EXPECT_TRUE(Game().isHintShowing) << "20 s after the last tap";
    Frames(60 * 19);
    EXPECT_FALSE(Game().isHintShowing);
    Frames(65);
    EXPECT_TRUE(Game().isHintShowing) << "and every 20 s";

    for (GameMode battle : {GameMode::Battle_PVP, GameMode::Battle_Survival}) {
        // The option is still on, so the mode alone must keep the timer from running.
        Game().NowGameMode = battle;
        Game().StartAutoHintTimer();
        EXPECT_FALSE(Game().handleAutoHintTimer.IsRunning());
    }
    // Back in a classic mode, the option is now the only thing that can stop the timer.
    Game().NowGameMode = GameMode::WinningDeal;
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::OptAutoHint_On, 0);
    Game().StartAutoHintTimer();
    EXPECT_FALSE(Game().handleAutoHintTimer.IsRunning()) << "off by the option";
}

}  // namespace
