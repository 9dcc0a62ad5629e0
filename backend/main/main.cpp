// lumo-server: the cloud of the game over HTTP.
//   lumo-server [--host 127.0.0.1] [--port N (0: any, printed)] [--data-dir D]
//               [--db postgresql://...] [--threads N (I/O threads)] [--keepalive S]
//               [--token-seconds S] [--max-body BYTES] [--call-timeout S]
//               [--request-timeout S (a whole request's head and body)]
//               [--max-connections-per-peer N (0: no cap)]
//               [--settings FILE (default: settings.json in the data folder)]
//               [--exit-when-idle S (stop after S seconds without a request or stream)]
//   lumo-server keygen GAME_SETTINGS SERVER_SETTINGS
// Plain HTTP: the host must be a loopback address; with "tls.cert_file" and
// "tls.key_file" (PEM files) in the settings the server speaks TLS and may
// listen on any address. The settings file is the
// game's kind (the leaderboard's client key and secret, its limits; the games
// service's public key "gamesvc.public_key", without which player sign-ins
// are refused, and "gamesvc.audience"). "keygen" makes the games service's
// key pair: the signing key goes into GAME_SETTINGS ("gamesvc.signing_key",
// read by the game's games service) and the public key into SERVER_SETTINGS;
// other settings in the files stay, and both are written owner-only.
// Prints "lumo-server listening on HOST:PORT" once it takes requests; stops
// on SIGINT or SIGTERM, saving its store.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/battle/BattleModule.h"
#include "backend/leaderboard/LeaderboardModule.h"
#include "backend/server/CoreModules.h"
#include "backend/server/RealtimeModule.h"
#include "backend/server/Server.h"
#include "platform/core/Settings.h"
#include "platform/gamesvc/Assertion.h"
#include "platform/storage/FileIO.h"

namespace {

int Usage(const std::string& why) {
    std::cerr << "lumo-server: " << why << "\n"
              << "usage: lumo-server [--host H] [--port N] [--data-dir D] [--db postgresql://...] [--threads N]\n"
              << "                   [--keepalive S] [--token-seconds S] [--max-body BYTES] [--call-timeout S]\n"
              << "                   [--request-timeout S] [--max-connections-per-peer N]\n"
              << "                   [--settings FILE] [--test-duplicate-calls] [--test-delay-calls S]\n"
              << "                   [--test-drop-calls SHARE] [--exit-when-idle S]\n"
              << "       lumo-server keygen GAME_SETTINGS SERVER_SETTINGS\n";
    return 2;
}

// Sets gamesvc.{name} in the settings file (made when missing), keeping the rest.
bool PutSetting(const std::string& file, const char* name, const std::string& value) {
    nlohmann::json settings = nlohmann::json::object();
    if (std::filesystem::exists(file)) {
        const auto text = platform::storage::ReadFile(file);
        settings = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!settings.is_object()) {
            std::cerr << "lumo-server: " << file << " is not a settings file (a JSON object)\n";
            return false;
        }
    }
    if (!settings["gamesvc"].is_object()) settings["gamesvc"] = nlohmann::json::object();
    settings["gamesvc"][name] = value;
    const mode_t old = umask(077);
    const bool written = platform::storage::WriteFileAtomic(file, settings.dump(2) + "\n");
    umask(old);
    std::error_code ignored;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    if (!written) std::cerr << "lumo-server: cannot write " << file << "\n";
    return written;
}

int KeyGen(int argc, char** argv) {
    if (argc != 4) return Usage("keygen takes the game's settings file and the server's");
    const auto pair = platform::gamesvc::NewKeyPair();
    if (!pair) {
        std::cerr << "lumo-server: no key pair could be made\n";
        return 1;
    }
    if (!PutSetting(argv[2], "signing_key", pair->privateKey) || !PutSetting(argv[3], "public_key", pair->publicKey))
        return 1;
    std::cout << "lumo-server: the games service's signing key is in " << argv[2] << ", its public key in " << argv[3]
              << std::endl;
    return 0;
}

// Plain HTTP never leaves the machine.
bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    backend::ServerOptions options;
    std::string settingsFile;
    if (argc > 1 && std::string(argv[1]) == "keygen") return KeyGen(argc, argv);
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
            else if (arg == "--request-timeout") options.requestSeconds = std::stod(value);
            else if (arg == "--max-connections-per-peer") options.maxConnectionsPerPeer = std::stoi(value);
            else if (arg == "--settings") settingsFile = value;
            else if (arg == "--test-delay-calls") options.testDelayCallsSeconds = std::stod(value);
            else if (arg == "--test-drop-calls") options.testDropCalls = std::stod(value);
            else if (arg == "--exit-when-idle") options.exitWhenIdleSeconds = std::stod(value);
            else return Usage("unknown option " + arg);
        } catch (const std::exception&) {
            return Usage("bad value for " + arg);
        }
    }
    if (options.port < 0 || options.port > 65535 || options.threads < 0 || options.threads > 256 ||
        options.keepAliveSeconds <= 0 || options.tokenSeconds <= 0 || options.callTimeoutSeconds <= 0 ||
        options.requestSeconds <= 0 || options.maxConnectionsPerPeer < 0 ||
        options.testDelayCallsSeconds < 0 || options.testDropCalls < 0 || options.testDropCalls > 1 ||
        options.exitWhenIdleSeconds < 0)
        return Usage("a value is out of range");
    if (settingsFile.empty()) settingsFile = (std::filesystem::path(options.dataDir) / "settings.json").string();
    platform::Settings::Instance().Load({}, settingsFile);
    options.tlsCertFile = platform::Settings::Instance().GetString("tls.cert_file");
    options.tlsKeyFile = platform::Settings::Instance().GetString("tls.key_file");
    const bool tls = !options.tlsCertFile.empty() || !options.tlsKeyFile.empty();
    if (!tls && !IsLoopback(options.host)) return Usage("plain HTTP listens on a loopback address only");
    options.gamesvcPublicKey = platform::Settings::Instance().GetString("gamesvc.public_key");
    options.gamesvcAudience =
        platform::Settings::Instance().GetString("gamesvc.audience", options.gamesvcAudience);

    // The signals are taken by sigwait below, never by another thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Every open connection (an event stream is one) holds a descriptor: as many as the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    backend::Server server(options);
    server.AddModule(std::make_unique<backend::AuthModule>());
    server.AddModule(std::make_unique<backend::RealtimeModule>());
    server.AddModule(std::make_unique<backend::FunctionsModule>());
    server.AddModule(std::make_unique<backend::BattleModule>());
    std::string error;
    auto boards = options.db.empty()
                      ? backend::leaderboard::OpenSqliteStore((std::filesystem::path(options.dataDir) / "database.sqlite").string(),
                                                            (std::filesystem::path(options.dataDir) / "leaderboard").string(), 8, &error)
                      : backend::leaderboard::OpenPostgresStore(options.db, backend::leaderboard::kPostgresConnections, &error);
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
    std::cout << "lumo-server listening on " << options.host << ":" << server.port() << (tls ? " (TLS)" : "")
              << std::endl;

    if (options.exitWhenIdleSeconds > 0) {
        // A stop signal, or long enough with nobody: looked at four times a second.
        const timespec step{0, 250'000'000};
        while (sigtimedwait(&stopSignals, nullptr, &step) < 0) {
            if (server.activity().IdleSeconds() < options.exitWhenIdleSeconds) continue;
            std::cout << "lumo-server: unused for " << options.exitWhenIdleSeconds << " s; stopping" << std::endl;
            break;
        }
    } else {
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    server.Stop();
    return 0;
}
