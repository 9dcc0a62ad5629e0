#pragma once
// The steps every screenshot command takes in its headless window: the game
// data loaded from the data folder, then the game scene with the classic
// screens built and at rest.

#include <functional>

namespace platform {
class HeadlessWindow;
}
struct ClassicScreens;

namespace lumo_tool {

// Steps the window a frame at a time until `done` holds, at most 1200
// frames; false when it never did.
bool RunUntil(platform::HeadlessWindow& window, const std::function<bool()>& done);
// Loads the game data; false when they never load.
bool LoadGameData(platform::HeadlessWindow& window);
// Builds and loads the game scene with the classic screens (kept in
// `screens` when given); true once its controller rests in IDLE.
bool OpenClassicGameScene(platform::HeadlessWindow& window, ClassicScreens* screens = nullptr);

}  // namespace lumo_tool
