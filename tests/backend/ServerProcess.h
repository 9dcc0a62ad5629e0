#pragma once
// lumo-server run as a child process on a free loopback port, and game
// clients linked to it, stepped frame by frame until what a test waits for
// has arrived (or a few seconds have passed).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "support/PgCluster.h"
#include "GamesServiceKey.h"

extern char** environ;

namespace server_test {

// Where a server keeps its database: the embedded file, or PostgreSQL.
enum class Store { Embedded, Postgres };

inline std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::Embedded ? "Embedded" : "Postgres";
}

// One throwaway cluster for the whole test program, started when first asked.
inline testing_support::PgCluster& SharedCluster() {
    static testing_support::PgCluster cluster;
    return cluster;
}

// The server arguments for `store`: with PostgreSQL a fresh database of the
// shared cluster (give the same `database` to servers that share one).
inline std::vector<std::string> StoreArgs(Store store, std::string database = {}) {
    if (store == Store::Embedded) return {};
    static int next = 0;
    static std::map<std::string, std::string> made;
    if (database.empty()) database = "db" + std::to_string(++next);
    auto it = made.find(database);
    if (it == made.end()) it = made.emplace(database, SharedCluster().CreateDatabase(database)).first;
    EXPECT_TRUE(SharedCluster().ok()) << SharedCluster().error();
    return {"--db", it->second};
}

class ServerProcess {
public:
    // With `gamesvcKey`, the server checks player sign-ins with the test
    // program's games-service key (GamesServiceKey.h); without, it has none.
    ServerProcess(std::string dataDir, std::vector<std::string> extra = {}, bool gamesvcKey = true)
        : m_dataDir(std::move(dataDir)), m_extra(std::move(extra)), m_gamesvcKey(gamesvcKey) {
        Start(0);
    }
    ~ServerProcess() { Kill(SIGTERM); }

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // False once the process has ended by itself.
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_pid = -1;
        return false;
    }

    // Ends the process (SIGTERM: a clean stop; SIGKILL: a crash).
    void Kill(int signal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    // Starts it again on the same port and data folder.
    void Restart() {
        Kill(SIGTERM);
        Start(m_port);
    }
    // Starts it again on the same port and data folder after a Kill.
    void StartAgain() { Start(m_port); }

private:
    void Start(int port) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        std::vector<std::string> args = {LUMO_SERVER_BIN, "--port", std::to_string(port), "--data-dir", m_dataDir,
                                         "--keepalive", "0.5"};
        args.insert(args.end(), m_extra.begin(), m_extra.end());
        // Made before the fork: the child only execs.
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).rfind("LUMO_SETTING_GAMESVC_PUBLIC_KEY=", 0) != 0) env.emplace_back(*entry);
        if (m_gamesvcKey) env.push_back(GamesServiceKeyEnv());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* in = ::fdopen(out[0], "r");
        char line[256] = {};
        const bool read = std::fgets(line, sizeof line, in) != nullptr;
        std::fclose(in);
        ASSERT_TRUE(read) << "lumo-server did not start";
        const std::string text = line;
        const size_t colon = text.rfind(':');
        ASSERT_NE(colon, std::string::npos) << text;
        m_port = std::stoi(text.substr(colon + 1));
    }

    std::string m_dataDir;
    std::vector<std::string> m_extra;
    bool m_gamesvcKey = true;
    pid_t m_pid = -1;
    int m_port = 0;
};

// One frame of the game: time advances, the dispatch queue drains.
inline void Frame() {
    platform::Time::BeginFrame(1.0f / 60);
    platform::Dispatch::Drain();
}

// Steps frames until `done` holds; false after `seconds` of real time.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Steps `step` with the real time since the last step, about every 5 ms,
// until `done` holds; false after `seconds` of real time. For game code whose
// waits and time-outs run on the frame clock against a real server.
inline bool StepAtWallPace(const std::function<void(float)>& step, const std::function<bool()>& done, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::duration<double>(seconds);
    auto last = clock::now();
    while (!done()) {
        if (clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = clock::now();
        step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

// One networked game instance: link, database and functions clients.
struct NetGame {
    explicit NetGame(const std::string& url) : NetGame(Options(url)) {}
    explicit NetGame(const platform::cloud::RemoteLink::Options& options)
        : link(options, connection), db(link), functions(link) {}

    static platform::cloud::RemoteLink::Options Options(const std::string& url) {
        platform::cloud::RemoteLink::Options options;
        options.baseUrl = url;
        options.keepAliveSeconds = 0.5;
        options.minBackoffSeconds = 0.05;
        options.maxBackoffSeconds = 0.4;
        options.requestTimeoutSeconds = 3;
        return options;
    }

    // A new install, then (when given) a games-service player id.
    bool SignIn(const std::string& playerId = {}) {
        bool done = false;
        platform::cloud::Error failure;
        link.SignIn(std::nullopt, [&](const platform::cloud::Error& error, const platform::cloud::RemoteLink::Credentials& c) {
            failure = error;
            credentials = c;
            done = true;
        });
        if (!PumpUntil([&] { return done; }) || failure) return false;
        if (!playerId.empty()) {
            done = false;
            link.SignInPlayer(PlayerAssertion(playerId, credentials.installId), [&](const platform::cloud::Error& error) {
                failure = error;
                done = true;
            });
            if (!PumpUntil([&] { return done; }) || failure) return false;
        }
        return PumpUntil([&] { return connection.IsConnected(); });
    }

    platform::cloud::Error Write(const std::string& path, const nlohmann::json& value) {
        std::optional<platform::cloud::Error> result;
        db.SetValue(path, value, [&](const platform::cloud::Error& error) { result = error; });
        if (!PumpUntil([&] { return result.has_value(); })) return platform::cloud::MakeError(platform::cloud::ErrorCode::Internal, "no answer");
        return *result;
    }
    platform::cloud::ReadResult Read(const std::string& path) {
        std::optional<platform::cloud::ReadResult> result;
        db.GetValue(path, [&](const platform::cloud::ReadResult& read) { result = read; });
        if (!PumpUntil([&] { return result.has_value(); })) return {platform::cloud::MakeError(platform::cloud::ErrorCode::Internal, "no answer"), {}};
        return *result;
    }
    platform::cloud::FunctionResult Call(const std::string& name, const nlohmann::json& params) {
        std::optional<platform::cloud::FunctionResult> result;
        functions.Call(name, params, [&](const platform::cloud::FunctionResult& r) { result = r; });
        if (!PumpUntil([&] { return result.has_value(); }, 8)) return {platform::cloud::MakeError(platform::cloud::ErrorCode::Internal, "no answer"), {}};
        return *result;
    }
    std::string uid() const { return connection.identity().uid; }

    platform::cloud::Connection connection;
    platform::cloud::RemoteLink link;
    platform::cloud::DatabaseClient db;
    platform::cloud::FunctionsClient functions;
    platform::cloud::RemoteLink::Credentials credentials;
};

}  // namespace server_test
