// lumo-server: the cloud of the game over HTTP.
//   lumo-server [--host 127.0.0.1] [--port N (0: any, printed)] [--data-dir D]
//               [--db postgresql://...] [--threads N] [--keepalive S]
//               [--token-seconds S] [--max-body BYTES] [--call-timeout S]
//               [--settings FILE (default: settings.json in the data folder)]
// Plain HTTP: the host must be a loopback address. The settings file is the
// game's kind (the leaderboard's client key and secret, its limits).
// Prints "lumo-server listening on HOST:PORT" once it takes requests; stops
// on SIGINT or SIGTERM, saving its store.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "backend/battle/BattleModule.h"
#include "backend/leaderboard/LeaderboardModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"
#include "platform/core/Settings.h"

namespace {

int Usage(const std::string& why) {
    std::cerr << "lumo-server: " << why << "\n"
              << "usage: lumo-server [--host H] [--port N] [--data-dir D] [--db postgresql://...] [--threads N]\n"
              << "                   [--keepalive S] [--token-seconds S] [--max-body BYTES] [--call-timeout S]\n"
              << "                   [--settings FILE] [--test-duplicate-calls] [--test-delay-calls S]\n"
              << "                   [--test-drop-calls SHARE]\n";
    return 2;
}

// Plain HTTP never leaves the machine.
bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    backend::ServerOptions options;
    std::string settingsFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Usage("the cloud of the game over HTTP"), 0;
        if (arg == "--test-duplicate-calls") {
            options.testDuplicateCalls = true;
            continue;
        }
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        const std::string value = argv[++i];
        try {
            if (arg == "--host") options.host = value;
            else if (arg == "--port") options.port = std::stoi(value);
            else if (arg == "--data-dir") options.dataDir = value;
            else if (arg == "--db") options.db = value;
            else if (arg == "--threads") options.threads = std::stoi(value);
            else if (arg == "--keepalive") options.keepAliveSeconds = std::stod(value);
            else if (arg == "--token-seconds") options.tokenSeconds = std::stoll(value);
            else if (arg == "--max-body") options.maxBodyBytes = std::stoull(value);
            else if (arg == "--call-timeout") options.callTimeoutSeconds = std::stod(value);
            else if (arg == "--settings") settingsFile = value;
            else if (arg == "--test-delay-calls") options.testDelayCallsSeconds = std::stod(value);
            else if (arg == "--test-drop-calls") options.testDropCalls = std::stod(value);
            else return Usage("unknown option " + arg);
        } catch (const std::exception&) {
            return Usage("bad value for " + arg);
        }
    }
    if (options.port < 0 || options.port > 65535 || options.threads < 2 || options.keepAliveSeconds <= 0 ||
        options.tokenSeconds <= 0 || options.callTimeoutSeconds <= 0 ||
        options.testDelayCallsSeconds < 0 || options.testDropCalls < 0 || options.testDropCalls > 1)
        return Usage("a value is out of range");
    if (!IsLoopback(options.host)) return Usage("plain HTTP listens on a loopback address only");
    if (settingsFile.empty()) settingsFile = (std::filesystem::path(options.dataDir) / "settings.json").string();
    platform::Settings::Instance().Load({}, settingsFile);

    // The signals are taken by sigwait below, never by another thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    backend::Server server(options);
    server.AddModule(std::make_unique<backend::AuthModule>());
    server.AddModule(std::make_unique<backend::RealtimeModule>());
    server.AddModule(std::make_unique<backend::FunctionsModule>());
    server.AddModule(std::make_unique<backend::BattleModule>());
    std::string error;
    auto boards = options.db.empty()
                      ? backend::leaderboard::OpenFileStore((std::filesystem::path(options.dataDir) / "leaderboard").string(), &error)
                      : backend::leaderboard::OpenPostgresStore(options.db, 8, &error);
    if (!boards) {
        std::cerr << "lumo-server: leaderboard store: " << error << "\n";
        return 1;
    }
    server.AddModule(std::make_unique<backend::LeaderboardModule>(
        std::move(boards), backend::leaderboard::LeaderboardSettings::Read(platform::Settings::Instance())));
    if (!server.Start(&error)) {
        std::cerr << "lumo-server: " << error << "\n";  // never the --db text: it may hold a password
        return 1;
    }
    std::cout << "lumo-server listening on " << options.host << ":" << server.port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
