// lumo-tool screenshot OUT.png [--size WxH] [--frames N]

#include <charconv>
#include <cstdio>
#include <string>

#include "app/main/DemoScene.h"
#include "platform/audio/SilentAudio.h"
#include "platform/scene/Engine.h"
#include "platform/window/HeadlessWindow.h"
#include "platform/window/Window.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

// Half a second: the scene has settled and its toast is showing.
constexpr int kDefaultFrames = 30;
constexpr int kMaxFrames = 100000;

int Fail(const std::string& message) {
    std::fprintf(stderr, "lumo-tool screenshot: %s\nusage: lumo-tool screenshot OUT.png [--size WxH] [--frames N]\n",
                 message.c_str());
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

}  // namespace

int RunScreenshot(Args args) {
    if (args.empty()) return Fail("expects the output file");
    const std::string out(args[0]);
    int width = 540, height = 960, frames = kDefaultFrames;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size()) {
            if (!platform::ParseWindowSize(args[++i], width, height)) return Fail("--size expects WxH, for example 960x540");
        } else if (args[i] == "--frames" && i + 1 < args.size()) {
            if (!ParseFrames(args[++i], frames)) return Fail("--frames expects a whole number from 1");
        } else {
            return Fail("unknown option \"" + std::string(args[i]) + "\"");
        }
    }

    auto window = platform::HeadlessWindow::Open(width, height);
    if (!window) return Fail("cannot make an offscreen renderer");
    Lumo::DemoScene::Register(window->engine(), &window->audio());
    window->engine().scenes().LoadScene(Lumo::DemoScene::kName);
    window->RunFrames(frames);
    if (!window->SavePng(out)) {
        std::fprintf(stderr, "lumo-tool screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %dx%d after %d frames\n", out.c_str(), width, height, frames);
    return 0;
}

}  // namespace lumo_tool
