// lumo-tool gameshot OUT.png [--size WxH] [--level N] [--seed N] [--moves N] [--lang CODE]
//                            [--mid play|draw [--mid-frames N]]
//
// Plays the start-up headless in a temporary data folder (never the
// player's), opens a winning deal on the board and plays the first moves of
// the solver's path by tapping the cards where they lie on screen, then saves
// the frame once the last card has landed. With --mid it goes on along the
// path to the next play (or draw), taps it and saves the frame the given
// number of frames later: a card in mid-flight (or mid-flip). The game scene is the board as
// play builds it, with every screen the program has registered over it.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/define/PlayerPrefsKey.h"
#include "app/main/GameScenes.h"
#include "app/main/HeadlessRun.h"
#include "app/records/Json.h"
#include "engine/SolutionFinder.h"
#include "platform/core/Guid.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Window.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "tools/GameSceneShots.h"
#include "tools/ScratchDataFolder.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

constexpr const char* kUsage =
    "usage: lumo-tool gameshot OUT.png [--size WxH] [--level N] [--seed N] [--moves N] [--lang CODE] "
    "[--mid play|draw [--mid-frames N]]";
constexpr int kReachFrames = 3000;
constexpr int kMaxNumber = 1000000;
// Frames between two taps: the cascade and the flights settle.
constexpr int kTapFrames = 12;

int Fail(const std::string& message) {
    std::fprintf(stderr, "lumo-tool gameshot: %s\n%s\n", message.c_str(), kUsage);
    return 2;
}

bool ParseNumber(std::string_view text, int& number) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0 || value > kMaxNumber)
        return false;
    number = value;
    return true;
}

enum class Mid { None, Play, Draw };

// Plays up to `moves` moves of the solver's path for the board; answers how
// many were played. With `mid`, it then plays on to the next move of that
// kind and leaves it `midFrames` frames into its animation.
int PlaySolverMoves(platform::HeadlessWindow& window, InGameMgr& game, int moves, Mid mid = Mid::None,
                    int midFrames = 0) {
    const nlohmann::json document = nlohmann::json::parse(records::ToJsonText(game.stageRawData));
    SolutionFinder finder(document, AiThinkTimes{{{0, 0.0f, 0.0f}}});
    const std::vector<AiCardActionInfo> path = finder.FindSolution(1, 5);
    int played = 0;
    for (const AiCardActionInfo& move : path) {
        const bool draw = move.type == static_cast<int>(ActionType::STOCK_TOUCH);
        const bool last = mid != Mid::None && played >= moves && draw == (mid == Mid::Draw);
        if (played >= moves && mid == Mid::None) break;
        const CardCtr* target = CardForSolverMove(game, move);
        if (!target) break;
        TapCard(window, *target, last ? midFrames : kTapFrames);
        ++played;
        if (last) break;
    }
    return played;
}

}  // namespace

int RunGameShot(Args args) {
    if (args.empty()) return Fail("expects the output file");
    const std::string out(args[0]);
    int width = 540, height = 960, level = 1, seed = 1, moves = 8, midFrames = 10;
    std::string language;
    Mid mid = Mid::None;
    for (size_t i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--size" && hasValue) {
            if (!platform::ParseWindowSize(args[++i], width, height)) return Fail("--size expects WxH, for example 960x540");
        } else if (args[i] == "--level" && hasValue) {
            if (!ParseNumber(args[++i], level) || level < 1) return Fail("--level expects a whole number from 1");
        } else if (args[i] == "--seed" && hasValue) {
            if (!ParseNumber(args[++i], seed)) return Fail("--seed expects a whole number");
        } else if (args[i] == "--lang" && hasValue) {
            language = platform::Localization::Instance().LanguageNameForCode(std::string(args[++i]));
            if (language.empty()) return Fail("--lang expects a language code, for example ko");
        } else if (args[i] == "--moves" && hasValue) {
            if (!ParseNumber(args[++i], moves)) return Fail("--moves expects a whole number");
        } else if (args[i] == "--mid" && hasValue) {
            const std::string_view kind = args[++i];
            if (kind != "play" && kind != "draw") return Fail("--mid expects play or draw");
            mid = kind == "play" ? Mid::Play : Mid::Draw;
        } else if (args[i] == "--mid-frames" && hasValue) {
            if (!ParseNumber(args[++i], midFrames) || midFrames < 1) return Fail("--mid-frames expects a whole number from 1");
        } else {
            return Fail("unknown option \"" + std::string(args[i]) + "\"");
        }
    }

    ScratchDataFolder folder("lumo-gameshot-");
    // An earlier start gave consent and played the tutorial.
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::AgreeTerm, 1);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::AgreePrivacy, 1);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::Tutorial_Played, 1);
    // The player's language choice, which the title scene applies.
    if (!language.empty()) platform::Preferences::SetString(AppDefine::PlayerPrefsKey::OptLanguage, language);
    auto run = Lumo::HeadlessRun::Start(width, height);
    if (!run) return Fail("cannot make an offscreen renderer");
    run->window().engine().scenes().RegisterScene(std::string(kInGameSceneName),
                                                  [](platform::Scene& scene) { BuildInGameScene(scene); });

    auto idle = [] {
        InGameMgr* game = InGameMgr::Instance();
        return game && game->NowGameState() == InGameMgr::GameState::IDLE;
    };
    if (!run->RunUntil(idle, kReachFrames)) {
        std::fprintf(stderr, "lumo-tool gameshot: the game scene never settled\n");
        return 1;
    }
    InGameMgr& game = *InGameMgr::Instance();
    game.useLevelSelect = true;
    game.stageWinningDeal = level;
    game.seedLevelSelect = seed;
    game.NewWinningDeal(level);
    if (!run->RunUntil([&game] { return game.NowGameState() == InGameMgr::GameState::PLAYING; }, kReachFrames)) {
        std::fprintf(stderr, "lumo-tool gameshot: the deal never reached play\n");
        return 1;
    }
    run->window().RunFrames(30);
    const int played = PlaySolverMoves(run->window(), game, moves, mid, midFrames);
    if (mid == Mid::None) run->window().RunFrames(30);
    if (!run->window().SavePng(out)) {
        std::fprintf(stderr, "lumo-tool gameshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %dx%d, winning deal %d seed %d after %d moves\n", out.c_str(), width, height, level, seed, played);
    return 0;
}

}  // namespace lumo_tool
