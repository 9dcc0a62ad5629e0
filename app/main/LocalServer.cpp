/*
 * Finds or starts one server process for the games that share a folder, and keeps a connection
 * open to it. Ensure does the work under a file lock: it reads or makes the secrets and the key
 * pair, tries the address in server.json, and otherwise starts the program and learns its port
 * from its log. Both ways end in HoldStream, whose answer is the proof that the server is alive.
 * Apply then puts the address and the keys into this process's environment. Failures travel up as
 * false, with the reason in the optional error string.
 */
#include "app/main/LocalServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Hex.h"

// POSIX leaves this declaration to the program. The key maker gets the environment unchanged, the
// server a filtered list.
extern char** environ;

namespace fs = std::filesystem;

namespace Lumo {
namespace {

// The client key is a fixed name; only the secret that goes with it is random.
constexpr const char* kKeyName = "lumo-local";
// The longest wait for a new server's listening line. Ensure blocks for that time with the lock
// held, so other games starting then wait too.
constexpr double kStartSeconds = 15;

// The result is false in every case, so a caller can report and return in one statement. A null
// error drops the reason.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// A file that cannot be opened reads as empty text. The JSON readers below rely on this: parsing
// without exceptions then yields a value that is no object, the same as for a damaged file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written whole or not at all, readable by the owner only.
bool WriteOwnerOnly(const fs::path& path, const std::string& text) {
    // The temporary lies in the same folder because rename replaces a file in one step only within
    // one file system.
    const fs::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);  // a temporary left by an older run may have other bits
    // A short write counts as a failure. The fsync comes before the rename, so that a crash does
    // not leave the final name on contents that never reached the disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> RandomHex(size_t bytes) {
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::vector<unsigned char> raw(bytes);
    // A short read gives nothing at all, so a secret is never made from a partly filled buffer.
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()))) return std::nullopt;
    return platform::Hex(raw.data(), raw.size());
}

// The games service's key pair, made by the server program: the signing key
// into the games' settings, the public key into the server's.
bool ReadOrMakeKeyPair(const fs::path& program, const fs::path& gameFile, const fs::path& serverFile,
                       LocalServer& server, std::string* error) {
    // Reads the file anew at each call, because it is asked once before the key maker runs and
    // once after. A key that is absent or no string comes back empty.
    auto signingKey = [&] {
        const nlohmann::json game = nlohmann::json::parse(ReadFile(gameFile), nullptr, false);
        // Each level is checked before it is indexed: on a const JSON value, operator[] with a
        // missing key is undefined behaviour.
        const nlohmann::json* key = game.is_object() && game.contains("gamesvc") && game["gamesvc"].is_object() &&
                                            game["gamesvc"].contains("signing_key")
                                        ? &game["gamesvc"]["signing_key"]
                                        : nullptr;
        return key && key->is_string() ? key->get<std::string>() : std::string();
    };
    const nlohmann::json settings = nlohmann::json::parse(ReadFile(serverFile), nullptr, false);
    const bool hasPublic = settings.is_object() && settings.contains("gamesvc") && settings["gamesvc"].is_object() &&
                           settings["gamesvc"].contains("public_key");
    server.signingKey = signingKey();
    // Both halves must be present. If either is missing, the key maker runs with both files, since
    // the two keys only work as a pair.
    if (hasPublic && !server.signingKey.empty()) return true;

    std::vector<std::string> args = {program.string(), "keygen", gameFile.string(), serverFile.string()};
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must stay alive and unchanged until
    // the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and does not search PATH. It returns the error number
    // itself, with 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    // Waits for the key maker to end, since its files are read next. Ending by a signal counts as
    // a failure, just like a nonzero exit code.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail(error, "cannot make the games service's key pair with " + program.string());
    // An exit code of 0 is not enough: the key has to be found in the file.
    server.signingKey = signingKey();
    if (server.signingKey.empty()) return Fail(error, "no signing key in " + gameFile.string());
    return true;
}

