// Window shapes: from 3:4 to 9:21 in portrait, square, and from 4:3 to 21:9
// in landscape, in both languages, the board in play lays out with nothing
// over anything: the HUD's texts and icons inside the window and apart, every
// card clear of the top band (bar and combo row) and of the bottom menu, and
// every text of the HUD, the game menu and the result screen fitting its box.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "play/ComboSlot.h"
#include "tests/ui/ScreenBoxes.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_ComboIndicator.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"

using namespace ui_test;

namespace {

// Where a text's letters are drawn: its measured size at the drawn font
// size, placed in its box by its alignment.
Box InkBox(const platform::Text& text) {
    const auto& rect = *text.gameObject().GetComponent<platform::RectTransform>();
    const Box box = RectBox(rect, "\"" + text.text() + "\" (" + text.gameObject().name() + ")");
    const float wrap = text.horizontalOverflow == platform::Text::HorizontalWrapMode::Wrap ? rect.rect().width : 0;
    const platform::Vector2 ink = text.Measure(text.text(), text.fontSizeUsedForBestFit(), wrap);
    const float perUnit = rect.rect().width > 0 ? (box.x1 - box.x0) / rect.rect().width : 1;
    const float w = ink.x * perUnit, h = ink.y * perUnit;
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    const float x = column == 0 ? box.x0 : column == 1 ? (box.x0 + box.x1 - w) / 2 : box.x1 - w;
    const float y = row == 0 ? box.y1 - h : row == 1 ? (box.y0 + box.y1 - h) / 2 : box.y0;
    return {x, y, x + w, y + h, box.name};
}

bool Fits(const platform::Text& text) {
    const Box ink = InkBox(text);
    const Box box = RectBox(*text.gameObject().GetComponent<platform::RectTransform>(), "");
    return ink.x0 >= box.x0 - 1 && ink.x1 <= box.x1 + 1 && ink.y0 >= box.y0 - 1 && ink.y1 <= box.y1 + 1;
}

template <class T>
void Collect(platform::GameObject& root, std::vector<T*>& out) {
    if (!root.activeInHierarchy()) return;
    if (T* found = root.GetComponent<T>()) out.push_back(found);
    for (int i = 0; i < root.transform().childCount(); ++i) Collect(root.transform().GetChild(i).gameObject(), out);
}

platform::GameObject* ActiveChild(platform::GameObject& root, const std::string& name) {
    for (int i = 0; i < root.transform().childCount(); ++i) {
        platform::GameObject& child = root.transform().GetChild(i).gameObject();
        if (!child.activeInHierarchy()) continue;
        if (child.name() == name) return &child;
        if (platform::GameObject* found = ActiveChild(child, name)) return found;
    }
    return nullptr;
}

struct Shape {
    const char* name;
    int width, height;
    const char* language;
};

class LayoutFitTest : public ScreensFixture, public ::testing::WithParamInterface<Shape> {};

void ExpectTextsFit(platform::GameObject& root) {
    std::vector<platform::Text*> texts;
    Collect(root, texts);
    for (const platform::Text* text : texts)
        if (!text->text().empty()) EXPECT_TRUE(Fits(*text)) << "clipped: " << Describe(InkBox(*text));
}

}  // namespace

