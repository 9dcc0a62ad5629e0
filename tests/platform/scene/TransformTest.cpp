// Transform: world pose through rotated and scaled parents, re-parenting,
// sibling order and finding children.

#include <gtest/gtest.h>

#include <functional>

#include "SceneTestSupport.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

using namespace platform;
using scenetest::ErrorCapture;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// scene is a reference obtained from engine, so engine has to be declared first.
class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scenes().ActiveScene();
    // Without a parent the new object becomes a root of the scene. The reference is good until
    // that object is destroyed.
    GameObject& Make(const char* name, Transform* parent = nullptr) {
        return scene.CreateGameObject(name, parent);
    }
};

}  // namespace

// Each case gives a parent pose and a child's local position, then checks the way out to the
// world, the way back, and setting a world position through the same parent.
TEST_F(TransformTest, WorldPoseComposesParentsTranslationRotationAndScale) {
    struct Case {
        const char* name;
        Vector3 parentPos, parentEuler, parentScale, childLocal;
        Vector3 world;
    };
    // The order is scale, then turn, then move. In "turn then scale order" the child (1, 1) is
    // scaled to (2, 1), turned to (-1, 2) and moved to (9, 2). Turning before scaling would give
    // (8, 1) instead.
    const Case cases[] = {
        {"translated", {1, 2, 0}, {}, {1, 1, 1}, {3, 4, 0}, {4, 6, 0}},
        {"scaled", {0, 0, 0}, {}, {2, 3, 1}, {1, 1, 0}, {2, 3, 0}},
        {"quarter turn about z", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"turn then scale order", {10, 0, 0}, {0, 0, 90}, {2, 1, 1}, {1, 1, 0}, {9, 2, 0}},
        {"half turn about y", {0, 0, 0}, {0, 180, 0}, {1, 1, 1}, {1, 0, 0}, {-1, 0, 0}},
        {"quarter turn about x", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {"negative angle", {0, 0, 0}, {0, 0, -90}, {1, 1, 1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& parent = Make("parent");
        parent.transform().SetLocalPosition(c.parentPos);
        parent.transform().SetLocalEulerAngles(c.parentEuler);
        parent.transform().SetLocalScale(c.parentScale);
        auto& child = Make("child", &parent.transform());
        child.transform().SetLocalPosition(c.childLocal);
        ExpectNear(child.transform().position(), c.world);
        // The child's own world position is its local origin, so the inverse must give zero
        // whatever the parent does.
        ExpectNear(child.transform().InverseTransformPoint(c.world), {0, 0, 0});
        // The setter has to undo the parent's pose to find the local position. In the "scaled"
        // case that is (5 / 2, 5 / 3, 0).
        child.transform().SetPosition({5, 5, 0});
        ExpectNear(child.transform().position(), {5, 5, 0});
        // This loop runs no frames, so a deferred destroy would leave the parents of earlier cases
        // in the scene.
        engine.DestroyImmediate(parent);
    }
}

// The kept world pose answers like the world reads after every kind of change
// to the transform or to one above it, read between the changes.
TEST_F(TransformTest, KeptWorldPoseFollowsEveryChangeAbove) {
    // The chain root, mid, leaf lets a change come from one or two levels up. other starts outside
    // it and becomes the leaf's parent later.
    auto& root = Make("root");
    auto& mid = Make("mid", &root.transform());
    auto& leaf = Make("leaf", &mid.transform());
    auto& other = Make("other");
    other.transform().SetLocalPosition({-3, 1, 0});
    leaf.transform().SetLocalPosition({1, 0, 0});
    Transform& t = leaf.transform();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other, so their order is part of the test. Once the leaf is under
    // other, and other is put under mid, turning mid must reach the leaf through a parent that
    // joined the chain late.
    const Step steps[] = {
        {"root moved", [&] { root.transform().SetLocalPosition({2, 0, 0}); }},
        {"mid turned", [&] { mid.transform().SetLocalEulerAngles({0, 0, 30}); }},
        {"root scaled", [&] { root.transform().SetLocalScale({2, 0.5f, 1}); }},
        {"mid placed in the world", [&] { mid.transform().SetPosition({0, 4, 0}); }},
        {"root turned in the world", [&] { root.transform().SetEulerAngles({0, 0, 90}); }},
        {"the same value again", [&] { root.transform().SetLocalPosition(root.transform().localPosition()); }},
        {"leaf moved under other, local kept", [&] { t.SetParent(&other.transform(), false); }},
        {"other moved", [&] { other.transform().SetLocalPosition({5, 5, 0}); }},
        {"other put under mid, world kept", [&] { other.transform().SetParent(&mid.transform()); }},
        {"mid turned again", [&] { mid.transform().SetLocalEulerAngles({0, 0, -45}); }},
        {"leaf a root again", [&] { t.SetParent(nullptr); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (void)t.worldPose();  // kept from here
        // The pose has been read just before, so a change that fails to mark it as outdated shows
        // up as an old value below.
        step.change();
        const Transform::WorldPose& pose = t.worldPose();
        ExpectNear(pose.origin, t.position());
        // An axis of the pose is where the local unit vector ends up, seen from the origin, so
        // origin + axisX must be the world place of local (1, 0, 0).
        ExpectNear(pose.origin + pose.axisX, t.TransformPoint({1, 0, 0}));
        ExpectNear(pose.origin + pose.axisY, t.TransformPoint({0, 1, 0}));
        // A point off the axes checks that they are combined properly: origin + 2 * axisX - axisY.
        ExpectNear(pose.Apply({2, -1, 0}), t.TransformPoint({2, -1, 0}));
    }
}

// Angles are read back in the range from 0 up to but not including 360, whatever was set. Turns
// about a single shared axis simply add up through the parents.
TEST_F(TransformTest, AnglesReadNormalisedAndWorldRotationAddsUp) {
    auto& a = Make("a");
    auto& b = Make("b", &a.transform());
    a.transform().SetLocalEulerAngles({0, 0, 300});
    b.transform().SetLocalEulerAngles({0, 0, 90});
    // 300 + 90 = 390, read as 30.
    EXPECT_FLOAT_EQ(b.transform().eulerAngles().z, 30);
    a.transform().SetLocalEulerAngles({0, 0, -90});
    EXPECT_FLOAT_EQ(a.transform().localEulerAngles().z, 270);
    // Two full turns read as 0. This also leaves a unturned, so the world angle set on b next
    // equals its local one.
    a.transform().SetLocalEulerAngles({0, 0, 720});
    EXPECT_FLOAT_EQ(a.transform().localEulerAngles().z, 0);

    b.transform().SetEulerAngles({0, 0, 45});
    EXPECT_FLOAT_EQ(b.transform().localEulerAngles().z, 45);
    a.transform().SetLocalEulerAngles({0, 0, 30});
    // The local angle is the world angle less the parent's: 10 - 30 = -20, read as 340.
    b.transform().SetEulerAngles({0, 0, 10});
    EXPECT_FLOAT_EQ(b.transform().localEulerAngles().z, 340);

    // A general rotation survives the round trip through the parent.
    a.transform().SetLocalEulerAngles({20, 30, 40});
    // With turns about three axes the angles can no longer be subtracted one by one; the parent's
    // whole rotation has to be undone.
    b.transform().SetEulerAngles({10, 50, 70});
    // The tolerance is ten times wider because the angles are worked out again from a combined
    // rotation. The x angle of 10 is far from 90, where different angles can describe the same
    // rotation.
    ExpectNear(b.transform().eulerAngles(), {10, 50, 70}, 1e-3f);
    Vector3 p{1, 2, 3};
    ExpectNear(b.transform().InverseTransformPoint(b.transform().TransformPoint(p)), p);
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto& parent = Make("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 0, 90});
    // Equal x and y scales keep a turn about z free of skew, so a plain local scale can preserve
    // the child's world scale.
    parent.transform().SetLocalScale({2, 2, 1});
    auto& keep = Make("keep");
    keep.transform().SetLocalPosition({1, 1, 0});
    keep.transform().SetLocalEulerAngles({0, 0, 100});
    // To stay at world (1, 1, 0), the offset (-9, 1) from the parent is turned back to (1, 9) and
    // halved to a local (0.5, 4.5). The local scale becomes 1 / 2 for the same reason.
    keep.transform().SetParent(&parent.transform());
    ExpectNear(keep.transform().position(), {1, 1, 0});
    EXPECT_NEAR(keep.transform().eulerAngles().z, 100, 1e-4);
    ExpectNear(keep.transform().lossyScale(), {1, 1, 1});
    ExpectNear(keep.transform().localScale(), {0.5f, 0.5f, 1});

    auto& local = Make("local");
    local.transform().SetLocalPosition({1, 0, 0});
    // With false the local values stay and the world pose changes: (1, 0) is scaled to (2, 0),
    // turned to (0, 2) and moved to (10, 2).
    local.transform().SetParent(&parent.transform(), false);
    ExpectNear(local.transform().localPosition(), {1, 0, 0});
    ExpectNear(local.transform().position(), {10, 2, 0});

    // Leaving a parent also keeps the world pose, and the object joins the scene's roots at the
    // end.
    keep.transform().SetParent(nullptr);
    ExpectNear(keep.transform().position(), {1, 1, 0});
    EXPECT_EQ(keep.transform().parent(), nullptr);
    EXPECT_EQ(scene.GetRoot(scene.rootCount() - 1).name(), "keep");
}

TEST_F(TransformTest, SetParentRefusesACycleAndUpdatesActivity) {
    ErrorCapture capture;
    auto& a = Make("a");
    auto& b = Make("b", &a.transform());
    // b is already below a, so this would close a loop and cut both off from the scene. The call
    // logs one error and leaves the tree as it was.
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(capture.errors.size(), 1u);

    auto& hidden = Make("hidden");
    hidden.SetActive(false);
    // Only b's parent changes, yet b turns inactive because activity follows the whole chain
    // above. The old parent must drop b from its children too.
    b.transform().SetParent(&hidden.transform());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(a.transform().childCount(), 0);
}

TEST_F(TransformTest, SiblingOrderMovesAndClamps) {
    auto& parent = Make("parent");
    for (const char* n : {"a", "b", "c", "d"}) Make(n, &parent.transform());
    // The names are single letters, so the joined string shows the whole order at once.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < parent.transform().childCount(); ++i)
            s += parent.transform().GetChild(i).gameObject().name();
        return s;
    };
    // The reference follows the transform itself, not a place in the list, so it stays usable
    // through the moves below.
    Transform& c = *parent.transform().Find("c");
    EXPECT_EQ(c.GetSiblingIndex(), 2);
    c.SetAsFirstSibling();
    EXPECT_EQ(names(), "cabd");
    // The index is the place after the move: taking c out of "cabd" leaves "abd", and putting it
    // in at 2 gives "abcd".
    c.SetSiblingIndex(2);
    EXPECT_EQ(names(), "abcd");
    c.SetAsLastSibling();
    EXPECT_EQ(names(), "abdc");
    // An index past the end means last, where c already is, and a negative one means first.
    c.SetSiblingIndex(99);
    EXPECT_EQ(names(), "abdc");
    c.SetSiblingIndex(-5);
    EXPECT_EQ(names(), "cabd");
    EXPECT_EQ(parent.transform().GetSiblingIndex(), 0) << "roots are ordered in the scene";
}

TEST_F(TransformTest, FindFollowsPathsAndSeesInactiveChildren) {
    auto& root = Make("root");
    auto& panel = Make("Panel", &root.transform());
    auto& button = Make("Button", &panel.transform());
    // Searching by path ignores activity, so the button is still found below an inactive panel.
    panel.SetActive(false);
    EXPECT_EQ(root.transform().Find("Panel/Button"), &button.transform());
    EXPECT_EQ(root.transform().Find("Panel"), &panel.transform());
    EXPECT_EQ(root.transform().Find("Button"), nullptr) << "only direct children by name";
    EXPECT_EQ(root.transform().Find("Panel/Missing"), nullptr);
    EXPECT_EQ(root.transform().Find("Missing/Button"), nullptr);
    // Holds for any depth, not just for direct children: the button is two levels below the root.
    EXPECT_TRUE(button.transform().IsChildOf(root.transform()));
    // The search starts at the object itself. Passing true is what lets it accept the button,
    // which is inactive through its panel.
    EXPECT_EQ(button.GetComponentInParent<Transform>(true), &button.transform());
}