// The server's settings: the leaderboard's client key and secret the game
// signs with. Made on the first start; other keys in the file are kept.
bool ReadOrMakeSecrets(const fs::path& file, LocalServer& server, std::string* error) {
    nlohmann::json settings = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (!settings.is_object()) settings = nlohmann::json::object();
    // A reference into settings, so the keys set through it below are part of what is dumped.
    // Indexing a missing "vexa" adds it as null, which the next line turns into an object.
    nlohmann::json& vexa = settings["vexa"];
    if (!vexa.is_object()) vexa = nlohmann::json::object();
    const auto text = [&](const char* name) {
        return vexa.contains(name) && vexa[name].is_string() ? vexa[name].get<std::string>() : std::string();
    };
    server.clientKey = text("SRV_ClientKey");
    server.clientSecret = text("SRV_ClientSecret");
    // Key and secret are kept only together. If one is missing or empty, both are replaced.
    if (!server.clientKey.empty() && !server.clientSecret.empty()) return true;
    const std::optional<std::string> secret = RandomHex(32);
    if (!secret) return Fail(error, "no random bytes for the server's secret");
    server.clientKey = kKeyName;
    server.clientSecret = *secret;
    vexa["SRV_ClientKey"] = server.clientKey;
    vexa["SRV_ClientSecret"] = server.clientSecret;
    if (!WriteOwnerOnly(file, settings.dump(2) + "\n"))
        return Fail(error, "cannot write the server's settings in " + file.parent_path().string());
    return true;
}

int PortOf(const std::string& url) {
    static const std::regex pattern(R"(http://127\.0\.0\.1:([0-9]{1,5}))");
    std::smatch match;
    if (!std::regex_match(url, match, pattern)) return 0;
    const int port = std::stoi(match[1]);
    return port > 0 && port < 65536 ? port : 0;
}

// Opens the server's link stream and keeps reading it on a thread of its own
// until the server ends it or this process ends: while it is open the server
// counts this game as one that uses it. False when the server does not answer.
bool HoldStream(int port) {
    // Close-on-exec keeps the stream out of programs started later, which would otherwise hold it
    // open after this game has ended.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET /.lumo/link HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
    // MSG_NOSIGNAL makes a connection the server has already dropped an ordinary error here,
    // instead of a SIGPIPE that would end the game.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return false;
    }
    // The status line, within a few seconds.
    std::string head;
    char buffer[512];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (head.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd wait{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again. A poll that times
        // out or is interrupted by a signal just goes round once more.
        if (::poll(&wait, 1, 100) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<size_t>(got));
    }
    // rfind from position 0 tests only the start of the text. Bytes that came after the status
    // line are dropped, as the stream's contents are not used.
    if (head.rfind("HTTP/1.1 200", 0) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor now belongs to this thread, which closes it when recv reports the end or an
    // error. Reading on empties the socket's buffer, so the server's keep-alives do not pile up.
    // The thread is detached because nothing waits for it; the end of the process closes the
    // socket.
    std::thread([fd] {
        char sink[512];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        ::close(fd);
    }).detach();
    return true;
}

// The running server named by server.json, held; false when there is none.
bool FindRunning(const fs::path& folder, LocalServer& server) {
    // The file may outlast the server it names, so the address counts only once that port has
    // answered with a stream.
    const nlohmann::json state = nlohmann::json::parse(ReadFile(folder / "server.json"), nullptr, false);
    if (!state.is_object() || !state.contains("url") || !state["url"].is_string()) return false;
    const std::string url = state["url"].get<std::string>();
    const int port = PortOf(url);
    if (port == 0 || !HoldStream(port)) return false;
    // Set only after the stream is held. Start takes an empty url to mean that no port is known
    // yet, so a failed search must leave it empty.
    server.url = url;
    return true;
}

// The environment of this game, without its setting overrides: the server
// reads its own settings file.
std::vector<char*> ServerEnvironment() {
    // The list borrows the strings of environ, so it has to be used before anything changes the
    // environment.
    std::vector<char*> env;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LUMO_SETTING_", 13) != 0) env.push_back(*entry);
    env.push_back(nullptr);
    return env;
}

// Called with the folder's lock held and server.url empty. On success the server listens, this
// game's stream is open and server.json names it.
bool Start(const fs::path& folder, const fs::path& program, double idleSeconds, LocalServer& server,
           std::string* error) {
    const fs::path log = folder / "server.log";
    // A stream whose game has gone is noticed at its next keep-alive: four of
    // them within the idle time.
    const double keepAlive = std::clamp(idleSeconds / 4, 0.25, 15.0);
    // Port 0 lets the system pick a free port, so the number has to be learned from the log
    // afterwards.
    std::vector<std::string> args = {program.string(), "--host", "127.0.0.1", "--port", "0", "--data-dir",
                                      folder.string(), "--keepalive", std::to_string(keepAlive),
                                      "--exit-when-idle", std::to_string(idleSeconds)};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The log is emptied at each start; otherwise the listening line of an earlier server would be
    // found below and its old port used. Standard error joins it through the dup2, which must
    // follow this open.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: a Ctrl-C meant for the game that started it
    // leaves it to the other games; it ends when the last is gone.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across an exec, and the signal mask is inherited. Both are
    // reset so the server begins with the usual handling whatever the game has set.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with their flags given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> env = ServerEnvironment();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return Fail(error, "cannot start " + program.string() + ": " + std::strerror(spawned));

    // Its first line names the port it listens on.
    static const std::regex listening(R"(listening on 127\.0\.0\.1:([0-9]+))");
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
    while (std::chrono::steady_clock::now() < until) {
        std::smatch match;
        // match keeps iterators into this text, so it is a named string that lives until the port
        // has been copied out.
        const std::string text = ReadFile(log);
        if (std::regex_search(text, match, listening)) {
            server.url = "http://127.0.0.1:" + match[1].str();
            break;
        }
        int status = 0;
        // WNOHANG returns at once with 0 while the server runs. A server that ends early is thus
        // reported within about 50 ms rather than after the full wait.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return Fail(error, "lumo-server stopped at its start; its log is " + log.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still empty means that the deadline passed with the process alive, so it is told to end.
    if (server.url.empty()) {
        ::kill(pid, SIGTERM);
        return Fail(error, "lumo-server did not start listening; its log is " + log.string());
    }
    // The stream is opened before server.json is written, so the file names only a server that has
    // answered.
    if (!HoldStream(PortOf(server.url))) return Fail(error, "lumo-server does not answer at " + server.url);
    // The pid is recorded beside the address, but FindRunning reads only the url.
    const nlohmann::json state = {{"url", server.url}, {"pid", pid}};
    if (!WriteOwnerOnly(folder / "server.json", state.dump() + "\n"))
        return Fail(error, "cannot write server.json in " + folder.string());
    return true;
}

}  // namespace

fs::path LocalServer::DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the base is
    // /home/u/.local/share; with neither it is the temporary folder.
    fs::path base = xdg && *xdg ? fs::path(xdg) : home && *home ? fs::path(home) / ".local" / "share"
                                                               : fs::temp_directory_path();
    return base / "lumo-solitaire" / "local-server";
}

