/*
 * Checks which BoxCollider2D objects lie under a point, and in what order Physics2D returns them.
 * Box creates an object with a collider in the fixture's engine, the tests query points, and Names
 * turns the hits into object names for comparison. Layer masks, enabled and active state, the
 * object's transform and its depth each have their own test.
 */
#include <gtest/gtest.h>

#include "platform/input/BoxCollider2D.h"
#include "platform/input/LayerMask.h"
#include "platform/input/Physics2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

using namespace platform;

namespace {

class Physics2DTest : public ::testing::Test {
protected:
    // Boxes go on the card layer unless told otherwise. The returned reference lets a test change
    // the collider after it is made.
    BoxCollider2D& Box(const char* name, Vector3 position, Vector2 size, int layer = LayerMask::kCard) {
        GameObject& o = CreateGameObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider2D>();
        box.size = size;
        return box;
    }
    static std::vector<std::string> Names(const std::vector<BoxCollider2D*>& hits) {
        std::vector<std::string> names;
        for (auto* h : hits) names.push_back(h->gameObject().name());
        return names;
    }
    Engine engine;
};

TEST_F(Physics2DTest, CardLayerIsNamedAndMasksFilter) {
    EXPECT_EQ(LayerMask::NameToLayer("Card"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    // An unknown name adds no bit, although NameToLayer gives -1 for it. The result is just bit 8,
    // which is 256.
    EXPECT_EQ(LayerMask::GetMask({"Card", "Nothing"}), 1 << 8);

    Box("card", {0, 0, 0}, {1, 1});
    Box("background", {0, 0, 0}, {10, 10}, LayerMask::kDefault);
    const int cards = LayerMask::GetMask({"Card"});
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0.2f}, cards)), (std::vector<std::string>{"card"}));
    EXPECT_EQ(Physics2D::OverlapPointAll({0.2f, 0.2f}).size(), 2u);
    EXPECT_TRUE(Physics2D::OverlapPointAll({3, 3}, cards).empty());
}

TEST_F(Physics2DTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
    auto& a = Box("a", {0, 0, 0}, {1, 1});
    auto& b = Box("b", {0, 0, 0}, {1, 1});
    // One box is switched off through its component and the other through its object; either is
    // enough to hide it from the query.
    a.SetEnabled(false);
    b.gameObject().SetActive(false);
    EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
    a.SetEnabled(true);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 0})), (std::vector<std::string>{"a"}));
}

TEST_F(Physics2DTest, BoxTurnsScalesAndOffsetsWithItsObject) {
    auto& box = Box("card", {2, 1, 0}, {1, 2});  // 1 wide, 2 high
    struct Case { const char* name; Vector3 euler; Vector3 scale; Vector2 offset; Vector2 point; bool hit; };
    // The plain box spans x 1.5 to 2.5 and y 0 to 2. A quarter turn makes that x 1 to 3 and y 0.5
    // to 1.5, so (2.9, 1.0) hits and (2.0, 1.6) misses. Turning 60 degrees about y halves the
    // width, as cos 60 is 0.5, leaving x 1.75 to 2.25. At 90 degrees no width is left, and even
    // the centre misses.
    const Case cases[] = {
        {"plain, inside the height", {0, 0, 0}, {1, 1, 1}, {0, 0}, {2.4f, 1.9f}, true},
        {"plain, beside it", {0, 0, 0}, {1, 1, 1}, {0, 0}, {2.6f, 1.0f}, false},
        {"turned a quarter: now wide", {0, 0, 90}, {1, 1, 1}, {0, 0}, {2.9f, 1.0f}, true},
        {"turned a quarter: now low", {0, 0, 90}, {1, 1, 1}, {0, 0}, {2.0f, 1.6f}, false},
        {"scaled twice", {0, 0, 0}, {2, 2, 1}, {0, 0}, {2.9f, 2.9f}, true},
        {"offset up", {0, 0, 0}, {1, 1, 1}, {0, 1}, {2.0f, 2.9f}, true},
        {"offset up, low edge", {0, 0, 0}, {1, 1, 1}, {0, 1}, {2.0f, 1.1f}, true},
        {"offset up, below it", {0, 0, 0}, {1, 1, 1}, {0, 1}, {2.0f, 0.9f}, false},
        {"half turned about y: half as wide", {0, 60, 0}, {1, 1, 1}, {0, 0}, {2.3f, 1.0f}, false},
        {"half turned about y: centre", {0, 60, 0}, {1, 1, 1}, {0, 0}, {2.2f, 1.0f}, true},
        {"edge on", {0, 90, 0}, {1, 1, 1}, {0, 0}, {2.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same box serves all the rows, so each row sets angles, scale and offset; one left
        // out would carry over from the row before.
        box.transform().SetLocalEulerAngles(c.euler);
        box.transform().SetLocalScale(c.scale);
        box.offset = c.offset;
        EXPECT_EQ(box.OverlapPoint(c.point), c.hit);
    }
}

TEST_F(Physics2DTest, HitsComeNearestFirstThenInCreationOrder) {
    Box("back", {0, 0, 1}, {1, 1});
    Box("front", {0, 0, -1}, {1, 1});
    Box("middle1", {0, 0, 0}, {1, 1});
    Box("middle2", {0, 0, 0}, {1, 1});
    // A smaller z is nearer, so -1 comes first and 1 last. The two boxes at z 0 tie and keep the
    // order they were created in.
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 0})),
              (std::vector<std::string>{"front", "middle1", "middle2", "back"}));
}

}  // namespace
