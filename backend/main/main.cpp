// lumo-server: the cloud of the game over HTTP.
//   lumo-server [--host 127.0.0.1] [--port N (0: any, printed)] [--data-dir D]
//               [--db postgresql://...] [--threads N] [--keepalive S]
//               [--token-seconds S] [--max-body BYTES] [--call-timeout S]
// Prints "lumo-server listening on HOST:PORT" once it takes requests; stops
// on SIGINT or SIGTERM, saving its store.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "backend/battle/BattleModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"

namespace {

int Usage(const std::string& why) {
    std::cerr << "lumo-server: " << why << "\n"
              << "usage: lumo-server [--host H] [--port N] [--data-dir D] [--db postgresql://...] [--threads N]\n"
              << "                   [--keepalive S] [--token-seconds S] [--max-body BYTES] [--call-timeout S]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    backend::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Usage("the cloud of the game over HTTP"), 0;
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
            else return Usage("unknown option " + arg);
        } catch (const std::exception&) {
            return Usage("bad value for " + arg);
        }
    }
    if (options.port < 0 || options.port > 65535 || options.threads < 2 || options.keepAliveSeconds <= 0 ||
        options.tokenSeconds <= 0 || options.callTimeoutSeconds <= 0)
        return Usage("a value is out of range");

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
