// The opponent board of a PvP game in every window shape from 3:4 to 9:21 in
// portrait, square, and 4:3 to 21:9 in landscape: dealt beside the player's
// deal, each of its cards lies inside the window, between the HUD's top bar
// and bottom menu, clear of the player's cards and of the battle widgets
// (grade, undo), on its backdrop panel, and large enough to be told apart.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/CardCtr.h"
#include "play/GameBoard.h"
#include "tests/ui/ScreenBoxes.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"

using namespace ui_test;

namespace {

struct Shape {
    const char* name;
    int width, height;
};

class OpponentBoardFitTest : public ScreensFixture, public ::testing::WithParamInterface<Shape> {};

TEST_P(OpponentBoardFitTest, SitsClearOfThePlayersBoardAndTheHud) {
    const Shape shape = GetParam();
    Boot(shape.width, shape.height);
    const Box window{0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height), "window"};

    // The player's deal and, beside it, the opponent's copy of it, both dealt.
    Game().NewWinningDeal(1);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    GameBoard& rival = *Game().pvpGameBoard;
    rival.Initialize(
        Game().stageRawData, [] { return InGameMgr::Instance()->SpawnCard(); },
        [](CardCtr* card) { InGameMgr::Instance()->DespawnCard(card); });
    rival.DealPlayCards();
    rival.DealStockPile();
    Frames(120);
    rival.DealWaste();
    screens.hud->SetActivePvpBoard(true);
    screens.hud->SetActiveBattleGrade(true);
    screens.hud->Btn_BattleUndo->gameObject().SetActive(true);
    Frames(60);

    float barBottom = window.y1, menuTop = 0;
    for (platform::GameObject* bar : screens.hud->List_ObjTopMenu)
        if (bar->activeInHierarchy()) barBottom = std::min(barBottom, RectBox(*bar, "").y0);
    for (platform::GameObject* bar : screens.hud->List_PanBottomMenuRoot)
        if (bar->activeInHierarchy()) menuTop = std::max(menuTop, RectBox(*bar, "").y1);
    const Box free{0, menuTop, window.x1, barBottom, "between the top bar and the bottom menu"};

    std::vector<Box> others;
    for (const auto* pile : {&Game().listPlayCards, &Game().listStockCards, &Game().listWasteCards})
        for (const CardCtr* card : *pile)
            others.push_back(CardBox(*card, "player's card " + std::to_string(card->data->id)));
    others.push_back(RectBox(*screens.hud->Obj_BattleGrade, "battle grade"));
    others.push_back(RectBox(screens.hud->Btn_BattleUndo->gameObject(), "undo button"));
    const Box backdrop = RectBox(*screens.hud->Obj_Pvp_GameBoard, "opponent backdrop");

    std::vector<CardCtr*> cards(rival.info.playCards.begin(), rival.info.playCards.end());
    cards.insert(cards.end(), rival.info.stockCards.begin(), rival.info.stockCards.end());
    cards.insert(cards.end(), rival.info.wasteCards.begin(), rival.info.wasteCards.end());
    ASSERT_EQ(cards.size(), 52u);
    for (const CardCtr* card : cards) {
        const Box box = CardBox(*card, "opponent's card " + std::to_string(card->data->id));
        EXPECT_TRUE(box.Inside(free)) << Describe(box) << " outside " << Describe(free);
        EXPECT_TRUE(box.Inside(backdrop)) << Describe(box) << " off " << Describe(backdrop);
        EXPECT_GE(box.y1 - box.y0, 18) << Describe(box) << " too small to read";
        for (const Box& other : others) EXPECT_FALSE(box.Overlaps(other)) << Describe(box) << " over " << Describe(other);
    }
    // The backdrop covers none of the player's cards.
    for (const Box& other : others)
        if (other.name.starts_with("player's")) { EXPECT_FALSE(backdrop.Overlaps(other)) << Describe(other); }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OpponentBoardFitTest,
                         ::testing::Values(Shape{"Portrait3x4", 600, 800}, Shape{"Portrait9x16", 540, 960},
                                           Shape{"Portrait9x21", 540, 1260}, Shape{"Square", 700, 700},
                                           Shape{"Landscape4x3", 800, 600}, Shape{"Landscape16x9", 960, 540},
                                           Shape{"Landscape21x9", 1260, 540}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
