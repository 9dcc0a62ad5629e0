// Combos and the two scores: the weighted target draw, the completion bonus
// by colours, the count-up of the displayed score, a draw breaking the combo,
// undo taking cards and bonuses back, the indicator cells and the effects.

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/tween/Manager.h"
#include "tests/play/ControllerFixture.h"

using namespace play_test;
using AppDefine::CardType;
using Combo = AppDataMgr::ConfigData::ComboInfo;

namespace {

Combo Entry(int count, int rate, int mix, int one) {
    Combo c;
    c.count = count;
    c.rate = rate;
    c.mixScore = mix;
    c.oneScore = one;
    return c;
}

// A seed after which the general random source's next draw in [0, total) is `r`.
uint64_t SeedDrawing(int r, int total) {
    for (uint64_t seed = 1; seed < 200000; ++seed) {
        // Testing a seed uses up its first draw, so the caller must seed again with the result
        // before the code under test draws.
        platform::Random::Seed(seed);
        if (platform::Random::Range(0, total) == r) return seed;
    }
    // Records the failure without leaving the function, which has to return a value. The 0
    // returned then is not among the seeds tried.
    ADD_FAILURE() << "no seed draws " << r;
    return 0;
}

}  // namespace

class ComboTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Combos are ignored in the tutorial, so the mode has to be set before cards are added.
        game->NowGameMode = AppDefine::GameMode::WinningDeal;
        // With a single entry each random target asks for three cards: 300 for mixed colours, 100
        // for one colour.
        SetCombos({Entry(3, 100, 300, 100)});
    }
    std::vector<AppDefine::ComboTargetData>& History() { return Playing().comboHistory; }
    // Plays cards into the combo the way a match does: the run score first.
    void Play(std::initializer_list<CardType> types) {
        // The 5 passed along does not show up in the game score: three spades played this way
        // leave 100, which is the bonus alone.
        for (CardType t : types) game->AddCardToCombo(t, 5);
    }
};

TEST_F(ComboTest, TargetsAreDrawnByWeightAtTheirBoundaries) {
    SetCombos({Entry(3, 50, 0, 0), Entry(4, 30, 0, 0), Entry(5, 20, 0, 0)});
    struct Case {
        int r, count;
    };
    // Weights 50, 30 and 20 split the draw into 0 to 49, 50 to 79 and 80 to 99. The cases take the
    // first and last value of each part, where an error of one would show.
    for (const Case c : {Case{0, 3}, Case{49, 3}, Case{50, 4}, Case{79, 4}, Case{80, 5}, Case{99, 5}}) {
        SCOPED_TRACE(c.r);
        platform::Random::Seed(SeedDrawing(c.r, 100));
        const auto target = game->GetRandomComboTarget();
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->targetCount, c.count);
        EXPECT_TRUE(target->listCombo.empty());
    }
}

