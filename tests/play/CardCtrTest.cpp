// Card views: every animation driven frame by frame through the engine's
// tween stage, ending in the right place, pose, face, draw order and collider
// state, with the right sounds; the face rules of the skins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/audio/AudioMgr.h"
#include "app/audio/AudioOutput.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/TweenAssetData.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Random.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/tween/Manager.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/CardCtr.h"
#include "tests/play/CardStage.h"

namespace {

using AppDefine::CardType;
using platform::Vector3;

// Difference of two angles in degrees, folded into -180..180.
float AngleGap(float a, float b) {
    // fmod keeps the sign of its first operand, so d starts between -360 and 360 and one
    // correction is enough. For 350 and 10 it is 340, which folds to -20; for 352 and -8 it is 0.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Each test runs on a freshly opened card stage. MakeCard puts views under pile, the engine
// advances them by whole frames, and the audio calls recorded so far tell what was played.
class CardCtrTest : public ::testing::Test, protected play_test::CardStage {
protected:
    void SetUp() override {
        // A fixed seed makes whatever is drawn from platform::Random the same in each run.
        platform::Random::Seed(5);
        OpenCardStage();
        // A fatal assertion inside OpenCardStage only leaves that function, so SetUp has to stop
        // itself before it touches a half-opened stage.
        if (HasFatalFailure()) return;
        AppDataMgr& mgr = AppDataMgr::Instance();
        mgr.Data_User.Selected_CardFrontSkin = 1;
        // In these rows the id equals the skin type, so a test picks a face rule just by choosing
        // the selected skin id.
        mgr.TableDataList_CardFrontSkin = {Skin(1, 1), Skin(3, 3), Skin(4, 4)};
        // The pile stands away from the origin, so a card moved in world space where local space
        // is meant would miss the places ExpectAt checks.
        pile = &platform::CreateGameObject("Pile").transform();
        pile->SetPosition({3, 4, 0});
    }
    void TearDown() override { CloseCardStage(); }

    static AppDefine::Table_CardFrontSkinData Skin(int id, int skinType) {
        AppDefine::Table_CardFrontSkinData row;
        row.card_front_skin_id = id;
        row.atlas_path = "Atlas/CardFront/card_front_classic";
        row.skin_type = skinType;
        return row;
    }

    // The card reads its durations from the same timing object the tests wait on, so changed
    // values keep both in step. The timing is set before Init, and the card keeps the data through
    // a shared pointer that tests edit as card.data.
    CardCtr& MakeCard(CardType type, int number, bool faceUp, bool sound = true) {
        CardCtr& card = CardCtr::Create(pile);
        card.tweenAssetData = &timing;
        auto data = std::make_shared<AppDefine::CardData>();
        data->type = type;
        data->number = number;
        data->isFront = faceUp;
        card.Init(data, sound);
        return card;
    }

    static AppDefine::SlotData Slot(float x, float y, int rotZ, int order) {
        AppDefine::SlotData slot;
        // Slot positions are stored in hundredths of a unit: 1.5 becomes 150 here, and the card is
        // expected to land at 1.5 again.
        slot.posX = x * 100;
        slot.posY = y * 100;
        slot.rotEuluerZ = rotZ;
        slot.order = order;
        return slot;
    }

    // Counts at 60 frames a second, rounded up, plus two spare frames so that an ending on the
    // boundary has taken effect. 0.51 s is 30.6 frames, so 31 + 2 = 33 are run.
    void Seconds(float s) { engine->RunFrames(static_cast<int>(std::ceil(s * 60.0f)) + 2); }

    // Counts since the last ClearCalls. Tests that loop over cases clear the record first, or
    // plays of an earlier case would be added in.
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& call : audio.Calls())
            if (call.kind == platform::audio::AudioCall::Kind::Play && call.clip == clip) ++n;
        return n;
    }
    // Counts plays of whatever clip, so a test for silence also catches a wrong sound and not just
    // the expected one.
    int PlayedAny() const {
        int n = 0;
        for (const auto& call : audio.Calls()) n += call.kind == platform::audio::AudioCall::Kind::Play ? 1 : 0;
        return n;
    }

