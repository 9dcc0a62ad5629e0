// The Survival HUD in play, in phone shapes of both orientations: seven or
// more participants, three drop-out toasts at once and the offline mark, with the
// battle grade showing. Every gauge, toast, text and mark lies inside the
// window, none over another, none over the battle grade icon, and the toasts
// and the mark clear of the player's cards; the own rank's number reads on
// its badge.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "battle/DummyActor.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalMode.h"
#include "platform/input/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "services/Vexa_AppHelper.h"
#include "tests/ui/ScreenBoxes.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/battle/Ctr_SurvivalProgressUI.h"
#include "ui/battle/ItemOutPlayer.h"
#include "ui/battle/SurvivalHPGaugeUI.h"
#include "ui/battle/SurvivalHudBuilder.h"

using namespace ui_test;

namespace {

// Relative luminance of a colour, and the contrast ratio of two.
float Luminance(platform::Color c) {
    // Each channel, taken in the range 0 to 1, is turned from its sRGB value into linear light
    // before the weights apply. The weights add up to 1, so black gives 0 and white gives 1.
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(platform::Color a, platform::Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top whichever argument it is, so the order does not matter.
    // Adding 0.05 keeps the divisor above zero for black; the ratio runs from 1 for equal colours
    // to 21 for black on white.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class Online : public AppServices {
public:
    bool online = true;
    bool isInternetConnected() const override { return online; }
};

// One window size to run under. The name ends up in the test's name, so it must be unique and
// without spaces or punctuation.
struct Shape {
    const char* name;
    int width, height;
};

class SurvivalHudLayoutTest : public ScreensFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        AppServices::Set(&services);
        SurvivalMode::Install();
        SurvivalHudBuilder::Register();
    }
    // The hooks, the installer and the services pointer are static state that would outlive this
    // test. The pointer goes to a member of the fixture, so it must be dropped before the fixture
    // is destroyed.
    void TearDown() override {
        SurvivalMode::Hooks() = {};
        MatchManager::SetSurvivalInstaller({});
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }
    // The flag answers later queries, while the helper is told directly. The helper may not exist
    // yet, and then only the flag changes.
    void SetOnline(bool online) {
        services.online = online;
        if (Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull()) helper->SetInternetConnected(online);
    }
    Online services;
};

TEST_P(SurvivalHudLayoutTest, GaugesToastsAndMarkStayApartAndOffTheCards) {
    const Shape shape = GetParam();
    Boot(shape.width, shape.height);
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    auto& mode = *dynamic_cast<SurvivalMode*>(MatchManager::Instance().survivalMode);
    auto& hud = *dynamic_cast<Ctr_SurvivalProgressUI*>(Game().uiSurvivalProgress);
    mode.StartSurvival({});
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }, 20 * 60));
    ASSERT_GE(Game().listActors.size(), 7u);  // five gauges shown, three toasts
    Game().actorPlayer->ApplyDamage(30);
    int dropped = 0;
    // The counter stops after three hits, which is the number of toasts asserted below; the player
    // is passed over because the own gauge and rank are still needed.
    for (DummyActor* actor : Game().listActors)
        if (actor != Game().actorPlayer && dropped < 3) actor->ApplyDamage(1000), ++dropped;
    // A toast grows for 12 frames and begins to fade after 42. With the two frames that follow,
    // the boxes are measured at 22, when each toast has its full height.
    Frames(20);  // the toasts have grown
    SetOnline(false);
    Frames(2);

    std::vector<Box> hudBoxes;
    // Gauges outside the window of five stay in the list but are inactive, so they are skipped.
    for (SurvivalHPGaugeUI* gauge : hud.listHPGauges)
        if (gauge->gameObject().activeInHierarchy())
            hudBoxes.push_back(RectBox(gauge->gameObject(), "gauge " + gauge->txtRank->text()));
    ASSERT_EQ(hudBoxes.size(), 5u);
    hudBoxes.push_back(RectBox(hud.imgMyGauge->gameObject(), "own gauge"));
    hudBoxes.push_back(RectBox(hud.txtRemainPlayers->gameObject(), "players left"));
    // Toasts and the offline mark are kept in a list of their own because they alone are also
    // checked against the cards.
    std::vector<Box> clearOfCards;
    for (int i = 0; i < hud.pivotOutPlayer->childCount(); ++i)
        clearOfCards.push_back(RectBox(hud.pivotOutPlayer->GetChild(i).gameObject(), "toast " + std::to_string(i)));
    ASSERT_EQ(clearOfCards.size(), 3u);
    ASSERT_TRUE(hud.Obj_Offline->activeInHierarchy());
    clearOfCards.push_back(RectBox(*hud.Obj_Offline, "offline mark"));
    // Copied in as well, so that they take part in the pairwise checks: five gauges, two more HUD
    // items, three toasts and the mark make eleven boxes.
    hudBoxes.insert(hudBoxes.end(), clearOfCards.begin(), clearOfCards.end());
    ASSERT_TRUE(screens.hud->Obj_BattleGrade->activeInHierarchy());
    const Box grade = RectBox(*screens.hud->Obj_BattleGrade, "battle grade");

    for (size_t i = 0; i < hudBoxes.size(); ++i) {
        EXPECT_TRUE(hudBoxes[i].Inside(w, h)) << Describe(hudBoxes[i]);
        EXPECT_FALSE(hudBoxes[i].Overlaps(grade)) << Describe(hudBoxes[i]) << " under " << Describe(grade);
        // Starting at i + 1 tests each pair once and never a box against itself.
        for (size_t j = i + 1; j < hudBoxes.size(); ++j)
            EXPECT_FALSE(hudBoxes[i].Overlaps(hudBoxes[j])) << Describe(hudBoxes[i]) << " over " << Describe(hudBoxes[j]);
    }
    for (const auto* pile : {&Game().listPlayCards, &Game().listStockCards, &Game().listWasteCards})
        for (const CardCtr* card : *pile)
            for (const Box& box : clearOfCards)
                EXPECT_FALSE(box.Overlaps(CardBox(*card, "card " + std::to_string(card->data->id)))) << Describe(box);

    // The own rank's number against its badge.
    for (SurvivalHPGaugeUI* gauge : hud.listHPGauges) {
        if (!gauge->mine) continue;
        const auto* badge = gauge->Obj_MyRank->GetComponent<platform::Image>();
        ASSERT_NE(badge, nullptr);
        // At a ratio of 3, the lighter luminance plus 0.05 is three times the darker one plus
        // 0.05.
        EXPECT_GE(Contrast(gauge->txtRank->color(), badge->color()), 3.0f) << "rank " << gauge->txtRank->text();
    }
}

// Each shape runs as a separate test with its own fixture. Both orientations come in a shorter and
// a longer form with the same short side of 540.
INSTANTIATE_TEST_SUITE_P(Shapes, SurvivalHudLayoutTest,
                         ::testing::Values(Shape{"Portrait9x16", 540, 960}, Shape{"Portrait9x21", 540, 1260},
                                           Shape{"Landscape16x9", 960, 540}, Shape{"Landscape21x9", 1260, 540}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
