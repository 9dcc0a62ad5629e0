// The Survival HUD on a headless canvas: the live ranking and its window of
// five, the rank colours, the pooled gauges and drop-out toasts, the texts.

#include <gtest/gtest.h>

#include <set>

#include "app/AppServices.h"
#include "app/ui/UiFactory.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/battle/Ctr_SurvivalProgressUI.h"
#include "ui/battle/ItemOutPlayer.h"
#include "ui/battle/SurvivalHPGaugeUI.h"
#include "ui/battle/SurvivalHudBuilder.h"

namespace {

// Developer mode as a switch, off unless a test turns it on.
class DevServices : public AppServices {
public:
    bool DevMode() const override { return dev; }
    bool dev = false;
};

class SurvivalHudTest : public ::testing::Test {
protected:
    // The services are in place before the HUD is built. The HUD is then emptied and shown, so
    // every test starts without gauges or toasts.
    void SetUp() override {
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        platform::RectTransform& canvas = UiFactory::MakeCanvas("SurvivalHud", 11);
        hud = &SurvivalHudBuilder::Build(canvas);
        hud->Clear();
        hud->Show(true);
    }
    void TearDown() override { AppServices::Set(nullptr); }
    void Frames(int n) { engine.RunFrames(n); }

    // Gauges for these hit points; the player's at index `mine`.
    std::vector<SurvivalHPGaugeUI*> Gauges(std::vector<float> hps, int mine) {
        std::vector<SurvivalHPGaugeUI*> made;
        for (size_t i = 0; i < hps.size(); ++i) {
            auto* gauge = static_cast<SurvivalHPGaugeUI*>(hud->AddGauge());
            gauge->Initialize(true, static_cast<int>(i) == mine);
            // The list holds percentages while a gauge takes a fraction: 90 becomes 0.9.
            gauge->SetValue(hps[i] / 100);
            made.push_back(gauge);
        }
        // Ranks and visibility are read only after this sort. The returned vector keeps the order
        // of creation, so a test can still find a gauge by its index once the HUD's own list has
        // been reordered.
        hud->SortGauges();
        return made;
    }
    std::vector<int> VisibleRanks() {
        std::vector<int> ranks;
        for (auto* gauge : hud->listHPGauges)
            if (gauge->gameObject().activeSelf()) ranks.push_back(gauge->rank);
        return ranks;
    }

