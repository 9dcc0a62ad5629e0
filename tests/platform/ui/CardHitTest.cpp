/*
 * Checks which card a tap picks when colliders overlap, are turned, switched off or on another
 * layer. The fixture sets up a portrait screen and a camera, so that screen pixels map to world
 * units; each test then places cards and sends taps through PickCard. That function needs a main
 * camera to exist and reads the sorting order from the sprite beside each collider.
 */
#include <gtest/gtest.h>

#include "platform/input/BoxCollider2D.h"
#include "platform/input/Camera.h"
#include "platform/input/LayerMask.h"
#include "platform/input/Physics2D.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/SpriteRenderer.h"

using namespace platform;

namespace {

// What the board does with a tap: every card collider under the point, the
// one with the highest sorting order wins, the first hit on a tie.
GameObject* PickCard(Vector2 screen) {
    const Vector3 world = Camera::main()->ScreenToWorldPoint({screen.x, screen.y, 0});
    GameObject* best = nullptr;
    int bestOrder = 0;
    for (BoxCollider2D* hit : Physics2D::OverlapPointAll({world.x, world.y}, LayerMask::GetMask({"Card"}))) {
        const auto* sprite = hit->GetComponent<SpriteRenderer>();
        // A collider with no sprite has no order to compare, so it can't win.
        if (sprite == nullptr) continue;
        // The null check lets the first hit win even with an order of 0 or less; the strict
        // comparison keeps the earlier hit on a tie.
        if (best == nullptr || sprite->sortingOrder > bestOrder) {
            best = &hit->gameObject();
            bestOrder = sprite->sortingOrder;
        }
    }
    return best;
}

class CardHitTest : public ::testing::Test {
protected:
    CardHitTest() {
        Screen::SetSize(720, 1280);
        GameObject& eye = CreateGameObject("Main Camera");
        // The size is half the visible height: 12.8 units over 1280 pixels. World (0, 0) is
        // therefore at pixel (360, 640).
        eye.AddComponent<Camera>().SetOrthographicSize(6.4f);  // 100 pixels per unit
        eye.transform().SetPosition({0, 0, -10});
    }
    // The screen size is static and would otherwise carry over into later tests.
    ~CardHitTest() override { Screen::Reset(); }

    GameObject& Card(const char* name, Vector2 at, int order, Vector3 euler = {}) {
        GameObject& card = CreateGameObject(name);
        card.SetLayer(LayerMask::NameToLayer("Card"));
        card.transform().SetPosition({at.x, at.y, 0});
        card.transform().SetLocalEulerAngles(euler);
        card.AddComponent<BoxCollider2D>().size = {1.2f, 1.6f};
        card.AddComponent<SpriteRenderer>().sortingOrder = order;
        return card;
    }
    // As a member it exists before the constructor body makes the camera object.
    Engine engine;
};

TEST_F(CardHitTest, HighestSortingOrderAmongOverlappingCardsWins) {
    Card("low", {0, 0}, 1);
    GameObject& high = Card("high", {0.3f, 0.2f}, 7);
    Card("middle", {-0.3f, -0.2f}, 4);
    Card("tie", {0.3f, 0.2f}, 7);  // same order, hit later: the first keeps it
    GameObject& apart = Card("apart", {3, 3}, 9);
    // Its order of 20 would beat the others, so only the layer mask keeps it out of the picks.
    Card("ignored", {0, 0}, 20).SetLayer(LayerMask::kDefault);

    EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}, LayerMask::GetMask({"Card"})).size(), 4u);
    // Ten pixels are 0.1 units, a point inside "low", "high", "middle" and "tie".
    EXPECT_EQ(PickCard({360 + 10, 640 + 10}), &high);
    EXPECT_EQ(PickCard({360 + 300, 640 + 300}), &apart);
    EXPECT_EQ(PickCard({360 - 300, 640 + 300}), nullptr);

    high.GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(PickCard({360 + 10, 640 + 10})->name(), "tie");
}

TEST_F(CardHitTest, TurnedCardsAreHitWhereTheyAreDrawn) {
    // Turned a quarter, the 1.2 x 1.6 card is 1.6 wide and 1.2 high.
    GameObject& turned = Card("turned", {0, 0}, 3, {0, 0, 90});
    // 0.75 units to the side is beyond the upright half width of 0.6 but within the turned 0.8.
    // The next tap, 0.7 units up, would hit the upright card and must miss this one.
    EXPECT_EQ(PickCard({360 + 75, 640}), &turned);
    EXPECT_EQ(PickCard({360, 640 + 70}), nullptr);
}

}  // namespace
