#pragma once
// The program's command line: window size and shape, language, data folder
// and the self-test switch.

#include <optional>
#include <string>

namespace Lumo {

struct LaunchOptions {
    int width = 540;   // window points
    int height = 960;
    std::optional<std::string> languageCode;  // "--lang CODE"
    // "--autotest": tap the first card after a few frames, check that it
    // turned, and quit; the exit code tells whether it did.
    bool autotest = false;
    bool help = false;
    // Why the command line was refused; empty when it was taken.
    std::string error;

    // "--data-dir DIR" is taken here and applied by DataFolder::FromArgs.
    static LaunchOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace Lumo
