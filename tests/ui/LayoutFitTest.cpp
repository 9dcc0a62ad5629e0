// Window shapes: from 3:4 to 9:21 in portrait, square, and from 4:3 to 21:9
// in landscape, in both languages, the board in play lays out with nothing
// over anything: the HUD's texts and icons inside the window and apart, every
// card clear of the top band (bar and combo row) and of the bottom menu, and
// every text of the HUD, the game menu and the result screen fitting its box;
// and every popup of the scene, opened alone, inside the window with its
// texts inside their boxes and clear of the window's edges.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/input/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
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
#include "app/ui/Ctr_OtherGamePageUi.h"
#include "ui/battle/Ctr_BattleUI.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/battle/Ctr_TierInfoUi.h"
#include "ui/options/Ctr_OptGameScoreUi.h"
#include "ui/options/Ctr_OptHowToPlayUi.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptScoringUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/Ctr_OptionUi.h"
#include "ui/options/Ctr_ThemeUi.h"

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

bool UnderMask(const platform::Component& component) {
    for (const platform::Transform* up = component.transform().parent(); up; up = up->parent())
        if (up->gameObject().GetComponent<platform::RectMask2D>()) return true;
    return false;
}

// Every text shown under `root` fits its box, and its letters lie inside the
// window: a caption may fit its box yet hang off a window edge.
void ExpectTextsFit(platform::GameObject& root) {
    std::vector<platform::Text*> texts;
    Collect(root, texts);
    const float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
    for (const platform::Text* text : texts) {
        if (text->text().empty()) continue;
        EXPECT_TRUE(Fits(*text)) << "clipped: " << Describe(InkBox(*text));
        // In a scrolled list the mask shows what lies in its view.
        if (UnderMask(*text)) continue;
        // Letters touching the window's edge read as cut: keep a pixel clear.
        EXPECT_TRUE(InkBox(*text).Inside(w, h, -1)) << "at or off the window's edge: " << Describe(InkBox(*text));
    }
}

// The panels of a popup root: its active children named "Panel", at any depth.
void Panels(platform::GameObject& root, std::vector<platform::GameObject*>& out) {
    for (int i = 0; i < root.transform().childCount(); ++i) {
        platform::GameObject& child = root.transform().GetChild(i).gameObject();
        if (!child.activeInHierarchy()) continue;
        if (child.name() == "Panel") {
            out.push_back(&child);
            continue;
        }
        Panels(child, out);
    }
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

// Every popup of the game scene, opened alone: its panel inside the window,
// its texts inside their boxes and the window.
TEST_P(LayoutFitTest, EveryPanelFitsTheWindow) {
    const Shape shape = GetParam();
    platform::Localization::Instance().SetCurrentLanguage(shape.language);
    Boot(shape.width, shape.height);
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    struct Screen {
        const char* name;
        platform::Component* screen;
    };
    const Screen all[] = {
        {"game menu", reinterpret_cast<platform::Component*>(screens.gameMenu)},
    };
    (void)all;
    std::vector<std::pair<std::string, platform::GameObject*>> roots = {
        {"game menu", &screens.gameMenu->gameObject()},
        {"tier screen", &screens.tierInfo->gameObject()},
        {"level chapters", &screens.levelChallenge->gameObject()},
        {"extra cards", &screens.extraCardPanel->gameObject()},
        {"daily calendar", &screens.dailyChallenge->gameObject()},
        {"trophy collection", &screens.dailyCollection->gameObject()},
        {"other games", &screens.otherGamePage->gameObject()},
        {"theme shop", &screens.theme->gameObject()},
        {"options", &screens.options.option->gameObject()},
        {"statistics", &screens.options.statistics->gameObject()},
        {"languages", &screens.options.language->gameObject()},
        {"best scores", &screens.options.scores->gameObject()},
        {"how to play", &screens.options.howToPlay->gameObject()},
        {"scoring", &screens.options.scoring->gameObject()},
        {"battle lobby", &screens.battle.lobby->gameObject()},
    };
    for (auto& [name, root] : roots) root->SetActive(false);
    for (auto& [name, root] : roots) {
        SCOPED_TRACE(name);
        root->SetActive(true);
        Frames(2);
        std::vector<platform::GameObject*> panels;
        Panels(*root, panels);
        EXPECT_FALSE(panels.empty()) << "no panel shown";
        for (platform::GameObject* panel : panels) {
            const Box box = RectBox(*panel, name + " panel");
            EXPECT_TRUE(box.Inside(w, h)) << Describe(box);
        }
        ExpectTextsFit(*root);
        root->SetActive(false);
        Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LayoutFitTest,
    ::testing::Values(Shape{"Portrait3x4", 600, 800, "English"}, Shape{"Portrait9x16", 540, 960, "Korean"},
                      Shape{"Portrait9x21", 540, 1260, "English"}, Shape{"Square", 700, 700, "English"},
                      Shape{"SquareKorean", 700, 700, "Korean"}, Shape{"Landscape4x3", 800, 600, "English"},
                      Shape{"Landscape4x3Korean", 800, 600, "Korean"}, Shape{"Landscape16x9", 960, 540, "Korean"},
                      Shape{"Landscape16x9English", 960, 540, "English"},
                      Shape{"Landscape21x9", 1260, 540, "English"}, Shape{"Portrait3x4Korean", 600, 800, "Korean"}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });
