/*
 * Checks how injected input events turn into the state a game polls each frame. Inject calls are
 * made first, Engine::Step then takes them in, and the Input getters are read after it. Presses,
 * releases, wheel and text last for one step, while a held key or button lasts until its release.
 * The final test runs two engines side by side to show that their events stay apart.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

using platform::Engine;
using platform::Input;
using platform::KeyCode;
using platform::Vector2;

namespace {

class InputTest : public ::testing::Test {
protected:
    // The engine member is already built when the constructor body runs, so Input can attach to
    // it. Each test gets a new engine and a new install.
    InputTest() { Input::Install(engine); }
    Engine engine;
};

TEST_F(InputTest, KeyReleaseShowsOnlyInTheFrameAfterIt) {
    Input::InjectKeyDown(KeyCode::Escape);
    engine.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));

    engine.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));

    // The release is seen only after the next step, and from then on the key no longer counts as
    // held.
    Input::InjectKeyUp(KeyCode::Escape);
    engine.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

    engine.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, KeyRepeatAndUnmatchedReleaseAreIgnored) {
    // A release counts only if the key was down, so this one must not show up as GetKeyUp.
    Input::InjectKeyUp(KeyCode::Space);  // never went down
    Input::InjectKeyDown(KeyCode::Return);
    Input::InjectKeyDown(KeyCode::Return);
    engine.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    Input::InjectKeyDown(KeyCode::Return);  // held: a repeat, not a new press
    engine.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
}

TEST_F(InputTest, TapPressesAndReleasesInOneFrame) {
    // Both edges are reported for the same frame, yet the button is not held, because the release
    // has already been taken in. Code that polls only GetMouseButton would miss a tap.
    Input::InjectTap({120, 340});
    engine.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition().x, 120);
    EXPECT_EQ(Input::mousePosition().y, 340);

    engine.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, PressMoveReleaseKeepsEachPosition) {
    Input::InjectPointerDown({10, 20});
    // The move falls in the same frame as the press. The pointer ends at 30, but pressPosition
    // must still be where the button went down.
    Input::InjectPointerMove({30, 40});
    engine.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::pressPosition(), (Vector2{10, 20}));
    EXPECT_EQ(Input::mousePosition().x, 30);

    Input::InjectPointerUp({50, 60});
    Input::InjectWheel({0, 2});
    Input::InjectText("ab");
    engine.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::releasePosition(), (Vector2{50, 60}));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 2}));
    EXPECT_EQ(Input::inputString(), "ab");

    engine.Step(Engine::kDefaultDelta);
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 0}));
    EXPECT_EQ(Input::inputString(), "");
}

TEST(InputEngines, EachEngineLatchesItsOwnEvents) {
    Engine first;
    Input::Install(first);
    Engine second;
    Input::Install(second);

    // Injected events go to the current engine. Stepping the other engine first shows that it
    // neither sees the key nor uses it up before its owner steps.
    second.MakeCurrent();
    Input::InjectKeyPress(KeyCode::Space);
    first.Step(Engine::kDefaultDelta);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space)) << "the first engine saw the second one's key";
    second.Step(Engine::kDefaultDelta);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
}

}  // namespace