TEST_P(LayoutFitTest, BoardHudAndPopupsFitWithoutOverlap) {
    const Shape shape = GetParam();
    platform::Localization::Instance().SetCurrentLanguage(shape.language);
    Boot(shape.width, shape.height);
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);

    // The game menu as the scene opens it.
    ASSERT_TRUE(screens.gameMenu->gameObject().activeSelf());
    ExpectTextsFit(screens.gameMenu->gameObject());
    platform::GameObject* menuPanel = ActiveChild(screens.gameMenu->gameObject(), "Panel");
    ASSERT_NE(menuPanel, nullptr);
    const Box menuBox = RectBox(*menuPanel->GetComponent<platform::RectTransform>(), "menu panel");
    EXPECT_TRUE(menuBox.Inside(w, h)) << Describe(menuBox);

    // A deal in play with the longest combo row.
    Game().NewWinningDeal(1);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    screens.comboIndicator->SetActive(true);
    screens.comboIndicator->SetComboTarget(
        AppDefine::ComboTargetData(static_cast<int>(screens.comboIndicator->ComboSlots().size())));
    Game().NowTime = 3725;
    Game().NowScore.SetNumber(1234567);
    screens.hud->RefreshPlayInfoUi();
    Frames(2);

    // The HUD: what the active copies show lies inside the window and apart.
    std::vector<Box> top, bottom;
    for (platform::Text* text : [&] {
             std::vector<platform::Text*> t;
             for (platform::GameObject* bar : screens.hud->List_ObjTopMenu) Collect(*bar, t);
             return t;
         }())
        if (!text->text().empty()) top.push_back(InkBox(*text));
    for (platform::Image* icon : screens.hud->List_rImgTier)
        if (icon->gameObject().activeInHierarchy())
            top.push_back(RectBox(*icon->gameObject().GetComponent<platform::RectTransform>(), "tier icon"));
    for (ComboSlot* slot : screens.comboIndicator->ComboSlots())
        if (slot->gameObject().activeInHierarchy())
            top.push_back(RectBox(*slot->gameObject().GetComponent<platform::RectTransform>(), "combo slot"));
    for (platform::GameObject* bar : screens.hud->List_PanBottomMenuRoot)
        if (bar->activeInHierarchy())
            for (int i = 0; i < bar->transform().childCount(); ++i) {
                platform::GameObject& slot = bar->transform().GetChild(i).gameObject();
                if (slot.activeInHierarchy() && slot.name() != "Rim")
                    bottom.push_back(RectBox(*slot.GetComponent<platform::RectTransform>(), "slot " + slot.name()));
            }
    ASSERT_FALSE(top.empty());
    ASSERT_EQ(bottom.size(), 6u);
    for (const auto* group : {&top, &bottom})
        for (size_t i = 0; i < group->size(); ++i) {
            EXPECT_TRUE((*group)[i].Inside(w, h)) << "outside the window: " << Describe((*group)[i]);
            for (size_t j = i + 1; j < group->size(); ++j)
                EXPECT_FALSE((*group)[i].Overlaps((*group)[j]))
                    << Describe((*group)[i]) << " overlaps " << Describe((*group)[j]);
        }
    for (platform::GameObject* bar : screens.hud->List_ObjTopMenu) ExpectTextsFit(*bar);
    for (platform::GameObject* bar : screens.hud->List_PanBottomMenuRoot) ExpectTextsFit(*bar);

    // The cards lie between the top band and the bottom menu, inside the window.
    float bandBottom = h, menuTop = 0;
    for (const Box& b : top) bandBottom = std::min(bandBottom, b.y0);
    for (platform::GameObject* bar : screens.hud->List_PanBottomMenuRoot)
        if (bar->activeInHierarchy()) menuTop = RectBox(*bar->GetComponent<platform::RectTransform>(), "").y1;
    for (platform::GameObject* bar : screens.hud->List_ObjTopMenu)
        if (bar->activeInHierarchy())
            bandBottom = std::min(bandBottom, RectBox(*bar->GetComponent<platform::RectTransform>(), "").y0);
    std::vector<CardCtr*> cards(Game().listPlayCards.begin(), Game().listPlayCards.end());
    cards.insert(cards.end(), Game().listStockCards.begin(), Game().listStockCards.end());
    cards.insert(cards.end(), Game().listWasteCards.begin(), Game().listWasteCards.end());
    ASSERT_FALSE(cards.empty());
    for (const CardCtr* card : cards) {
        const Box box = CardBox(*card, "card " + std::to_string(card->data->id));
        EXPECT_TRUE(box.Inside(w, h)) << Describe(box);
        EXPECT_LE(box.y1, bandBottom + 1) << Describe(box) << " reaches into the top band at " << bandBottom;
        EXPECT_GE(box.y0, menuTop - 1) << Describe(box) << " slides under the bottom menu at " << menuTop;
    }

    // The result screen of that deal.
    Playing().score = 1234567;
    Playing().playingTime = 3725;
    screens.result->SetResultData(Data().NowUserTier(), 0, false, true, true, true, true);
    screens.result->gameObject().SetActive(true);
    Frames(2);
    ExpectTextsFit(screens.result->gameObject());
    platform::GameObject* resultPanel = ActiveChild(screens.result->gameObject(), "Panel");
    ASSERT_NE(resultPanel, nullptr);
    const Box resultBox = RectBox(*resultPanel->GetComponent<platform::RectTransform>(), "result panel");
    EXPECT_TRUE(resultBox.Inside(w, h)) << Describe(resultBox);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LayoutFitTest,
    ::testing::Values(Shape{"Portrait3x4", 600, 800, "English"}, Shape{"Portrait9x16", 540, 960, "Korean"},
                      Shape{"Portrait9x21", 540, 1260, "English"}, Shape{"Square", 700, 700, "English"},
                      Shape{"SquareKorean", 700, 700, "Korean"}, Shape{"Landscape4x3", 800, 600, "English"},
                      Shape{"Landscape4x3Korean", 800, 600, "Korean"}, Shape{"Landscape16x9", 960, 540, "Korean"},
                      Shape{"Landscape21x9", 1260, 540, "English"}, Shape{"Portrait3x4Korean", 600, 800, "Korean"}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });
