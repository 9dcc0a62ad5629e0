// lumo-tool screenshot OUT.png [--screen title|consent|message] [--size WxH] [--frames N]
//
// Plays the start-up headless in a temporary data folder (never the
// player's) and saves the frame once the screen is showing:
//   title    the title scene with its progress bar half way (taken
//            at once: the start-up moves on; --frames applies to the others)
//   consent  the consent panel of a first start
//   message  the quit question over the game scene

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/define/PlayerPrefsKey.h"
#include "app/main/GameScenes.h"
#include "app/main/HeadlessRun.h"
#include "app/title/Ctr_TermUi.h"
#include "app/title/TitleMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Guid.h"
#include "platform/scene/Object.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Window.h"
#include "tools/ScratchDataFolder.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

constexpr const char* kUsage =
    "usage: lumo-tool screenshot OUT.png [--screen title|consent|message] [--size WxH] [--frames N]";
// Half a second after the screen shows: its tweens have settled.
constexpr int kDefaultFrames = 30;
constexpr int kMaxFrames = 100000;
// The start-up reaches each screen within this many frames.
constexpr int kReachFrames = 3000;

enum class Screen { Title, Consent, Message };

int Fail(const std::string& message) {
    std::fprintf(stderr, "lumo-tool screenshot: %s\n%s\n", message.c_str(), kUsage);
    return 2;
}

bool ParseFrames(std::string_view text, int& frames) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1 || value > kMaxFrames)
        return false;
    frames = value;
    return true;
}

bool ParseScreen(std::string_view text, Screen& screen) {
    if (text == "title") screen = Screen::Title;
    else if (text == "consent") screen = Screen::Consent;
    else if (text == "message") screen = Screen::Message;
    else return false;
    return true;
}

// Steps the start-up until the screen shows; false when it never does.
bool Reach(Lumo::HeadlessRun& run, Screen screen) {
    switch (screen) {
        case Screen::Title:
            return run.RunUntil([] {
                auto* title = platform::FindObjectOfType<TitleMgr>();
                return title && title->progressStepsDone() >= 3;
            }, kReachFrames);
        case Screen::Consent:
            return run.RunUntil([] { return platform::FindObjectOfType<Ctr_TermUi>() != nullptr; }, kReachFrames);
        case Screen::Message:
            if (!run.RunUntil([&run] { return run.SceneName() == Lumo::GameScenes::kGameScene; }, kReachFrames))
                return false;
            run.window().RunFrames(2);
            if (!CommonUi::Instance()) return false;
            CommonUi::Instance()->ShowMsgTextPopup("KEY_CODE_TITLE_GAME", "KEY_CODE_QUIT_GAME_MESSAGE",
                                                   CommonUi::MsgButtonType::OK_No_Close);
            return true;
    }
    return false;
}

}  // namespace

int RunScreenshot(Args args) {
    if (args.empty()) return Fail("expects the output file");
    const std::string out(args[0]);
    int width = 540, height = 960, frames = kDefaultFrames;
    Screen screen = Screen::Title;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            if (!platform::ParseWindowSize(args[++i], width, height)) return Fail("--size expects WxH, for example 960x540");
        } else if (args[i] == "--frames" && i + 1 < args.size()) {
            if (!ParseFrames(args[++i], frames)) return Fail("--frames expects a whole number from 1");
        } else if (args[i] == "--screen" && i + 1 < args.size()) {
            if (!ParseScreen(args[++i], screen)) return Fail("--screen expects title, consent or message");
        } else {
            return Fail("unknown option \"" + std::string(args[i]) + "\"");
        }
    }

    ScratchDataFolder folder("lumo-screenshot-");
    if (screen != Screen::Consent) {
        // Consent given on an earlier start: the title goes straight on.
        platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::AgreeTerm, 1);
        platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::AgreePrivacy, 1);
    }
    auto run = Lumo::HeadlessRun::Start(width, height);
    if (!run) return Fail("cannot make an offscreen renderer");
    if (!Reach(*run, screen)) {
        std::fprintf(stderr, "lumo-tool screenshot: the screen never showed\n");
        return 1;
    }
    // The title moves on by itself: it is taken in the frame its bar reached
    // half way; the other screens settle first.
    if (screen != Screen::Title) run->window().RunFrames(frames);
    if (!run->window().SavePng(out)) {
        std::fprintf(stderr, "lumo-tool screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    if (screen == Screen::Title)
        std::printf("%s: %dx%d as the bar reached half way\n", out.c_str(), width, height);
    else
        std::printf("%s: %dx%d after %d frames\n", out.c_str(), width, height, frames);
    return 0;
}

}  // namespace lumo_tool