fs::path LocalServer::ProgramBeside(const fs::path& program) {
    std::error_code ec;
    // The link leads to the running executable itself, even when it was started through PATH or a
    // symbolic link. The argument is used only when the link cannot be read.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = program;
    const fs::path dir = self.parent_path();
    for (const fs::path& candidate : {dir / "backend" / "lumo-server", dir / "lumo-server"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // With neither candidate executable the first path is returned all the same, so the later
    // failure to start can name it.
    return dir / "backend" / "lumo-server";
}

std::optional<LocalServer> LocalServer::Ensure(const fs::path& folder, const fs::path& program, std::string* error,
                                               double idleSeconds) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The comma runs Fail for its message and then yields the empty optional, since Fail's own
    // false is no optional.
    if (ec) return Fail(error, "cannot make " + folder.string()), std::nullopt;
    ::chmod(folder.c_str(), 0700);  // the store and the secret are the user's alone

    // One game at a time looks for the server and starts it.
    const int lock = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock blocks until the game holding the lock is done; this one then finds that game's server
    // running. Close-on-exec matters here: an inherited descriptor would keep the lock for as long
    // as the new server lives.
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) ::close(lock);
        return Fail(error, "cannot lock " + (folder / "lock").string()), std::nullopt;
    }
    LocalServer server;
    // The secrets come first, so the key maker is handed a settings.json that already holds them.
    // Both steps come before Start because the server reads that file, and the first failure skips
    // the rest.
    bool ok = ReadOrMakeSecrets(folder / "settings.json", server, error) &&
              ReadOrMakeKeyPair(program, folder / "game-settings.json", folder / "settings.json", server, error);
    if (ok && !FindRunning(folder, server)) ok = Start(folder, program, idleSeconds, server, error);
    ::close(lock);
    // The lock is released by the close above on success and failure alike.
    if (!ok) return std::nullopt;
    return server;
}

// The last argument of each call replaces a value that is already set. setenv changes the
// environment of the whole process, so no other thread may be reading it meanwhile.
void LocalServer::Apply() const {
    ::setenv("LUMO_SETTING_CLOUD_SERVER", url.c_str(), 1);
    ::setenv("LUMO_SETTING_LEADERBOARD_URL", url.c_str(), 1);
    ::setenv("LUMO_SETTING_VEXA_SRV_CLIENTKEY", clientKey.c_str(), 1);
    ::setenv("LUMO_SETTING_VEXA_SRV_CLIENTSECRET", clientSecret.c_str(), 1);
    ::setenv("LUMO_SETTING_GAMESVC_SIGNING_KEY", signingKey.c_str(), 1);
}

}  // namespace Lumo
