// lumo: the game in a window, from the title scene.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/define/PlayerPrefsKey.h"
#include "app/main/AutoTest.h"
#include "app/main/GameScenes.h"
#include "app/main/LaunchOptions.h"
#include "app/main/LocalServer.h"
#include "platform/core/Settings.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/window/Window.h"

namespace {

// Where a held self-test began to hold: the window's counts then.
struct HeldFrames {
    // Taken from the steady clock, so a change of the system time during the hold cannot distort
    // the measured seconds.
    std::chrono::steady_clock::time_point since;
    // Both counts are baselines: main subtracts them from the window's running totals once the
    // window has closed, so frames from the test itself stay out of the rates.
    long long frames = 0;
    long long presented = 0;
};

// The title scene applies the stored language choice, so a language asked
// for on the command line is stored as that choice.
bool ApplyLanguage(const std::string& code) {
    auto& l10n = platform::Localization::Instance();
    const std::string name = l10n.LanguageNameForCode(code);
    // An unknown code changes and stores nothing. The caller ignores the false, so the game still
    // starts in the current language.
    if (name.empty()) {
        std::fprintf(stderr, "lumo: no language with the code \"%s\"; showing %s\n", code.c_str(),
                     l10n.CurrentLanguage().c_str());
        return false;
    }
    l10n.SetCurrentLanguage(name);
    platform::Preferences::SetString(AppDefine::PlayerPrefsKey::OptLanguage, name);
    // Saved at once, before any scene loads; the choice therefore also holds for later runs
    // started without a language option.
    platform::Preferences::Save();
    return true;
}

// The lumo-server of this run: the one --server names, else with
// --local-server the one the settings name, else this machine's own.
void ChooseServer(const Lumo::LaunchOptions& options, const char* program) {
    // Set ahead of the early returns below, so the certificate file applies whichever way the
    // server is chosen. The final 1 replaces a value already in the environment.
    if (!options.serverCaFile.empty()) ::setenv("LUMO_SETTING_SERVER_CA_FILE", options.serverCaFile.c_str(), 1);
    if (!options.serverUrl.empty()) {
        ::setenv("LUMO_SETTING_CLOUD_SERVER", options.serverUrl.c_str(), 1);
        ::setenv("LUMO_SETTING_LEADERBOARD_URL", options.serverUrl.c_str(), 1);
        // An address given outright wins: with both options present, no local server is looked for
        // or started.
        return;
    }
    if (!options.localServer) return;
    // The settings are read here because the choice depends on cloud.server, and the window that
    // follows is not open yet.
    platform::Settings::Instance().Load(platform::Resources::Root() / "settings.default.json",
                                        platform::DataFolder::Path() / "settings.json");
    if (!platform::Settings::Instance().GetString("cloud.server").empty()) return;
    std::string error;
    const auto server = Lumo::LocalServer::Ensure(Lumo::LocalServer::DefaultFolder(),
                                                  Lumo::LocalServer::ProgramBeside(program), &error);
    // Not fatal: the game goes on without a server and only battles are lost.
    if (!server) {
        std::fprintf(stderr, "lumo: no local lumo-server (%s); battles cannot be reached\n", error.c_str());
        return;
    }
    server->Apply();
    std::printf("lumo: battles on the local lumo-server at %s\n", server->url.c_str());
    // Output to a pipe or file is buffered in blocks, so without the flush a script would not see
    // the address while the game runs.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Lumo::LaunchOptions options = Lumo::LaunchOptions::Parse(argc, argv);
    // Help is answered before errors, so a command line holding both prints the usage and exits
    // with 0.
    if (options.help) {
        std::fputs(Lumo::LaunchOptions::Usage(), stdout);
        std::printf("self-test goals:\n%s", Lumo::AutoTest::GoalList().c_str());
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "lumo: %s\n%s", options.error.c_str(), Lumo::LaunchOptions::Usage());
        return 2;
    }
    // Must come before the next two steps: ChooseServer reads settings.json from this folder, and
    // ApplyLanguage saves a preference.
    platform::DataFolder::FromArgs(argc, argv);
    if (options.languageCode) ApplyLanguage(*options.languageCode);
    ChooseServer(options, argv[0]);

    platform::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    auto window = platform::Window::Open(settings);
    if (!window) {
        std::fprintf(stderr, "lumo: cannot open the window\n");
        return 1;
    }
    Lumo::GameScenes::Prepare(window->engine(), &window->audio());
    if (options.samples && !Lumo::GameScenes::DeveloperMode()) {
        std::fprintf(stderr, "lumo: --samples needs developer mode (the setting developer_mode)\n");
        return 2;
    }
    Lumo::GameScenes::Register(window->engine());
    Lumo::GameScenes::InstallDebugPanel(window->engine(), window->renderer());
    window->engine().scenes().LoadScene(options.samples ? Lumo::GameScenes::kSamplesScene
                                                        : Lumo::GameScenes::kTitleScene);

    const std::string goal = options.autotestGoal.empty() ? Lumo::AutoTest::kDefaultGoal : options.autotestGoal;
    // The callbacks below keep this plain pointer. It stays valid because window is declared
    // before autotest and so is destroyed after it.
    platform::Window* shown = window.get();
    // Filled by the callback through a reference and read after Run returns; still empty if the
    // test never reached its hold.
    std::optional<HeldFrames> held;
    Lumo::AutoTest autotest(
        window->engine(), [shown](platform::Vector2 screen) { shown->InjectTap(screen); },
        [shown, hold = options.hold, &held] {
            if (!hold) return platform::Window::RequestQuit();
            // Held: the game goes on at rest until the window is closed.
            shown->SetAlwaysStep(false);
            held = HeldFrames{std::chrono::steady_clock::now(), shown->frames(), shown->renderer().presentedFrames()};
            std::fflush(stdout);
        },
        goal);
    autotest.SetKeyPress([shown](platform::KeyCode key) { shown->InjectKeyPress(key); });
    // The object is built on every run but installed only for a self-test, so a normal game never
    // gets here with a 2.
    if (options.autotest && !autotest.Install()) return 2;
    // The self-test acts on frame counts, so its frames never rest.
    window->SetAlwaysStep(options.autotest);
    window->Run();
    if (held) {
        // How the held state ran, for scripts/idle-cpu.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - held->since).count();
        // For example, 1000 frames at the start of the hold and 1300 after 10 seconds give (1300 -
        // 1000) / 10 = 30.0 stepped a second.
        std::printf("lumo: held %.1f s: %.1f frames a second stepped, %.1f presented\n", seconds,
                    static_cast<double>(window->frames() - held->frames) / seconds,
                    static_cast<double>(window->renderer().presentedFrames() - held->presented) / seconds);
    }
    return options.autotest ? autotest.exitCode() : 0;
}
