// Card moves on the real game scene, frame by frame, as a person watches
// them: a played card and a drawn card travel through the points between
// their start and the waste for the length of their flight and land exactly
// on the waste, upright and at their own size; a card uncovered by the play
// turns over in its flip's time.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ui/TweenAssetData.h"
#include "platform/ui/SpriteRenderer.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;

namespace {

struct Pose {
    platform::Vector3 position;
    platform::Vector3 scale;
    float angle;
};

class CardMotionTest : public GameSceneFixture {
protected:
    // Taps the card and records its pose every frame until its move has ended.
    std::vector<Pose> Watch(CardCtr& card, int maxFrames = 120) {
        std::vector<Pose> poses;
        platform::Input::InjectTap(ScreenPointOf(card));
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (!card.IsTweening()) break;
            poses.push_back({card.transform().position(), card.transform().lossyScale(),
                             card.transform().eulerAngles().z});
        }
        return poses;
    }

    static float Gap(platform::Vector3 a, platform::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

    static int FramesOf(float seconds) { return static_cast<int>(std::floor(seconds * 60.0f)); }

    // Frames whose point lies strictly between the start and the end, apart from both.
    static int InBetween(const std::vector<Pose>& poses, platform::Vector3 from, platform::Vector3 to) {
        int count = 0;
        for (const Pose& pose : poses) {
            const float fromStart = Gap(pose.position, from);
            const float toEnd = Gap(pose.position, to);
            if (fromStart > 0.02f && toEnd > 0.02f) ++count;
        }
        return count;
    }

    static void ExpectLandedOnTheWaste(const CardCtr& card, const platform::Transform& waste) {
        EXPECT_FALSE(card.IsTweening());
        const platform::Vector3 p = card.transform().position();
        const platform::Vector3 w = waste.position();
        EXPECT_NEAR(p.x, w.x, 1e-4f);
        EXPECT_NEAR(p.y, w.y, 1e-4f);
        const platform::Vector3 s = card.transform().localScale();
        EXPECT_FLOAT_EQ(s.x, 1.0f);
        EXPECT_FLOAT_EQ(s.y, 1.0f);
        EXPECT_NEAR(std::remainder(card.transform().localEulerAngles().z, 360.0f), 0.0f, 1e-3f);
        // Every part of the card at its own size: no squashed or enlarged face left over.
        const platform::Vector3 bg = card.rendererBG->transform().localScale();
        EXPECT_FLOAT_EQ(bg.x, 1.0f);
        EXPECT_FLOAT_EQ(bg.y, 1.0f);
        EXPECT_TRUE(card.rendererCardNumber->enabled());
        EXPECT_FALSE(card.rendererCardBack->enabled());
    }
};

TEST_F(CardMotionTest, APlayedCardArcsAndSpinsToTheWasteAndLandsExactly) {
    Boot();
    StartWinningDeal(1, 1);
    CardCtr* card = nullptr;
    for (CardCtr* c : Game().listPlayCards)
        if (c->data->isFront && Game().IsMatchWithWaste(c) && !Game().IsBlockedByOtherCards(c)) card = c;
    ASSERT_NE(card, nullptr) << "the deal opens with no playable card";
    const platform::Vector3 from = card->transform().position();
    const platform::Vector3 to = Game().pivotWaste->position();
    const auto& timing = TweenAssetData::Shared().playToWaste;
    ASSERT_GT(timing.durationMove, 0.2f);

    const std::vector<Pose> poses = Watch(*card);
    EXPECT_GE(static_cast<int>(poses.size()), FramesOf(timing.durationMove) - 1) << "the flight was cut short";
    EXPECT_GE(InBetween(poses, from, to), FramesOf(timing.durationMove) * 2 / 3) << "the card jumped";
    // It rises above both ends on its arc and spins on the way.
    const float top = std::max_element(poses.begin(), poses.end(), [](const Pose& a, const Pose& b) {
                          return a.position.y < b.position.y;
                      })->position.y;
    EXPECT_GT(top, std::max(from.y, to.y) + 0.05f);
    int turned = 0;
    for (const Pose& pose : poses) turned += std::abs(std::remainder(pose.angle, 360.0f)) > 20.0f;
    EXPECT_GT(turned, 3);
    ExpectLandedOnTheWaste(*card, *Game().pivotWaste);
}

TEST_F(CardMotionTest, ADrawnCardTurnsOverOnItsWayToTheWasteAndLandsExactly) {
    Boot();
    StartWinningDeal(1, 1);
    ASSERT_FALSE(Game().listStockCards.empty());
    CardCtr& card = *Game().listStockCards.front();
    ASSERT_FALSE(card.data->isFront);
    const platform::Vector3 from = card.transform().position();
    const platform::Vector3 to = Game().pivotWaste->position();
    const auto& timing = TweenAssetData::Shared().stockToWaste;
    ASSERT_GT(timing.duration, 0.2f);

    const std::vector<Pose> poses = Watch(card);
    EXPECT_GE(static_cast<int>(poses.size()), FramesOf(timing.duration) - 1) << "the draw was cut short";
    EXPECT_GE(InBetween(poses, from, to), FramesOf(timing.duration) / 2) << "the card jumped";
    // Mid-flip the card is seen edge-on: its width passes through narrow values.
    int narrow = 0;
    for (const Pose& pose : poses) narrow += pose.scale.x < 0.6f;
    EXPECT_GT(narrow, 2) << "the card never turned over";
    EXPECT_TRUE(std::all_of(poses.begin(), poses.end(), [](const Pose& p) { return p.scale.x <= 1.0f + 1e-4f; }));
    ExpectLandedOnTheWaste(card, *Game().pivotWaste);
}

}  // namespace
