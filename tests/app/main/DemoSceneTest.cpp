// The demo scene headless: what it draws, and what taps do.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/main/DemoBoard.h"
#include "app/main/DemoCard.h"
#include "app/main/DemoScene.h"
#include "platform/audio/SilentAudio.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/input/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/HeadlessWindow.h"

namespace {

using Lumo::DemoBoard;
using Lumo::DemoCard;
using platform::Vector2;
using platform::render::Color32;

class DemoScene : public ::testing::Test {
protected:
    void Boot(int width, int height) {
        window = platform::HeadlessWindow::Open(width, height);
        ASSERT_NE(window, nullptr);
        Lumo::DemoScene::Register(window->engine(), &window->audio());
        window->engine().scenes().LoadScene(Lumo::DemoScene::kName);
        window->RunFrames(2);
        board = platform::FindObjectOfType<DemoBoard>();
        ASSERT_NE(board, nullptr);
        ASSERT_GT(board->slotCount(), 0);
    }
    void Settle() { window->RunFrames(20); }

    // A pixel at a screen point (pixels from the bottom-left).
    Color32 PixelAt(Vector2 screen) {
        const int height = window->renderer().height();
        return window->renderer().ReadPixel(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
    }
    // The card's size on screen, pixels.
    Vector2 ScreenSize(const DemoCard& card) {
        Vector2 corners[4];
        card.GetComponent<platform::BoxCollider2D>()->GetWorldCorners(corners);
        const platform::Camera& camera = *platform::Camera::main();
        const auto a = camera.WorldToScreenPoint({corners[0].x, corners[0].y, 0});
        const auto c = camera.WorldToScreenPoint({corners[2].x, corners[2].y, 0});
        return {c.x - a.x, c.y - a.y};
    }
    // Share of pixels over the card's middle that pass `test`.
    template <class Test>
    float ShareOverCard(const DemoCard& card, Test test) {
        const Vector2 centre = board->ScreenPointOf(card);
        const Vector2 size = ScreenSize(card);
        int passed = 0, total = 0;
        for (float fy = -0.3f; fy <= 0.3f; fy += 0.05f)
            for (float fx = -0.3f; fx <= 0.3f; fx += 0.05f, ++total)
                if (test(PixelAt({centre.x + fx * size.x, centre.y + fy * size.y}))) ++passed;
        return static_cast<float>(passed) / total;
    }
    const DemoCard* FirstCard(bool faceUp) const {
        for (int i = 0; i < board->slotCount(); ++i)
            if (board->cards()[i]->faceUp() == faceUp) return board->cards()[i];
        return nullptr;
    }
    bool Played(const std::string& clip) const {
        const auto& calls = window->audio().Calls();
        return std::any_of(calls.begin(), calls.end(), [&](const auto& call) { return call.clip == clip; });
    }

    std::unique_ptr<platform::HeadlessWindow> window;
    DemoBoard* board = nullptr;
};

bool White(Color32 c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool Navy(Color32 c) { return c.b > c.r + 40 && c.b > c.g + 20; }
bool Felt(Color32 c) { return c.g > c.r + 25 && c.g > c.b + 10; }

TEST_F(DemoScene, DrawsCardFacesBacksAndFeltInBothOrientations) {
    struct Case { const char* name; int width, height; };
    const Case cases[] = {{"portrait", 540, 960}, {"landscape", 960, 540}, {"large portrait", 720, 1280}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot(c.width, c.height);
        if (HasFatalFailure()) return;
        const DemoCard* up = FirstCard(true);
        const DemoCard* down = board->cards().front();  // a peak's top: face down, its upper half uncovered
        ASSERT_NE(up, nullptr);
        ASSERT_FALSE(down->faceUp());

        // A face is mostly white card; the upper half of a back is navy.
        EXPECT_GT(ShareOverCard(*up, White), 0.5f);
        const Vector2 back = board->ScreenPointOf(*down) + Vector2{0, ScreenSize(*down).y * 0.3f};
        EXPECT_TRUE(Navy(PixelAt(back)));
        // Beside the board, halfway up the screen, is the felt.
        EXPECT_TRUE(Felt(PixelAt({4, c.height * 0.5f})));
        EXPECT_TRUE(Felt(PixelAt({c.width - 4.0f, c.height * 0.5f})));
        // Every card lies on the screen.
        for (const DemoCard* card : board->cards()) {
            const Vector2 at = board->ScreenPointOf(*card);
            EXPECT_TRUE(at.x > 0 && at.x < c.width && at.y > 0 && at.y < c.height) << card->gameObject().name();
        }
        window.reset();
    }
}

TEST_F(DemoScene, TapTurnsTheTopMostCardWhereCardsOverlap) {
    Boot(540, 960);
    if (HasFatalFailure()) return;
    // The first peak's top card and the card below-left of it, which covers it.
    DemoCard& under = *board->cards()[0];
    DemoCard& over = *board->cards()[3];
    ASSERT_GT(over.sortingOrder(), under.sortingOrder());
    const Vector2 between = (board->ScreenPointOf(under) + board->ScreenPointOf(over)) * 0.5f;
    ASSERT_EQ(board->CardAt(between), &over);

    ASSERT_FALSE(over.faceUp());  // covered cards are dealt face down
    ASSERT_FALSE(under.faceUp());
    window->Tap(between);
    EXPECT_TRUE(over.faceUp());
    EXPECT_FALSE(under.faceUp());
    EXPECT_TRUE(Played("card_flip"));
    Settle();
    EXPECT_FALSE(over.turning());
    EXPECT_GT(ShareOverCard(over, White), 0.3f);  // turned face up, it draws its face

    // The felt beside the board turns nothing.
    window->audio().ClearCalls();
    window->Tap({4, 480});
    EXPECT_FALSE(Played("card_flip"));
}

TEST_F(DemoScene, NewDealButtonDealsTheNextSeedAndSaysSo) {
    Boot(540, 960);
    if (HasFatalFailure()) return;
    const auto buttons = platform::FindObjectsOfType<platform::Button>();
    ASSERT_EQ(buttons.size(), 1u);
    auto& rect = static_cast<platform::RectTransform&>(buttons[0]->transform());
    platform::Vector3 corners[4];
    rect.GetWorldCorners(corners);
    const int seed = board->seed();

    window->Tap({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
    EXPECT_EQ(board->seed(), seed + 1);
    EXPECT_TRUE(Played("card_deal"));
}

}  // namespace
