// Extra cards on a real dealt board: the stock drawn dry offers them a second
// after the last card lands, free or for an ad by the player's wins; a batch
// brings four cards that are not in the deal and a wild card on top, fanned
// and untouchable until they have arrived; a batch never outlives its deal.

#include <set>

#include "app/ui/CommonUi.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/scene/Component.h"
#include "platform/ui/SpriteRenderer.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::CardType;
using DiffType = AppDataMgrConfigTypes::DifficultyChangeType;

namespace {

// The extra-card button as the controller sees it: it records how it was
// shown and runs its handler once per show, as the real button does.
class FakeExtraCardBtn : public platform::Component, public IAddExtraCardBtn {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    bool IsShow() const override { return shown; }
    float DurationHide() const override { return 0.2f; }
    // Each show takes a new handler and forgets an unanswered tap; shows counts the calls, so a
    // second offer is noticed even when the button is already up.
    void Show(bool ad, std::function<void()> onClick) override {
        shown = true;
        showAD = ad;
        pending = false;
        handler = std::move(onClick);
        ++shows;
    }
    void Hide() override { shown = false; }
    void ClearPendingClick() override { pending = false; }
    // Drops the tap while hidden, while an earlier tap is unanswered, or when the play cards are
    // used up. pending is set before the handler runs, so a ClearPendingClick made inside the
    // handler holds; set afterwards, it would lock the button again.
    void Click() {
        if (!shown || pending || InGameMgr::Instance()->IsAllPlayCardUsed()) return;
        pending = true;
        if (handler) handler();
    }
    bool shown = false, showAD = false, pending = false;
    int shows = 0;
    std::function<void()> handler;
};

class ExtraCardsTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        BootWithButton();
        // A failed assertion in Boot returns from BootWithButton alone, so a deal must not be
        // started on a scene that may not exist.
        if (HasFatalFailure()) return;
        StartWinningDeal(1, 1);
    }
    void TearDown() override {
        // A test that stops at an assertion can leave the services pointing at its own local
        // object, so the pointer is cleared before the engine goes down.
        AppServices::Set(nullptr);
        GameSceneFixture::TearDown();
    }
    void BootWithButton() {
        // Has to be registered before Boot, which opens the scene. Shutdown clears the builders,
        // so a second start in the same test needs this whole method again.
        AddInGameSceneBuilder([this](platform::Scene& scene, InGameMgr& game) {
            button = &scene.CreateGameObject("ExtraCardButton").AddComponent<FakeExtraCardBtn>();
            game.UI_AddExtraCardButton = button;
        });
        // The setting changes after the data has loaded and before the scene opens. With 5, a
        // player with four wins gets the cards free and one with five wins is asked for an ad.
        Boot(true, 540, 960, [](AppDataMgr& data) { data.NowConfigData.FreeExtraCardWin = 5; });
    }
    // The level counterpart of StartWinningDeal: the selection fields are filled in before the
    // deal starts, and the fixed seed gives the same board in each run.
    void StartLevel(int level) {
        Game().useLevelSelect = true;
        Game().stageLevelChallenge = level;
        Game().seedLevelSelect = 1;
        Game().NewLevelChallenge(level);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
        Frames(30);
    }
    void SetWins(int wins) { Data().Data_User.Cloud_Statistics.Cnt_TotalWon.SetNumber(wins); }

    // Draws every stock card, letting each flight land.
    void DrawStockDry() {
        while (!Game().listStockCards.empty()) TapCard(*Game().listStockCards.front(), 20);
    }
    // Every card id (type x 13 + number - 1) on the board now.
    std::set<int> DealtIds() {
        // Type value 2 and number 5 give 2 x 13 + 5 - 1 = 30. The waste is read too, so cards
        // drawn from the stock still count as dealt.
        std::set<int> ids;
        for (const auto* list : {&Game().listPlayCards, &Game().listStockCards, &Game().listWasteCards})
            for (const CardCtr* card : *list) ids.insert(static_cast<int>(card->data->type) * 13 + card->data->number - 1);
        return ids;
    }
    // The batch has arrived and its cards take taps.
    bool Settled() { return !Game().addExtraCardInProgress; }

    // Set when the scene builder runs; a second boot replaces it with the new scene's button.
    FakeExtraCardBtn* button = nullptr;
};

TEST_F(ExtraCardsTest, TheButtonComesASecondAfterTheLastDrawFreeOrForAnAdByWins) {
    struct Case {
        int wins;
        bool ad;
    };
    // The two sides of the limit of five wins set at boot.
    for (const Case c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.wins);
        StartWinningDeal(1, 1);
        SetWins(c.wins);
        // The same button serves both cases, so its count starts again here.
        button->shows = 0;
        DrawStockDry();
        // DrawStockDry has already run 21 frames since the last tap, so this check falls at frame
        // 41, about 0.7 s, and the next at frame 91, about 1.5 s.
        Frames(20);
        EXPECT_FALSE(button->shown) << "not before a second has passed";
        Frames(50);
        ASSERT_TRUE(button->shown);
        EXPECT_EQ(button->showAD, c.ad);
        EXPECT_EQ(button->shows, 1);
        EXPECT_EQ(Game().AdsKey_ExtraCards.empty(), !c.ad);
        // A later flight while it shows offers nothing new.
        Game().CheckGameState();
        // Longer than the one-second delay, so a second offer would have shown by now.
        Frames(70);
        EXPECT_EQ(button->shows, 1);
    }
}

TEST_F(ExtraCardsTest, AFreeBatchBringsFourNewCardsAndAGlowingWildOnTop) {
    StartLevel(2);  // a layout of 44 cards: 8 stay out of the deal
    SetWins(4);
    DrawStockDry();
    Frames(70);
    ASSERT_TRUE(button->shown);
    // Taken before the batch exists, so it holds dealt cards alone.
    const std::set<int> dealt = DealtIds();
    // With fewer than four ids left the list would refill during the batch, and a repeated card
    // would then be possible.
    ASSERT_GE(Playing().notUsedCardIndices.size(), 4u) << "the layout leaves cards out of the deal";
    button->Click();
    button->Click();  // a double tap runs once
    EXPECT_FALSE(button->shown);
    EXPECT_TRUE(Game().addExtraCardInProgress);

    // The cards enter the stock list before they can be touched, so a full list does not yet mean
    // a settled batch.
    ASSERT_TRUE(RunUntil([&] { return Game().listStockCards.size() == 5; }, 60));
    EXPECT_EQ(Game().listStockCards.size(), 5u) << "one batch only";
    // Untouchable while they arrive: a tap draws nothing.
    TapCard(*Game().listStockCards.front(), 0);
    EXPECT_EQ(Game().listStockCards.size(), 5u);

    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    // A reference to the live list, not a copy: once the tap below draws the wild card, front() is
    // a different card.
    const auto& stock = Game().listStockCards;
    ASSERT_EQ(stock.size(), 5u);
    EXPECT_EQ(stock.front()->data->type, CardType::Wild);
    EXPECT_EQ(Game().extraWildHint, stock.front());
    EXPECT_TRUE(stock.front()->Obj_WildGlow->activeSelf());
    for (size_t i = 0; i < stock.size(); ++i) {
        SCOPED_TRACE(i);
        // Card i sits 0.18 further left than the one before, from 0 to -0.72, while the sorting
        // order falls from base + 4 to base, which puts the wild card in front.
        EXPECT_NEAR(stock[i]->transform().localPosition().x, static_cast<float>(i) * -0.18f, 1e-4);
        EXPECT_NEAR(stock[i]->transform().localPosition().y, 0.0f, 1e-4);
        EXPECT_EQ(stock[i]->data->startSlotID, InGameMgr::kStockSlotID);
        EXPECT_EQ(stock[i]->data->currentSlotID, InGameMgr::kStockSlotID);
        EXPECT_EQ(stock[i]->sortingOrder(), InGameMgr::kStockOrderBase + 4 - static_cast<int>(i));
        EXPECT_FALSE(stock[i]->data->isFront);
        // The wild card at index 0 is skipped, as it is not one of the ordinary ids.
        if (i > 0) {
            const int id = static_cast<int>(stock[i]->data->type) * 13 + stock[i]->data->number - 1;
            EXPECT_EQ(dealt.count(id), 0u) << "an extra card repeats a dealt card";
        }
    }
    EXPECT_EQ(Playing().stockCards.size(), 5u);
    // Counts batches, not cards.
    EXPECT_EQ(Playing().countEarnExtraCards, 1);

    // Playable now: the wild card is drawn, its glow goes at the tap, and
    // undo puts it back on the stock.
    TapCard(*stock.front(), 30);
    ASSERT_EQ(Game().listWasteCards.front()->data->type, CardType::Wild);
    EXPECT_EQ(Game().extraWildHint, nullptr);
    EXPECT_FALSE(Game().listWasteCards.front()->Obj_WildGlow->activeSelf());
    platform::Input::InjectKeyPress(platform::KeyCode::Space);
    Frames(30);
    EXPECT_EQ(Game().listStockCards.front()->data->type, CardType::Wild);
    EXPECT_EQ(Game().listStockCards.size(), 5u);
}

TEST_F(ExtraCardsTest, OrdinaryExtraCardsRunOutOfNewIdsOnlyWhenNoneAreLeft) {
    // Three ids left: three batches' cards take them first, then the list refills.
    Playing().notUsedCardIndices = {3, 17, 40};
    const int first = Game().GetNotUsedCardID();
    const int second = Game().GetNotUsedCardID();
    const int third = Game().GetNotUsedCardID();
    // Compared as sets, because the order in which the ids come out is not part of the rule.
    EXPECT_EQ((std::set<int>{first, second, third}), (std::set<int>{3, 17, 40}));
    // The list is empty by now, so this call refills it with all 52 ids and takes one, which
    // leaves 51.
    const int refilled = Game().GetNotUsedCardID();
    EXPECT_GE(refilled, 0);
    EXPECT_LT(refilled, 52);
    EXPECT_EQ(Playing().notUsedCardIndices.size(), 51u);
}

TEST_F(ExtraCardsTest, TheAdFaceNeverGrantsCardsWithoutAWatchedAd) {
    // Five wins reach the limit set at boot, so each case below gets the ad face.
    SetWins(5);
    for (const RewardedAdCase& c : kRewardedAdCases) {
        SCOPED_TRACE(c.name);
        const size_t cards = c.pays ? 5 : 0;
        const bool messageBox = !c.ready;
        StartWinningDeal(1, 1);
        // Lives for one pass of the loop, so the services pointer is cleared at the end of the
        // pass, before this object goes.
        RewardedAds ads;
        ads.ready = c.ready;
        ads.pays = c.pays;
        AppServices::Set(&ads);
        // This count belongs to the player's data and carries over from case to case, so the test
        // compares the difference. countWatchExtraCardAd belongs to the deal and is read as it is.
        const int adCountBefore = Data().Data_AdsCount.Cnt_AdExtraCards;
        DrawStockDry();
        Frames(70);
        ASSERT_TRUE(button->shown && button->showAD);
        button->Click();
        // The result is not checked: where no reward was paid no batch is running, and this
        // returns at once.
        RunUntil([&] { return Settled(); }, 120);
        Frames(10);
        EXPECT_EQ(Game().listStockCards.size(), cards);
        EXPECT_EQ(Data().Data_AdsCount.Cnt_AdExtraCards - adCountBefore, cards ? 1 : 0);
        EXPECT_EQ(Playing().countWatchExtraCardAd, cards ? 1 : 0);
        EXPECT_EQ(CommonUi::Instance()->isShowMgsPopup(), messageBox);
        // The box would otherwise stay up into the next case.
        if (messageBox) CommonUi::Instance()->HideMsgPopup();
        if (!cards) { EXPECT_FALSE(button->pending) << "the button takes a new tap"; }
        AppServices::Set(nullptr);
    }
}

TEST_F(ExtraCardsTest, EverySecondAdForExtraCardsChangesTheDifficulty) {
    auto& config = Data().NowConfigData;
    // An interval of 2 and a step of -1: the second ad takes the difficulty from 4 to 3.
    config.Dic_DiffInfo[DiffType::EXTRACARD_AD] =
        AppDataMgrConfigTypes::ConfigData::DifficultyInfo(DiffType::EXTRACARD_AD, 2, -1);
    SetWins(config.DiffLockWonCount + 1);
    Data().Data_User.GameDifficulty.SetNumber(4);
    for (int ad = 1; ad <= 3; ++ad) {
        SCOPED_TRACE(ad);
        // Hands over the ad's result directly, with no button or ad between. Each batch must
        // settle before the next result comes.
        Game().OnRvResultAddExtraCardBtn(true);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
        EXPECT_EQ(Data().Data_User.GameDifficulty.Number(), ad >= 2 ? 3 : 4);
        // The deal's count goes 1, 0, 1: it returns to zero when the difficulty changes, so the
        // third ad starts a new pair and the difficulty stays at 3.
        EXPECT_EQ(Playing().countWatchExtraCardAd, ad == 2 ? 0 : 1);
    }
}

TEST_F(ExtraCardsTest, ABatchStopsWithItsDealAndLeavesTheNextDealAlone) {
    SetWins(0);
    DrawStockDry();
    Frames(70);
    button->Click();
    Frames(15);  // some cards made, none settled
    ASSERT_TRUE(Game().addExtraCardInProgress);
    Game().seedLevelSelect = 2;
    // Called directly, because StartWinningDeal would run on until PLAYING and miss the moment,
    // two frames in, at which the old batch must have stopped.
    Game().NewWinningDeal(1);
    Frames(2);
    EXPECT_FALSE(Game().addExtraCardInProgress) << "the abandoned deal's batch still runs";
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    Frames(60);
    // A batch still at work on the old deal would show here as a card that takes no taps or is
    // partly faded.
    for (CardCtr* card : Game().listStockCards) {
        EXPECT_TRUE(card->boxCollider->enabled()) << card->gameObject().name();
        EXPECT_NEAR(card->rendererBG->color().a, 1.0f, 1e-4) << card->gameObject().name();
    }
    // The next dry stock is offered cards again.
    DrawStockDry();
    Frames(70);
    ASSERT_TRUE(button->shown);
    button->Click();
    ASSERT_TRUE(RunUntil([&] { return Settled() && Game().listStockCards.size() == 5; }, 120));
}

TEST_F(ExtraCardsTest, AfterAPauseTheNextStartHasTheFiveAsStockCards) {
    SetWins(0);
    DrawStockDry();
    Frames(70);
    button->Click();
    ASSERT_TRUE(RunUntil([&] { return Settled(); }, 120));
    // Copied as values, because the cards themselves are gone after Shutdown.
    std::vector<std::pair<CardType, int>> expected;
    for (const CardCtr* card : Game().listStockCards) expected.emplace_back(card->data->type, card->data->number);
    const int undos = Playing().remainUndo;
    // The pause is what writes the deal to the folder.
    engine->SendApplicationPause(true);

    Shutdown();
    // Shutdown has reset the data folder, so it is pointed at the same directory again, where the
    // next boot finds the save.
    PrepareFolder(dir.path());
    BootWithButton();
    // No deal is started after this boot, so PLAYING means that the saved one was taken up.
    ASSERT_EQ(Game().NowGameState(), InGameMgr::GameState::PLAYING);
    std::vector<std::pair<CardType, int>> resumed;
    for (const CardCtr* card : Game().listStockCards) resumed.emplace_back(card->data->type, card->data->number);
    EXPECT_EQ(resumed, expected);
    EXPECT_EQ(Playing().countEarnExtraCards, 1);
    EXPECT_EQ(Playing().remainUndo, undos);
    TapCard(*Game().listStockCards.front(), 30);
    EXPECT_EQ(Game().listWasteCards.front()->data->type, CardType::Wild);
}

}  // namespace