    // Compares in the parent's space and leaves z out. The angle goes through AngleGap because a
    // rotation of -8 may be read back as 352.
    static void ExpectAt(const CardCtr& card, Vector3 local, float rotZ) {
        const Vector3 p = card.transform().localPosition();
        EXPECT_NEAR(p.x, local.x, 1e-4f);
        EXPECT_NEAR(p.y, local.y, 1e-4f);
        EXPECT_NEAR(AngleGap(card.transform().localEulerAngles().z, rotZ), 0.0f, 1e-3f);
    }
    static void ExpectUnitScale(const CardCtr& card) {
        const Vector3 s = card.transform().localScale();
        EXPECT_NEAR(s.x, 1.0f, 1e-5f);
        EXPECT_NEAR(s.y, 1.0f, 1e-5f);
    }

    // Parent of the cards MakeCard creates; null until SetUp has got past opening the stage.
    platform::Transform* pile = nullptr;
};

TEST_F(CardCtrTest, FaceShowsTheRenderersOfItsKindSideAndSkin) {
    struct Case {
        const char* name;
        CardType type;
        int number;
        bool faceUp;
        int skin;  // selected front skin id (= its skin type)
        // icon covers three renderers that switch together: the card's icon, its type and its
        // number. The others stand for one renderer each.
        bool icon, wild, back, iconBg;
    };
    const Case cases[] = {
        {"face-up spade", CardType::Spade, 5, true, 1, true, false, false, false},
        {"face-down spade", CardType::Spade, 5, false, 1, false, false, true, false},
        {"face-down wild never shows its back", CardType::Wild, 0, false, 1, false, true, false, false},
        {"face-up wild", CardType::Wild, 0, true, 4, false, true, false, false},
        {"skin 3 backdrop behind a 10", CardType::Heart, 10, true, 3, true, false, false, true},
        {"skin 3 no backdrop behind a jack", CardType::Heart, 11, true, 3, true, false, false, false},
        {"skin 4 backdrop behind a queen", CardType::Clover, 12, true, 4, true, false, false, true},
        {"skin 4 no backdrop face down", CardType::Clover, 12, false, 4, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The skin is selected before the card is made, since nothing after MakeCard asks the card
        // to choose its face again.
        AppDataMgr::Instance().Data_User.Selected_CardFrontSkin = c.skin;
        CardCtr& card = MakeCard(c.type, c.number, c.faceUp);
        EXPECT_EQ(card.rendererCardIcon->enabled(), c.icon);
        EXPECT_EQ(card.rendererCardType->enabled(), c.icon);
        EXPECT_EQ(card.rendererCardNumber->enabled(), c.icon);
        EXPECT_EQ(card.rendererCardWild->enabled(), c.wild);
        EXPECT_EQ(card.rendererCardBack->enabled(), c.back);
        EXPECT_EQ(card.rendererCardIconBG->enabled(), c.iconBg);
        EXPECT_TRUE(card.rendererBG->enabled());
    }
}

TEST_F(CardCtrTest, InitNamesTheViewAndResetsItsPose) {
    CardCtr& card = MakeCard(CardType::Diamond, 7, false);
    card.transform().SetLocalPosition({1, 2, 0});
    card.transform().SetLocalEulerAngles({0, 0, 30});
    // Position, angle and collider are all spoiled first, so a second Init on the same view has to
    // restore each of them, as it must when a view is used again.
    card.DisableCollider();
    card.Init(card.data, true);
    // The number is padded to two digits: 7 gives 07.
    EXPECT_EQ(card.gameObject().name(), "[Card] Diamond_07");
    ExpectAt(card, {0, 0, 0}, 0);
    EXPECT_TRUE(card.boxCollider->enabled());
}

TEST_F(CardCtrTest, FlipToFrontTurnsAtOnceShowsTheFaceAtTheMiddleAndPlaysOnlyWhenAsked) {
    for (bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "uncovered card" : "dealt face up");
        audio.ClearCalls();
        // Both passes begin face down, so the only difference between them is the sound argument.
        CardCtr& card = MakeCard(CardType::Spade, 9, false);
        card.DoFlipToFront(withSound);
        EXPECT_TRUE(card.data->isFront);  // the snapshot sees it at once
        // The data turns at once but the picture does not: the back stays until the card is at its
        // narrowest, so the change of face is hidden.
        EXPECT_TRUE(card.rendererCardBack->enabled());
        engine->RunFrames(3);
        // Three frames in, the card is still in the first half of the flip: already narrower, not
        // yet showing its face. The squeeze is on the background renderer's transform, not on the
        // card's own.
        EXPECT_LT(card.rendererBG->transform().localScale().x, 1.0f);  // squeezing
        EXPECT_TRUE(card.rendererCardBack->enabled());
        Seconds(timing.flipToFront.duration);
        EXPECT_FALSE(card.rendererCardBack->enabled());
        EXPECT_TRUE(card.rendererCardIcon->enabled());
        EXPECT_FLOAT_EQ(card.rendererBG->transform().localScale().x, 1.0f);
        // The shadow is a separate transform, so its width is checked apart from the background's.
        EXPECT_FLOAT_EQ(card.trShadow->localScale().x, 1.0f);
        EXPECT_FALSE(card.IsTweening());
        EXPECT_EQ(Played("card_flip"), withSound ? 1 : 0);
    }
}

