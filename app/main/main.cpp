// lumo: the game in a window.

#include <cstdio>

#include "app/main/AutoTest.h"
#include "app/main/DemoScene.h"
#include "app/main/LaunchOptions.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/window/Window.h"

namespace {

void ApplyLanguage(const std::string& code) {
    auto& l10n = platform::Localization::Instance();
    const std::string name = l10n.LanguageNameForCode(code);
    if (name.empty()) {
        std::fprintf(stderr, "lumo: no language with the code \"%s\"; showing %s\n", code.c_str(),
                     l10n.CurrentLanguage().c_str());
        return;
    }
    l10n.SetCurrentLanguage(name);
}

}  // namespace

int main(int argc, char** argv) {
    const Lumo::LaunchOptions options = Lumo::LaunchOptions::Parse(argc, argv);
    if (options.help) {
        std::fputs(Lumo::LaunchOptions::Usage(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "lumo: %s\n%s", options.error.c_str(), Lumo::LaunchOptions::Usage());
        return 2;
    }
    platform::DataFolder::FromArgs(argc, argv);
    if (options.languageCode) ApplyLanguage(*options.languageCode);

    platform::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    auto window = platform::Window::Open(settings);
    if (!window) {
        std::fprintf(stderr, "lumo: cannot open the window\n");
        return 1;
    }
    Lumo::DemoScene::Register(window->engine(), &window->audio());
    window->engine().scenes().LoadScene(Lumo::DemoScene::kName);

    Lumo::AutoTest autotest(*window);
    if (options.autotest) autotest.Install();
    window->Run();
    return options.autotest ? autotest.exitCode() : 0;
}