TEST_F(ComboTest, AConfigurationWithoutUsableEntriesGivesNoTargetAndNoCombo) {
    struct Case {
        const char* name;
        std::vector<Combo> entries;
        int total, r;  // the draw that walks past every entry
    };
    const Case cases[] = {
        {"no entries", {}, 0, 0},
        {"rates below the total", {Entry(3, 10, 0, 0)}, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data().NowConfigData.listComboInfo = c.entries;
        // Written directly so that the total can exceed the sum of the rates. A draw of 50 then
        // walks past the only entry, whose share ends at 9.
        Data().NowConfigData.TotalComboRate = c.total;
        // With a total of 0 there is no range to draw from, so no seed is searched.
        if (c.total > 0) platform::Random::Seed(SeedDrawing(c.r, c.total));
        game->InitCombo();
        EXPECT_TRUE(History().empty());
        // Without a target, adding and cancelling change nothing.
        Play({CardType::Spade});
        game->CancelCombo();
        EXPECT_TRUE(History().empty());
        EXPECT_EQ(Playing().score, 0);
    }
    // Total 100 and Random 50 belong to the second case, which also confirms that the seeded draw
    // was the one used.
    EXPECT_TRUE(log.HasError("[Combo] 새로운 콤보 목표 찾기 - Total:100  Random:50")) << log.All();
}

TEST_F(ComboTest, TheBonusDependsOnTheColoursOfTheCompletedCombo) {
    struct Case {
        const char* name;
        std::vector<CardType> cards;
        int bonus;
        const char* sound;
    };
    // Spades and clovers form one colour, hearts and diamonds the other. Wild cards take no side,
    // so they never turn a combo into a mixed one, and wild cards alone still earn the single
    // bonus.
    const Case cases[] = {
        {"spades and clovers only", {CardType::Spade, CardType::Clover, CardType::Spade}, 100, "combo_single"},
        {"one heart among spades", {CardType::Spade, CardType::Heart, CardType::Spade}, 300, "combo_mix"},
        {"a spade and wild cards", {CardType::Wild, CardType::Spade, CardType::Wild}, 100, "combo_single"},
        {"wild cards only", {CardType::Wild, CardType::Wild, CardType::Wild}, 100, "combo_single"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Playing().score = 40;
        game->NowScore.SetNumber(40);
        audio.ClearCalls();
        // Starts the history afresh for each case; otherwise the size of 2 checked below would
        // hold only in the first.
        game->InitCombo();
        for (CardType t : c.cards) game->AddCardToCombo(t, 7);
        // The game score has the bonus at once; the display counts up to it.
        EXPECT_EQ(Playing().score, 40 + c.bonus);
        ASSERT_EQ(History().size(), 2u);
        // The completed target has moved to index 1 and remembers what it earned, which is what an
        // undo needs in order to take it back.
        EXPECT_EQ(History()[1].earnedScore, c.bonus);
        EXPECT_TRUE(History()[0].listCombo.empty());  // the next target is in progress
        EXPECT_LT(game->NowScore.Number(), 40 + c.bonus);
        // The extra tenth of a second allows for the last frame, which need not fall exactly on
        // the end of the count-up.
        Seconds(InGameMgr::kComboCountUpSeconds + 0.1f);
        EXPECT_EQ(game->NowScore.Number(), 40 + c.bonus);
        EXPECT_FALSE(game->handleComboComplete.IsRunning());
        int sounds = 0;
        for (const auto& call : audio.Calls()) sounds += call.clip == c.sound ? 1 : 0;
        // Exactly one, so a sound played twice fails as well as a missing one.
        EXPECT_EQ(sounds, 1);
    }
}

TEST_F(ComboTest, TheCountUpEndsOnTheGameScoreWhateverTheFrameRate) {
    for (float frame : {1.0f / 60.0f, 1.0f / 7.0f, 0.3f, 0.7f}) {
        SCOPED_TRACE(frame);
        Playing().score = 0;
        game->NowScore.SetNumber(0);
        game->InitCombo();
        Play({CardType::Heart, CardType::Spade, CardType::Heart});
        int previous = 0;
        // The limit of 40 frames keeps a count-up that never ends from hanging the test; the check
        // after the loop would then fail. With frames of 0.7 seconds a single step can cover a
        // large part of the count, and it still must not pass 300.
        for (int i = 0; i < 40 && game->handleComboComplete.IsRunning(); ++i) {
            engine->RunFrames(1, frame);
            EXPECT_GE(game->NowScore.Number(), previous);  // it only ever counts up
            previous = game->NowScore.Number();
        }
        EXPECT_EQ(game->NowScore.Number(), 300);
    }
}

TEST_F(ComboTest, ASecondCompletionKeepsTheFirstBonusOnTheDisplay) {
    game->InitCombo();
    Play({CardType::Spade, CardType::Spade, CardType::Spade});  // 100, counting up
    engine->RunFrames(4);
    // Confirms that the first bonus is still counting, so the second completion really overlaps
    // it.
    ASSERT_TRUE(game->handleComboScore.IsRunning());
    Play({CardType::Heart, CardType::Spade, CardType::Heart});  // 300, while the first still counts
    EXPECT_EQ(Playing().score, 400);
    Seconds(InGameMgr::kComboCountUpSeconds + 0.1f);
    // If the second count-up dropped what the first had left to add, the display would end below
    // 400.
    EXPECT_EQ(game->NowScore.Number(), 400);
}

TEST_F(ComboTest, UndoingACardPlayedDuringTheCountUpKeepsTheBonusOnTheDisplay) {
    game->InitCombo();
    Play({CardType::Spade, CardType::Spade, CardType::Spade});
    engine->RunFrames(3);
    Play({CardType::Heart});
    game->UndoComboByPlay();  // the card of the new target goes back
    // No frame runs between the undo and this check, so the undo itself must bring the display up
    // to the game score instead of leaving it partway to 100.
    EXPECT_EQ(game->NowScore.Number(), Playing().score);
    EXPECT_EQ(Playing().score, 100);
    EXPECT_TRUE(History()[0].listCombo.empty());
    // The undone card belonged to the new target, so the completed one behind it keeps its bonus.
    EXPECT_EQ(History()[1].earnedScore, 100);
}

TEST_F(ComboTest, UndoingTheCompletingCardTakesTheBonusBack) {
    Playing().score = 250;
    game->NowScore.SetNumber(250);
    game->InitCombo();
    Play({CardType::Diamond, CardType::Spade});
    Play({CardType::Clover});  // completes: +300
    engine->RunFrames(2);
    // The front target is empty, so the undo drops it, goes back to the completed one, removes its
    // last card and subtracts its 300: 550 becomes 250.
    game->UndoComboByPlay();
    // Both count-ups have to stop, or they would go on raising the display towards a bonus that no
    // longer exists.
    EXPECT_FALSE(game->handleComboComplete.IsRunning());
    EXPECT_FALSE(game->handleComboScore.IsRunning());
    EXPECT_EQ(Playing().score, 250);
    EXPECT_EQ(game->NowScore.Number(), 250);
    ASSERT_EQ(History().size(), 1u);
    ASSERT_EQ(History()[0].listCombo.size(), 2u);
    EXPECT_EQ(History()[0].listCombo[1].type, CardType::Spade);
    // The indicator points into the history list, so it has to be pointed at the new front
    // whenever entries are added or removed.
    EXPECT_EQ(indicator->current, &History()[0]);
    // The cells show the two cards left: blue after red.
    EXPECT_TRUE(indicator->slots[0]->Img_Red->gameObject().activeSelf());
    EXPECT_TRUE(indicator->slots[1]->Img_Blue->gameObject().activeSelf());
    EXPECT_FALSE(indicator->slots[2]->Img_Blue->gameObject().activeSelf());
    Seconds(1.0f);
    EXPECT_EQ(game->NowScore.Number(), 250);  // nothing left counting up
}

TEST_F(ComboTest, ADrawBreaksTheComboAndUndoingTheDrawBringsItBack) {
    game->InitCombo();
    Play({CardType::Heart, CardType::Clover});
    game->CancelCombo();
    ASSERT_EQ(History().size(), 2u);
    // The two cards are not lost: they stay with the old target at index 1, and that is where the
    // undo finds them.
    EXPECT_TRUE(History()[0].listCombo.empty());
    game->UndoComboByStock();
    ASSERT_EQ(History().size(), 1u);
    EXPECT_EQ(History()[0].listCombo.size(), 2u);
    EXPECT_EQ(indicator->current, &History()[0]);
    EXPECT_TRUE(indicator->slots[0]->Img_Red->gameObject().activeSelf());
    EXPECT_TRUE(indicator->slots[1]->Img_Blue->gameObject().activeSelf());
}

TEST_F(ComboTest, ADrawOnAnEmptyTargetPushesTheSameTarget) {
    // A random draw would give 6 in 99 of 100 cases, so finding 3 after the cancel shows that the
    // empty target was repeated and not drawn anew.
    SetCombos({Entry(3, 1, 0, 0), Entry(6, 99, 0, 0)});
    game->SetNewComboTarget(3);
    game->CancelCombo();
    ASSERT_EQ(History().size(), 2u);
    EXPECT_EQ(History()[0].targetCount, 3);
}

TEST_F(ComboTest, InconsistentUndosAreLoggedAndChangeNothing) {
    game->InitCombo();
    Play({CardType::Spade});
    game->UndoComboByStock();  // a draw can't be undone while its target holds a card
    EXPECT_TRUE(log.HasError("[Combo] 카드가 스톡으로 돌아갔는데 콤보 카드 존재함.. 뭔가 에러!!")) << log.All();
    EXPECT_EQ(History().size(), 1u);
    EXPECT_EQ(History()[0].listCombo.size(), 1u);
    // With no entry left there is no front to read, so both undo calls must log and return before
    // touching the list.
    History().clear();
    game->UndoComboByPlay();
    game->UndoComboByStock();
    EXPECT_TRUE(log.HasError("UndoComboByPlay: the combo history is empty")) << log.All();
    EXPECT_TRUE(log.HasError("UndoComboByStock: the combo history is empty")) << log.All();
}

TEST_F(ComboTest, TheTutorialHasNoCombos) {
    // The target is created while the mode still allows combos. An empty combo at the end
    // therefore comes from the mode check, not from a missing target.
    game->InitCombo();
    game->NowGameMode = AppDefine::GameMode::Tutorial;
    Play({CardType::Spade, CardType::Spade, CardType::Spade});
    game->CancelCombo();
    EXPECT_EQ(History().size(), 1u);
    EXPECT_TRUE(History()[0].listCombo.empty());
    EXPECT_EQ(Playing().score, 0);
}

TEST_F(ComboTest, ScoresNeverGoBelowZeroAndZeroChangesNothing) {
    Playing().score = 30;
    game->AddScore(-50);
    EXPECT_EQ(Playing().score, 0);
    game->NowScore.SetNumber(30);
    const int refreshes = hud->playInfoRefreshes;
    // Adding 0 must not even refresh the display, which the unchanged refresh count shows.
    game->AddUiScore(0);
    EXPECT_EQ(hud->playInfoRefreshes, refreshes);
    game->AddUiScore(-40);
    EXPECT_EQ(game->NowScore.Number(), 0);
    Playing().score = 75;
    // Sets the display straight to the game score, without counting up.
    game->SyncUIScore();
    EXPECT_EQ(game->NowScore.Number(), 75);
}

TEST_F(ComboTest, ACellFadesInOnceAndSwitchesColourAtOnce) {
    ComboSlot& slot = *indicator->slots[0];
    slot.SetActive(true);
    slot.SetRed();
    // The fade starts from fully transparent, so the red image is active but not yet visible.
    EXPECT_FLOAT_EQ(slot.Img_Red->color().a, 0.0f);
    Seconds(game->ComboSlotFillDuration);
    EXPECT_FLOAT_EQ(slot.Img_Red->color().a, 1.0f);
    slot.SetRed();  // already red: no second fade
    EXPECT_FLOAT_EQ(slot.Img_Red->color().a, 1.0f);
    slot.SetBlue();
    EXPECT_FALSE(slot.Img_Red->gameObject().activeSelf());
    EXPECT_TRUE(slot.Img_Blue->gameObject().activeSelf());
    // Lets the blue fade get under way, so that Clear() has a running one to stop.
    engine->RunFrames(2);
    slot.Clear();
    EXPECT_FALSE(slot.Img_Blue->gameObject().activeSelf());
    Seconds(game->ComboSlotFillDuration);  // the stopped fade brings nothing back
    EXPECT_FALSE(slot.Img_Blue->gameObject().activeSelf());
}

TEST_F(ComboTest, CompletedCellsFlyToTheScoreAndReturnToThePool) {
    platform::Transform& pool = platform::CreateGameObject("ComboFXPool").transform();
    game->pivotComboFXPool = &pool;
    int made = 0;
    // Counts each effect object it makes, so the test can tell a new object from one taken out of
    // the pool.
    game->comboFXTemplate = [&made](platform::Transform& parent) {
        ++made;
        platform::GameObject& fx = platform::CreateGameObject("ComboFX", &parent);
        fx.SetActive(false);
        return &fx;
    };
    game->InitCombo();
    Play({CardType::Spade, CardType::Heart, CardType::Spade});
    EXPECT_EQ(made, 3);  // one per shown cell, the pool being empty
    // The effects in flight are no longer children of the pool; they hang under the screen object,
    // where the loop below looks for them.
    EXPECT_EQ(pool.childCount(), 0);
    Seconds(game->ComboFXDuration);
    for (int i = 0; i < hud->ScreenObject().transform().childCount(); ++i) {
        platform::Transform& child = hud->ScreenObject().transform().GetChild(i);
        // The screen object has other children too, so only the effects are compared with the
        // height of the score.
        if (child.gameObject().name() != "ComboFX") continue;
        EXPECT_NEAR(child.position().y, hud->scorePivot->position().y, 1e-3f);
    }
    Seconds(1.0f);
    // Asserted because the next line reads the children by index.
    ASSERT_EQ(pool.childCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pool.GetChild(i).gameObject().activeSelf());
    game->ComboTest();  // the pool serves the next flight
    EXPECT_EQ(made, 3);
}