TEST_F(CardCtrTest, FlipToBackNeverSounds) {
    CardCtr& card = MakeCard(CardType::Heart, 4, true);
    card.DoFlipToBack();
    // As with the flip to the front, the data changes in the call itself, before a frame has run.
    EXPECT_FALSE(card.data->isFront);
    Seconds(timing.flipToBack.duration);
    EXPECT_TRUE(card.rendererCardBack->enabled());
    EXPECT_FALSE(card.IsTweening());
    EXPECT_EQ(PlayedAny(), 0);
}

TEST_F(CardCtrTest, PlayToWasteLandsUprightOnThePileThenReports) {
    struct Case {
        const char* name;
        int soundID;
        bool soundWhenTouch;
        // Both counts run from the start of the case. 1 and 1 means one play at the start and no
        // second one on landing; 0 and 1 means the landing alone plays.
        int atStart, atEnd;  // "match_03" plays
    };
    const Case cases[] = {
        {"sound as the move starts", 3, true, 1, 1},
        {"sound when the card lands", 3, false, 0, 1},
        {"the opponent's board passes -1", -1, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio.ClearCalls();
        AppDataMgr::Instance().UseCardSoundWhenTouch = c.soundWhenTouch;
        CardCtr& card = MakeCard(CardType::Heart, 6, true);
        card.transform().SetLocalPosition({-2, -5, 0});
        card.transform().SetLocalEulerAngles({0, 0, 15});
        // The waste order is put in the data beforehand; the move applies it in the call, so the
        // card is drawn at 2004 for its whole flight.
        card.data->currentOrder = 2004;
        int completed = 0;
        // The callback counts into a local by reference, so the move has to end before the case
        // leaves this scope.
        card.DoMovePlayToWaste(c.soundID, [&] { ++completed; });
        EXPECT_EQ(card.sortingOrder(), 2004);
        // The collider is off during the flight and on again after landing, so the moving card
        // takes no taps.
        EXPECT_FALSE(card.boxCollider->enabled());
        EXPECT_EQ(Played("match_03"), c.atStart);
        // Six frames are 0.1 s, still in flight: neither the callback nor the suit effect may come
        // before the landing.
        engine->RunFrames(6);
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(card.Obj_PTC_Heart->activeSelf());
        Seconds(timing.playToWaste.durationMove + timing.playToWaste.durationBounce);
        EXPECT_EQ(completed, 1);
        ExpectAt(card, {0, 0, 0}, 0);
        ExpectUnitScale(card);
        EXPECT_TRUE(card.boxCollider->enabled());
        EXPECT_TRUE(card.Obj_PTC_Heart->activeSelf());
        EXPECT_FALSE(card.Obj_PTC_Spade->activeSelf());
        EXPECT_FALSE(card.IsTweening());
        EXPECT_EQ(Played("match_03"), c.atEnd);
    }
    // The flag belongs to a singleton that outlives this loop, whose last cases change it, so it
    // is put back to true here.
    AppDataMgr::Instance().UseCardSoundWhenTouch = true;
}

TEST_F(CardCtrTest, CancellingAFlightToTheWasteLeavesTheCardUsableAndSkipsTheCheck) {
    CardCtr& card = MakeCard(CardType::Clover, 2, true);
    card.transform().SetLocalPosition({-2, -5, 0});
    card.transform().SetLocalEulerAngles({0, 0, 20});
    int completed = 0;
    card.DoMovePlayToWaste(1, [&] { ++completed; });
    engine->RunFrames(8);
    // Cancelling straightens the card, restores its scale and turns the collider on, but does not
    // run the callback. Where the card stops is not checked.
    card.CancelTween();
    EXPECT_FALSE(card.IsTweening());
    EXPECT_NEAR(AngleGap(card.transform().localEulerAngles().z, 0), 0.0f, 1e-3f);
    ExpectUnitScale(card);
    EXPECT_TRUE(card.boxCollider->enabled());
    // A further second passes so that a callback merely delayed by the cancel would still be
    // caught.
    Seconds(1.0f);
    EXPECT_EQ(completed, 0);
}

TEST_F(CardCtrTest, AWildCardLandingOnTheWasteShowsEverySuitEffect) {
    CardCtr& card = MakeCard(CardType::Wild, 0, true);
    // A null callback is allowed: the card lands and shows its effects without one.
    card.DoMovePlayToWaste(1, nullptr);
    Seconds(timing.playToWaste.durationMove + timing.playToWaste.durationBounce);
    for (platform::GameObject* fx : {card.Obj_PTC_Spade, card.Obj_PTC_Dia, card.Obj_PTC_Heart, card.Obj_PTC_Club})
        EXPECT_TRUE(fx->activeSelf());
}

// The sparkle of a landing is a burst: it fades out and hides, leaving the
// card's rank readable, whatever suit or a wild card showed it.
TEST_F(CardCtrTest, TheSuitSparkleOfALandingEndsWithItsEffect) {
    struct Case {
        CardType type;
        int number;
        int shown;  // effects shown at the landing
    };
    for (const Case c : {Case{CardType::Clover, 7, 1}, Case{CardType::Wild, 0, 4}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CardCtr& card = MakeCard(c.type, c.number, true);
        card.DoMovePlayToWaste(1, nullptr);
        // Waits for the move and not the bounce, so the effects are looked at just after they
        // appear and well before they have faded.
        Seconds(timing.playToWaste.durationMove + 1.0f / 60.0f);
        const std::vector<platform::GameObject*> fx = {card.Obj_PTC_Spade, card.Obj_PTC_Dia, card.Obj_PTC_Heart,
                                                       card.Obj_PTC_Club};
        auto shownNow = [&] {
            return static_cast<int>(std::count_if(fx.begin(), fx.end(), [](auto* o) { return o->activeSelf(); }));
        };
        ASSERT_EQ(shownNow(), c.shown);
        // Takes the first visible effect as the sample: the club one for the clover, and the spade
        // one for the wild card, which shows all four.
        platform::GameObject* burst = *std::find_if(fx.begin(), fx.end(), [](auto* o) { return o->activeSelf(); });
        auto* sprite = burst->GetComponent<platform::SpriteRenderer>();
        // The fade may already have begun by now, so the later value is compared with this one
        // rather than with 1.
        const float alphaAtStart = sprite->color().a;
        Seconds(CardCtr::kSuitFxSeconds / 2);
        EXPECT_EQ(shownNow(), c.shown) << "mid-burst";
        EXPECT_LT(sprite->color().a, alphaAtStart);
        EXPECT_GT(burst->transform().localScale().x, 1.0f);
        Seconds(CardCtr::kSuitFxSeconds / 2 + 2.0f / 60.0f);
        EXPECT_EQ(shownNow(), 0) << "the sparkle outlived its effect";
        // The hidden effect is back at full size and alpha; otherwise the next landing would start
        // with an enlarged, invisible burst.
        EXPECT_FLOAT_EQ(burst->transform().localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
    }
}

TEST_F(CardCtrTest, StockToWasteFlipsAndLandsAtTheOrigin) {
    CardCtr& card = MakeCard(CardType::Diamond, 12, false);
    card.transform().SetLocalPosition({-0.36f, 0, 0});
    card.data->currentOrder = 2003;
    int completed = 0;
    card.DoMoveStockToWaste([&] { ++completed; });
    EXPECT_TRUE(card.data->isFront);
    EXPECT_EQ(card.sortingOrder(), 2003);
    float narrowest = 1;
    // The width is sampled after each frame because the narrow moment is short. Forty frames are
    // about 0.67 s, which has to cover the whole move, as the callback is checked right after.
    for (int i = 0; i < 40; ++i) {
        engine->RunFrames(1);
        // Here the card's own transform is squeezed, unlike the flip in place, which narrows the
        // background renderer.
        narrowest = std::min(narrowest, card.transform().localScale().x);
    }
    EXPECT_LT(narrowest, 0.5f);  // it turned over on the way
    EXPECT_EQ(completed, 1);
    ExpectAt(card, {0, 0, 0}, 0);
    ExpectUnitScale(card);
    EXPECT_TRUE(card.rendererCardIcon->enabled());
    EXPECT_FALSE(card.rendererCardBack->enabled());
    EXPECT_FALSE(card.IsTweening());
}

TEST_F(CardCtrTest, AWildCardDrawnFromTheStockNeverFlipsAndShowsItsWildFaceThroughout) {
    // The card is made face down on purpose: a wild card shows its wild face either way, so there
    // is nothing to turn over.
    CardCtr& card = MakeCard(CardType::Wild, 0, false);
    card.transform().SetLocalPosition({-0.18f, 0, 0});
    card.DoMoveStockToWaste(nullptr);
    for (int i = 0; i < 40; ++i) {
        engine->RunFrames(1);
        EXPECT_FLOAT_EQ(card.transform().localScale().x, 1.0f);
        EXPECT_TRUE(card.rendererCardWild->enabled());
        EXPECT_FALSE(card.rendererCardBack->enabled());
    }
    ExpectAt(card, {0, 0, 0}, 0);
}

TEST_F(CardCtrTest, WasteToStockTurnsTheCardDownAndTakesItsStockOrderOnArrival) {
    CardCtr& card = MakeCard(CardType::Spade, 3, true);
    card.transform().SetLocalPosition({2, 0, 0});
    card.SetSortingOrder(2006);
    // The order in the data and the drawn one differ on purpose: 2006 must hold while the card
    // travels, and 1004 replaces it on arrival.
    card.data->currentOrder = 1004;
    card.DoMoveWasteToStock();
    EXPECT_FALSE(card.data->isFront);
    engine->RunFrames(3);
    EXPECT_EQ(card.sortingOrder(), 2006);  // the draw order changes on arrival only
    Seconds(timing.wasteToStock.dealyFlip + timing.wasteToStock.duration);
    ExpectAt(card, {0, 0, 0}, 0);
    ExpectUnitScale(card);
    EXPECT_EQ(card.sortingOrder(), 1004);
    EXPECT_TRUE(card.rendererCardBack->enabled());
    EXPECT_FALSE(card.IsTweening());
}

TEST_F(CardCtrTest, DealMovesToTheSlotAndFlipsSilentlyWhenDealtFaceUp) {
    for (bool startFront : {false, true}) {
        SCOPED_TRACE(startFront ? "dealt face up" : "dealt face down");
        audio.ClearCalls();
        CardCtr& card = MakeCard(CardType::Heart, 8, false);
        // startFront decides whether the deal ends with a flip; isFront stays false until that
        // flip begins.
        card.data->startFront = startFront;
        card.slotData = Slot(1.5f, 2.0f, 10, 12);
        card.DoDealToPlay();
        // The rounding and spare frames of Seconds add less than three frames, while the pause
        // before the flip is six, so the face must still be hidden here.
        Seconds(CardCtr::kDealSeconds);
        ExpectAt(card, {1.5f, 2.0f, 0}, 10);
        EXPECT_FALSE(card.rendererCardIcon->enabled());  // the flip waits 0.1 s
        Seconds(CardCtr::kDealFlipPause + timing.flipToFront.duration);
        EXPECT_EQ(card.data->isFront, startFront);
        EXPECT_EQ(card.rendererCardIcon->enabled(), startFront);
        ExpectAt(card, {1.5f, 2.0f, 0}, 10);
        EXPECT_FALSE(card.IsTweening());
        EXPECT_EQ(PlayedAny(), 0);
    }
}

TEST_F(CardCtrTest, AnUndoneCardFliesAboveTheLayoutAndLandsAtItsSlotOrder) {
    CardCtr& card = MakeCard(CardType::Clover, 9, true);
    card.slotData = Slot(-1.0f, 3.0f, -8, 12);
    card.SetSortingOrder(2007);
    // The slot order is already in the data when the move starts, yet the card keeps 2007 in
    // flight so that it passes over the layout.
    card.data->currentOrder = 12;
    card.DoMoveWasteToPlay();
    engine->RunFrames(5);
    EXPECT_EQ(card.sortingOrder(), 2007);
    Seconds(timing.wasteToPlay.duration);
    ExpectAt(card, {-1.0f, 3.0f, 0}, -8);
    EXPECT_EQ(card.sortingOrder(), 12);
    EXPECT_FALSE(card.IsTweening());
}

TEST_F(CardCtrTest, AShakeLiftsTheCardOnceAndReturnsItExactly) {
    CardCtr& card = MakeCard(CardType::Diamond, 4, true);
    card.transform().SetLocalEulerAngles({0, 0, 10});
    card.data->currentOrder = 12;
    card.SetSortingOrder(12);
    card.DoMissClick();
    EXPECT_TRUE(card.isPlayingMissClick);
    // The shake lifts the card by 1000: 12 + 1000 = 1012. Had the second tap lifted it again, the
    // order would be 2012.
    EXPECT_EQ(card.sortingOrder(), 1012);
    engine->RunFrames(4);
    const platform::tween::Sequence first = card.seqTween;
    card.DoMissClick();  // a second tap does not restart the shake
    EXPECT_TRUE(card.seqTween == first);
    EXPECT_EQ(card.sortingOrder(), 1012);
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        engine->RunFrames(1);
        // The swing is measured from the resting angle of 10 degrees, not from zero.
        widest = std::max(widest, std::fabs(AngleGap(card.transform().localEulerAngles().z, 10)));
    }
    EXPECT_GT(widest, 1.0f);
    EXPECT_FALSE(card.isPlayingMissClick);
    EXPECT_EQ(card.sortingOrder(), 12);
    ExpectAt(card, {0, 0, 0}, 10);
    ExpectUnitScale(card);
    // Two taps, one sound: the ignored tap is silent too.
    EXPECT_EQ(Played("wrong_move"), 1);
}

TEST_F(CardCtrTest, StockCascadeEndsOnItsFanPlaceEvenWhenCancelled) {
    CardCtr& moving = MakeCard(CardType::Spade, 1, false);
    CardCtr& cancelled = MakeCard(CardType::Spade, 2, false);
    moving.DoMoveStockCascade(3);
    cancelled.DoMoveStockCascade(19);
    engine->RunFrames(2);
    cancelled.CancelTween();
    // Cancelled after two frames, the card jumps to the end of its path, 19 steps along, rather
    // than stopping midway and leaving a gap in the fan.
    EXPECT_FLOAT_EQ(cancelled.transform().localPosition().x, 19 * CardCtr::kStockCascadeStep);
    Seconds(CardCtr::kStockCascadeSeconds);
    EXPECT_NEAR(moving.transform().localPosition().x, 3 * CardCtr::kStockCascadeStep, 1e-5f);
    EXPECT_FALSE(moving.IsTweening());
}

TEST_F(CardCtrTest, ExtraCardRisesIntoViewAndBonusCardFadesAway) {
    CardCtr& extra = MakeCard(CardType::Heart, 1, false);
    const platform::tween::Sequence arrive = extra.DoAddExtraCard();
    // The starting height and the zero alpha are set by the call itself, so the card is not seen
    // in place for one frame before it rises.
    EXPECT_FLOAT_EQ(extra.transform().localPosition().y, timing.addExtraCards.moveFromY);
    EXPECT_FLOAT_EQ(extra.rendererBG->color().a, 0.0f);
    CardCtr& bonus = MakeCard(CardType::Spade, 1, true);
    const platform::tween::Sequence rise = bonus.DoEarnStockScore(4);
    // The view does not keep the returned sequence, so IsTweening stays false and only the handle
    // tells when the movement is done.
    EXPECT_FALSE(bonus.IsTweening());  // the caller owns these sequences
    // Both run at the same time, so waiting for the longer one finishes both.
    Seconds(std::max(timing.addExtraCards.moveDuration, timing.stockEarnScore.moveDuration));
    EXPECT_TRUE(arrive.IsComplete());
    EXPECT_TRUE(rise.IsComplete());
    EXPECT_NEAR(extra.transform().localPosition().y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(extra.rendererCardBack->color().a, 1.0f);
    EXPECT_NEAR(bonus.transform().localPosition().y, timing.stockEarnScore.moveDistance, 1e-5f);
    EXPECT_FLOAT_EQ(bonus.rendererCardIcon->color().a, 0.0f);
    // The argument picks the clip: 4 plays match_04.
    EXPECT_EQ(Played("match_04"), 1);
}

TEST_F(CardCtrTest, AViewWithoutSoundNeverPlaysOne) {
    CardCtr& card = MakeCard(CardType::Heart, 5, false, /*sound=*/false);
    // The flip asks for its sound, but the false given to Init wins over it, as it does for the
    // landing, the shake and the bonus that follow.
    card.DoFlipToFront(true);
    Seconds(timing.flipToFront.duration);
    card.DoMovePlayToWaste(5, nullptr);
    Seconds(timing.playToWaste.durationMove + timing.playToWaste.durationBounce);
    card.DoMissClick();
    card.DoEarnStockScore(2);
    Seconds(1.0f);
    EXPECT_EQ(PlayedAny(), 0);
}

TEST_F(CardCtrTest, DespawnLeavesACleanFaceDownView) {
    CardCtr& card = MakeCard(CardType::Diamond, 6, false);
    card.DoFlipToFront(false);
    card.ShowHint();
    card.ShowWildGlow();
    card.SetRendererAlpha(0.3f);
    card.DisableCollider();
    // Two frames leave the flip under way, so OnDespawn has to end a live animation and also undo
    // the data, which already says front.
    engine->RunFrames(2);
    card.OnDespawn();
    EXPECT_FALSE(card.IsTweening());
    EXPECT_FALSE(card.data->isFront);
    EXPECT_TRUE(card.rendererCardBack->enabled());
    EXPECT_FLOAT_EQ(card.rendererCardBack->color().a, 1.0f);
    EXPECT_FALSE(card.Obj_Hint->activeSelf());
    EXPECT_FALSE(card.Obj_WildGlow->activeSelf());
    EXPECT_TRUE(card.boxCollider->enabled());
    EXPECT_FLOAT_EQ(card.rendererBG->transform().localScale().x, 1.0f);
}

TEST_F(CardCtrTest, ACopyOfTheTemplateDrivesItsOwnParts) {
    CardCtr& original = MakeCard(CardType::Spade, 5, true);
    platform::GameObject& copyObject = platform::Instantiate(original.gameObject(), pile);
    CardCtr* copy = copyObject.GetComponent<CardCtr>();
    ASSERT_NE(copy, nullptr);
    // The part pointers of the copy must lead to its own children. If they still led to the
    // template's, Init on the copy would redraw the original.
    EXPECT_NE(copy->rendererCardBack, original.rendererCardBack);
    EXPECT_TRUE(copy->rendererCardBack->gameObject().transform().IsChildOf(copyObject.transform()));
    // Default card data shows the back, while the original stays face up, so the two views are
    // seen to change apart.
    copy->Init(std::make_shared<AppDefine::CardData>(), true);
    EXPECT_TRUE(copy->rendererCardBack->enabled());
    EXPECT_FALSE(original.rendererCardBack->enabled());
}

}  // namespace
