/*
 * Turns the argument words into a LaunchOptions in one pass, and holds the help text. Parse
 * matches each word against the known options; Names tells whether a word is a given option in
 * either spelling, and ValueOf then fetches its value and moves the loop past it. The first
 * refused word ends the pass with its reason in error, while the fields set before it keep their
 * values. The window's orientation is settled after the loop, so the order of the size options
 * does not matter.
 */
#include "app/main/LaunchOptions.h"

#include <string_view>
#include <utility>

#include "platform/net/HttpsPolicy.h"
#include "platform/window/Window.h"

namespace Lumo {

namespace {

// "--name VALUE" or "--name=VALUE"; advances i past a separate value.
std::optional<std::string_view> ValueOf(std::string_view name, int argc, const char* const* argv, int& i) {
    const std::string_view word = argv[i];
    if (word == name) {
        if (i + 1 >= argc) return std::nullopt;
        // i is the loop index of Parse, so stepping it here keeps the value from being read as an
        // option of its own. The views returned point into argv and copy nothing.
        return std::string_view(argv[++i]);
    }
    // The length test comes first, so the index after the name is within the word. "--lang=" gives
    // an empty value, not a missing one, which is why callers test for both.
    if (word.size() > name.size() && word.substr(0, name.size()) == name && word[name.size()] == '=')
        return word.substr(name.size() + 1);
    return std::nullopt;
}

// The character after the name must be '=', so "--server-ca=x" is not taken for "--server": its
// character at index 8 is '-'.
bool Names(std::string_view name, std::string_view word) {
    return word == name || (word.size() > name.size() && word.substr(0, name.size()) == name && word[name.size()] == '=');
}

}  // namespace

LaunchOptions LaunchOptions::Parse(int argc, const char* const* argv) {
    LaunchOptions options;
    bool landscape = false, sized = false;
    // Word 0 is the program's name. --help does not end the loop, so a bad word after it still
    // sets error.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string_view word = argv[i];
        if (word == "--landscape") {
            landscape = true;
        } else if (word == "--autotest") {
            // The goal is an optional next word that is no option.
            options.autotest = true;
            // In "--autotest newplayer --hold" the goal is newplayer; in "--autotest --hold" the
            // next word begins with a dash, so the goal stays empty and --hold is read in the next
            // round.
            if (i + 1 < argc && argv[i + 1][0] != '-') options.autotestGoal = argv[++i];
        } else if (Names("--autotest", word)) {
            options.autotest = true;
            // The bare word was matched above, so an '=' surely follows here and the goal starts
            // at index 11. An empty goal is refused in this spelling, though leaving the goal out
            // is allowed.
            options.autotestGoal = std::string(word.substr(std::string_view("--autotest=").size()));
            if (options.autotestGoal.empty()) options.error = "--autotest= expects a goal";
        } else if (word == "--hold") {
            options.hold = true;
        } else if (word == "--samples") {
            options.samples = true;
        } else if (word == "--local-server") {
            options.localServer = true;
        } else if (Names("--server", word)) {
            const auto value = ValueOf("--server", argc, argv, i);
            // The missing value is tested first, since the later tests dereference it. An address
            // with the wrong scheme and a plain http address of another machine get different
            // messages.
            if (!value || !(value->starts_with("http://") || value->starts_with("https://")))
                options.error = "--server expects a lumo-server address, for example http://127.0.0.1:8080";
            else if (!platform::net::IsHttpsUrl(*value) && !platform::net::IsLoopbackHttpUrl(*value))
                options.error = "--server: plain http:// is only for this machine (127.0.0.1, localhost); "
                                "another machine is reached over https://";
            else options.serverUrl = std::string(*value);
        } else if (Names("--server-ca", word)) {
            const auto value = ValueOf("--server-ca", argc, argv, i);
            if (!value || value->empty()) options.error = "--server-ca expects a certificate file (PEM)";
            else options.serverCaFile = std::string(*value);
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (Names("--size", word)) {
            const auto value = ValueOf("--size", argc, argv, i);
            // The size is written straight into width and height, replacing the 540x960 they start
            // with.
            if (!value || !platform::ParseWindowSize(*value, options.width, options.height))
                options.error = "--size expects WxH, for example 720x1280";
            sized = true;
        } else if (Names("--lang", word)) {
            const auto value = ValueOf("--lang", argc, argv, i);
            if (!value || value->empty()) options.error = "--lang expects a language code, for example en";
            else options.languageCode = std::string(*value);
        } else if (Names("--data-dir", word)) {
            // The folder is checked but not kept in the options. Fetching it still matters: it
            // steps over a separate value, which would otherwise be refused as an unknown option.
            const auto value = ValueOf("--data-dir", argc, argv, i);
            if (!value || value->empty()) options.error = "--data-dir expects a folder";
        } else {
            options.error = "unknown option \"" + std::string(word) + "\"";
        }
    }
    // --landscape turns the default window; with --size the size is laid on its side if needed.
    if (landscape && !sized) std::swap(options.width, options.height);
    // "--landscape --size 720x1280" becomes 1280x720, while 1280x720 is already wide and stays.
    // Without --size the swap above turns 540x960 into 960x540.
    if (landscape && sized && options.width < options.height) std::swap(options.width, options.height);
    return options;
}

// One string literal that lives as long as the program, so the caller frees nothing. The sizes and
// defaults it quotes are plain text and have to be changed by hand along with the code.
const char* LaunchOptions::Usage() {
    return "usage: lumo [--landscape] [--size WxH] [--data-dir DIR] [--lang CODE] [--local-server | --server URL]\n"
           "            [--server-ca FILE] [--autotest [GOAL] [--hold]] [--samples]\n"
           "  --landscape    a 960x540 window (the window's shape decides the orientation)\n"
           "  --size WxH     the window's size in pixels\n"
           "  --data-dir DIR where saves and preferences live (else $LUMO_DATA_DIR, else the user's data folder)\n"
           "  --lang CODE    the language to show (en, ko), stored as the player's choice\n"
           "  --local-server battle on a lumo-server of this machine, shared by its games and started\n"
           "                 by the first (unless the settings or --server name another)\n"
           "  --server URL   battle on the lumo-server at URL (the settings cloud.server, leaderboard.url);\n"
           "                 https:// for another machine, plain http:// only to this one\n"
           "  --server-ca FILE  trust the certificates of FILE (PEM) for an https server of your own,\n"
           "                 besides the system's (the setting server.ca_file)\n"
           "  --autotest [GOAL]  play as a person through the window towards GOAL (default newplayer),\n"
           "                 then quit; exit code 0 when it got there (the goals are listed below)\n"
           "  --hold         with --autotest: stay open at rest once there, rather than quit\n"
           "  --samples      the developer samples scene (only with the setting developer_mode)\n";
}

}  // namespace Lumo
