#pragma once
// The program's command line: window size and shape, language, data folder,
// the self-test switch and the developer samples.

#include <optional>
#include <string>

namespace Lumo {

struct LaunchOptions {
    int width = 540;   // window points
    int height = 960;
    std::optional<std::string> languageCode;  // "--lang CODE"
    // "--autotest [GOAL]": play as a person towards a self-test goal (empty:
    // the default goal), then quit; the exit code tells whether it got there.
    bool autotest = false;
    std::string autotestGoal;
    // "--hold": once the self-test has got there, stay open at rest rather
    // than quit (idle measurements).
    bool hold = false;
    // "--samples": open the developer samples scene (developer mode only).
    bool samples = false;
    // "--local-server": battle on a lumo-server of this machine, started if
    // none runs, unless the settings or --server name one.
    bool localServer = false;
    // "--server URL": the lumo-server to use (the settings cloud.server and
    // leaderboard.url for this run).
    std::string serverUrl;
    // "--server-ca FILE": certificates trusted besides the system's for an
    // https server of one's own (the setting server.ca_file for this run).
    std::string serverCaFile;
    bool help = false;
    // Why the command line was refused; empty when it was taken.
    std::string error;

    // "--data-dir DIR" is taken here and applied by DataFolder::FromArgs.
    static LaunchOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace Lumo