    // Declared before the engine and therefore destroyed after it.
    DevServices services;
    platform::Engine engine;
    Ctr_SurvivalProgressUI* hud = nullptr;
};

TEST(SurvivalHudWindow, FiveRanksAroundThePlayer) {
    struct Case {
        int mine, count, lo, hi;
    };
    // The window holds five ranks with the player in the middle, pushed back inside 1 to count at
    // either end. Player 6 of 10 gets 4 to 8; player 8 of 9 would get 6 to 10 and is moved to 5 to
    // 9. A player rank of 0 gives the top five.
    const Case cases[] = {{3, 7, 1, 5}, {7, 7, 3, 7}, {1, 9, 1, 5}, {2, 9, 1, 5}, {5, 9, 3, 7},
                          {8, 9, 5, 9}, {9, 9, 5, 9}, {0, 9, 1, 5}, {6, 10, 4, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.mine << " of " << c.count);
        EXPECT_EQ(Ctr_SurvivalProgressUI::VisibleRanks(c.mine, c.count), std::make_pair(c.lo, c.hi));
    }
}

TEST_F(SurvivalHudTest, GaugesAreRankedByHitPointsAndWindowedAroundThePlayer) {
    auto gauges = Gauges({90, 80, 70, 60, 50, 40, 30}, 2);  // the player third
    EXPECT_EQ(VisibleRanks(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gauges[2]->rank, 3);
    // The sibling index follows the rank, counted from zero: rank 3 sits at index 2.
    EXPECT_EQ(gauges[2]->transform().GetSiblingIndex(), 2);

    // At 10 percent the player is below the last gauge's 30, so the four gauges behind move up one
    // rank each.
    gauges[2]->SetValue(0.1f);  // the player falls to seventh
    hud->SortGauges();
    EXPECT_EQ(gauges[2]->rank, 7);
    EXPECT_EQ(VisibleRanks(), (std::vector<int>{3, 4, 5, 6, 7}));

    // Equal hit points still give ranks 1..n.
    for (auto* gauge : gauges) gauge->SetValue(0.5f);
    hud->SortGauges();
    // A set drops duplicates, so a shared rank would leave fewer than seven entries. Which of the
    // equal gauges gets which rank is left open.
    std::set<int> ranks;
    for (auto* gauge : gauges) ranks.insert(gauge->rank);
    EXPECT_EQ(ranks, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SurvivalHudTest, TheLeaderIsDrawnGreenAndDeveloperModeShowsHitPointsAndAiMarks) {
    auto gauges = Gauges({20, 60}, 0);
    const platform::Color leader = gauges[1]->txtRank->color();
    const platform::Color other = gauges[0]->txtRank->color();
    EXPECT_EQ(gauges[1]->txtRank->text(), "1");
    // Channels are scaled from 0..1 to 0..255, and half a step is allowed for rounding.
    EXPECT_NEAR(leader.r * 255, 143, 0.5);
    EXPECT_NEAR(leader.g * 255, 234, 0.5);
    EXPECT_NEAR(leader.b * 255, 0, 0.5);
    EXPECT_NEAR(other.r * 255, 194, 0.5);
    EXPECT_NEAR(other.g * 255, 202, 0.5);
    EXPECT_NEAR(other.b * 255, 193, 0.5);
    EXPECT_TRUE(gauges[0]->Obj_MyRank->activeSelf());
    EXPECT_FALSE(gauges[0]->Obj_OtherRank->activeSelf());
    EXPECT_FALSE(gauges[1]->DEV_objAI->activeSelf());

    services.dev = true;
    // The gauge is initialized again after the switch, before its developer items are checked.
    gauges[1]->Initialize(true, false);
    gauges[1]->SetValue(0.375f);
    EXPECT_EQ(gauges[1]->DEV_txtHP->text(), "37.50/100");
    EXPECT_TRUE(gauges[1]->DEV_objAI->activeSelf());
    EXPECT_FLOAT_EQ(gauges[1]->imgOtherGauge->fillAmount(), 0.375f);

    hud->SetRemainPlayerCount(7);
    EXPECT_EQ(hud->txtRemainPlayers->text(), "Players left : <color='#ffe100'>7</color>");
}

TEST_F(SurvivalHudTest, DropOutToastsStackNewestFirstAndLeaveAfterTheirAnimation) {
    hud->ShowOutPlayer("<b>Ann</b>");
    Frames(10);
    hud->ShowOutPlayer("Bo");
    Frames(10);
    hud->ShowOutPlayer("Cy");
    ASSERT_EQ(hud->pivotOutPlayer->childCount(), 3);
    // Child 0 is the newest toast, so the indices shift whenever one is added.
    auto toast = [&](int i) { return hud->pivotOutPlayer->GetChild(i).gameObject().GetComponent<ItemOutPlayer>(); };
    EXPECT_EQ(toast(0)->txtName->text(), "(OUT) Cy");
    EXPECT_EQ(toast(2)->txtName->text(), "(OUT) <b>Ann</b>");
    EXPECT_FALSE(toast(2)->txtName->supportRichText);  // a name is plain text

    // Growing 0.2 s, held 0.5 s, fading 0.5 s, gone: each toast on its own.
    ItemOutPlayer* newest = toast(0);
    Frames(6);
    // Half of the 12 growing frames gives half the height, 22. The tolerance of 4 is a little more
    // than one frame's growth of about 3.7.
    EXPECT_NEAR(newest->rectTransform->sizeDelta().y, 44 * 6 / 12.0f, 4);
    Frames(14);  // 20 frames
    EXPECT_FLOAT_EQ(newest->rectTransform->sizeDelta().y, 44);
    EXPECT_FLOAT_EQ(newest->cavGroup->alpha, 1);
    // A toast lives about 72 frames. The newest is 8 frames into its fade, and the oldest, at 70,
    // is still present.
    Frames(30);  // 50 frames: fading
    EXPECT_LT(newest->cavGroup->alpha, 0.9f);
    EXPECT_EQ(hud->pivotOutPlayer->childCount(), 3);
    Frames(10);  // the first, 20 frames older, is gone
    EXPECT_EQ(hud->pivotOutPlayer->childCount(), 2);
    // The ages are now 78 for the second toast and 68 for the newest, so only the newest remains.
    Frames(8);
    EXPECT_EQ(hud->pivotOutPlayer->childCount(), 1);
    Frames(12);
    EXPECT_EQ(hud->pivotOutPlayer->childCount(), 0);
    // Finished toasts are moved to the pool rather than destroyed.
    EXPECT_EQ(hud->poolItemOutPlayer->childCount(), 3);

    // Clear mid-animation stops a toast; the next drop-out reuses it anew.
    hud->ShowOutPlayer("Di");
    Frames(40);
    ItemOutPlayer* used = toast(0);
    hud->Clear();
    // A task left running would go on changing the toast after its reuse.
    EXPECT_FALSE(used->fadeOutTask.IsRunning());
    EXPECT_EQ(hud->poolItemOutPlayer->childCount(), 3);
    hud->ShowOutPlayer("Ed");
    EXPECT_EQ(hud->poolItemOutPlayer->childCount(), 2);  // from the pool, not new
    ItemOutPlayer* again = toast(0);
    // The previous run left the toast at full height, so both opacity and height must start over.
    EXPECT_FLOAT_EQ(again->cavGroup->alpha, 1);
    EXPECT_FLOAT_EQ(again->rectTransform->sizeDelta().y, 0);
}

TEST_F(SurvivalHudTest, GaugesGoBackToThePoolAndAreReusedByTheNextGame) {
    Gauges({50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, 0);
    // All ten gauges exist under the pivot, although at most five are visible.
    EXPECT_EQ(hud->pivotGauge->childCount(), 10);
    hud->Clear();
    EXPECT_TRUE(hud->listHPGauges.empty());
    EXPECT_EQ(hud->poolHPGauge->childCount(), 10);
    Gauges({50, 40, 30}, 1);
    // Three of the ten pooled gauges are taken for the second game, leaving seven.
    EXPECT_EQ(hud->poolHPGauge->childCount(), 7);
    hud->ShowDisconnected(true);
    EXPECT_TRUE(hud->Obj_Offline->activeSelf());
    // Showing the HUD again also hides the offline mark left from before.
    hud->Show(true);
    EXPECT_FALSE(hud->Obj_Offline->activeSelf());
    EXPECT_FLOAT_EQ(hud->imgMyGauge->fillAmount(), 0.5f);
}

}  // namespace
