#pragma once
// The steps every screenshot command takes in its headless window: the run
// that owns the window and undoes what the shots set up, the game data loaded
// from the data folder, then the game scene with the classic screens built
// and at rest, and the shot files named by orientation.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class HeadlessWindow;
}
struct AiCardActionInfo;
class AppDataMgr;
class CardCtr;
class InGameMgr;
struct ClassicScreens;

namespace lumo_tool {

// One orientation's run of a shot set: a headless window of width x height
// whose silent device is the game's audio output. However the run ends, it
// forgets the game scene's builders, closes the window, runs the work given
// to AtClose (in the order given) and resets the audio output.
class ShotRun {
public:
    ShotRun(int width, int height);
    ~ShotRun();
    ShotRun(const ShotRun&) = delete;
    ShotRun& operator=(const ShotRun&) = delete;

    // False when no offscreen renderer could be made.
    explicit operator bool() const { return window_ != nullptr; }
    platform::HeadlessWindow& window() { return *window_; }
    void AtClose(std::function<void()> work) { atClose_.push_back(std::move(work)); }

private:
    std::unique_ptr<platform::HeadlessWindow> window_;
    std::vector<std::function<void()>> atClose_;
};

// outDir/NAME_SUFFIX.png, the file of one shot in one orientation.
std::filesystem::path ShotFile(const std::filesystem::path& outDir, std::string_view name, std::string_view suffix);
// Sets each preference key to 1: the tutorial, notices and openings a new
// player would meet first, taken as seen.
void MarkSeen(std::initializer_list<std::string_view> keys);
// The sprite manager serves the renderer's atlases, as the program sets it
// up, until `run` ends.
void ServeSpriteLibrary(ShotRun& run);
// The battle configuration the game ships with (grade bands, unlock tiers,
// rewards), applied as the title sequence applies it.
void UseShippedBattleConfig(AppDataMgr& data);

// Steps the window a frame at a time until `done` holds, at most 1200
// frames; false when it never did.
bool RunUntil(platform::HeadlessWindow& window, const std::function<bool()>& done);
// Loads the game data; false when they never load.
bool LoadGameData(platform::HeadlessWindow& window);
// Builds and loads the game scene with the classic screens (kept in
// `screens` when given), then the builders `addBuilders` adds; true once its
// controller rests in IDLE.
bool OpenClassicGameScene(platform::HeadlessWindow& window, ClassicScreens* screens = nullptr,
                          const std::function<void()>& addBuilders = {});

// The card a tap plays a solver move with: the stock's top for a draw, else
// the board card it names; null when the board has none.
const CardCtr* CardForSolverMove(const InGameMgr& game, const AiCardActionInfo& move);
// Taps the card where it shows on the screen, then runs `frames` frames.
void TapCard(platform::HeadlessWindow& window, const CardCtr& card, int frames);

}  // namespace lumo_tool
