// Keys typed into the window: a press and a release queued together (as the
// self-test types, and as a quick key stroke arrives) both show in the next
// frame, for every key the game reads.

#include "platform/input/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

using platform::Input;
using platform::KeyCode;
using platform::SdlInput;

namespace {

SDL_Event KeyEvent(Uint32 type, KeyCode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SdlInput::SdlKeyOf(key);
    return event;
}

TEST(SdlInputTest, AKeyStrokeQueuedInOnePollShowsPressedAndReleased) {
    platform::Engine engine;
    Input::Install(engine);
    for (KeyCode key : {KeyCode::Space, KeyCode::Escape, KeyCode::Return, KeyCode::Backspace, KeyCode::LeftArrow,
                        KeyCode::End}) {
        SCOPED_TRACE(static_cast<int>(key));
        ASSERT_NE(SdlInput::SdlKeyOf(key), 0);
        EXPECT_TRUE(SdlInput::Feed(KeyEvent(SDL_KEYDOWN, key), 100, 100));
        EXPECT_TRUE(SdlInput::Feed(KeyEvent(SDL_KEYUP, key), 100, 100));
        engine.Step(platform::Engine::kDefaultDelta);
        EXPECT_TRUE(Input::GetKeyDown(key));
        EXPECT_TRUE(Input::GetKeyUp(key));
        EXPECT_FALSE(Input::GetKey(key));
        engine.Step(platform::Engine::kDefaultDelta);
        EXPECT_FALSE(Input::GetKeyUp(key)) << "one stroke, one release";
    }
    EXPECT_EQ(SdlInput::SdlKeyOf(KeyCode::None), 0);
}

}  // namespace
