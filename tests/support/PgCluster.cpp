/*
 * Runs a private PostgreSQL server as a child process of the test. Start finds the installed
 * programs, makes the folder and waits for initdb, then Launch starts the server and
 * CreateDatabase adds the first database; each step needs the one before. Both programs go through
 * Spawn, which gives up root. Launch and CrashAndStart replace the server's pid, and Stop ends
 * that process before it deletes the folder.
 */
#include "support/PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "lumo_test";
constexpr const char* kDatabase = "lumo_test";

// The newest installed server's bin folder, or empty.
std::string FindBinaries() {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    // A missing folder sets ec and leaves the loop empty instead of throwing.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        if (!fs::exists(bin / "initdb") || !fs::exists(bin / "postgres")) continue;
        int version = 0;
        try {
            version = std::stoi(entry.path().filename().string());
        } catch (...) {
        }
        found.emplace_back(version, bin.string());
    }
    if (found.empty()) return {};
    // Pairs compare by the number first, so 16 beats 9, where comparing the paths as text would
    // pick 9.
    return std::max_element(found.begin(), found.end())->second;
}

std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Only the last 2000 bytes go into a failure message: of 5000, those from 3000 on. A file that
    // cannot be opened gives an empty text.
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

// Runs `args` with output to `log`: as the "postgres" user when we are root.
// `dieWithUs`: the child is sent SIGINT (a fast shutdown) if this process ends
// first, so a crashed test leaves no server behind.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, bool dieWithUs) {
    const bool root = ::geteuid() == 0;
    const passwd* pw = root ? ::getpwnam("postgres") : nullptr;
    const uid_t uid = pw ? pw->pw_uid : 0;
    const gid_t gid = pw ? pw->pw_gid : 0;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    if (root) {
        // Groups go first and the user id last: once setuid has given up root, the other two calls
        // would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    // Set after the change of user, since Linux clears the parent-death signal when the
    // credentials change.
    if (dieWithUs) {
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        // A parent that died before the prctl call triggers no signal; the child then has another
        // parent and quits by itself.
        if (::getppid() != parent) ::_exit(125);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

bool Exec(PGconn* conn, const std::string& sql, std::string& error) {
    PGresult* result = PQexec(conn, sql.c_str());
    // A statement that returns rows gives a different status and counts as failed here; error is
    // written only on failure.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) error = PQresultErrorMessage(result);
    PQclear(result);
    return ok;
}

}  // namespace

PgCluster::PgCluster(Durability durability) {
    if (!Start(durability)) {
        ADD_FAILURE() << "PostgreSQL test cluster: " << m_error;
        // Stop leaves m_error in place, so ok() stays false after the clean-up; the destructor's
        // second Stop then finds nothing to do.
        Stop();
    }
}

PgCluster::~PgCluster() { Stop(); }

std::string PgCluster::UriFor(const std::string& database) const {
    // The host parameter starts with a slash, which libpq takes as the folder of a Unix socket
    // rather than a machine's name.
    return "postgresql:///" + database + "?host=" + m_root + "&user=" + kUser;
}

bool PgCluster::Start(Durability durability) {
    m_bin = FindBinaries();
    if (m_bin.empty()) {
        m_error = "no PostgreSQL server under /usr/lib/postgresql/*/bin (scripts/deps installs it)";
        return false;
    }
    // Under /tmp itself: a Unix socket's path is limited to about 100 bytes.
    char folder[] = "/tmp/lumo-pg-XXXXXX";
    if (!::mkdtemp(folder)) {
        m_error = "cannot make a temporary folder";
        return false;
    }
    m_root = folder;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            m_error = "running as root and there is no \"postgres\" user to run the server as";
            return false;
        }
        // mkdtemp opens the folder to its owner alone, so without this the postgres user could not
        // enter it.
        if (::chown(m_root.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = "cannot hand " + m_root + " to the postgres user";
            return false;
        }
    }
    const std::string data = m_root + "/data";
    const std::string initLog = m_root + "/initdb.log";
    const pid_t init = Spawn({m_bin + "/initdb", "-D", data, "-U", kUser, "--auth=trust", "-E", "UTF8", "--no-locale",
                              "--no-sync"},
                             initLog, false);
    int status = 0;
    // Only a normal exit with status 0 passes; the 126 and 127 that Spawn's child uses for its own
    // failures end up here too.
    if (init < 0 || ::waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        m_error = "initdb failed:\n" + Tail(initLog);
        return false;
    }
    // Kept so that a restart by CrashAndStart runs with the same flush settings.
    m_durability = durability;
    if (!Launch()) return false;
    m_connection = CreateDatabase(kDatabase);
    return !m_connection.empty();
}

bool PgCluster::Launch() {
    const std::string flush = m_durability == Durability::On ? "on" : "off";
    const std::string serverLog = m_root + "/postgres.log";
    m_postmaster = Spawn({m_bin + "/postgres", "-D", m_root + "/data", "-k", m_root, "-c", "listen_addresses=", "-c",
                          "fsync=" + flush, "-c", "synchronous_commit=" + flush, "-c", "full_page_writes=" + flush,
                          "-c", "max_connections=200"},
                         serverLog, true);
    if (m_postmaster < 0) {
        m_error = "cannot start postgres";
        return false;
    }
    int status = 0;
    const std::string admin = UriFor("postgres");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PQping(admin.c_str()) != PQPING_OK) {
        // A server that has already exited is noticed here instead of after 30 s. waitpid has
        // reaped it, so the pid is dropped before Stop could signal an unrelated process.
        if (::waitpid(m_postmaster, &status, WNOHANG) == m_postmaster) {
            m_postmaster = -1;
            m_error = "postgres stopped at start:\n" + Tail(serverLog);
            return false;
        }
        if (std::chrono::steady_clock::now() > until) {
            m_error = "postgres did not accept connections within 30 s:\n" + Tail(serverLog);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool PgCluster::CrashAndStart() {
    if (m_postmaster <= 0) return false;
    ::kill(m_postmaster, SIGQUIT);  // immediate shutdown: no checkpoint, recovery at the next start
    // Waiting for the exit frees the data folder before Launch starts another server on it.
    int status = 0;
    ::waitpid(m_postmaster, &status, 0);
    m_postmaster = -1;
    return Launch();
}

std::string PgCluster::CreateDatabase(const std::string& name) {
    // Names come from the tests themselves; quoted all the same.
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            m_error = "database names are letters, digits and _: " + name;
            return {};
        }
    }
    PGconn* conn = PQconnectdb(UriFor("postgres").c_str());
    std::string error;
    const bool ok = PQstatus(conn) == CONNECTION_OK && Exec(conn, "CREATE DATABASE \"" + name + "\"", error);
    // Exec is skipped when the connection fails, leaving error empty; the reason is then read from
    // conn, which must happen before PQfinish frees it.
    if (!ok && error.empty()) error = PQerrorMessage(conn);
    PQfinish(conn);
    if (!ok) {
        m_error = "cannot create database " + name + ": " + error;
        ADD_FAILURE() << "PostgreSQL test cluster: " << m_error;
        return {};
    }
    return UriFor(name);
}

void PgCluster::Stop() {
    if (m_postmaster > 0) {
        ::kill(m_postmaster, SIGINT);  // fast shutdown: clients are cut off
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls for up to 10 s, then kills and reaps, so a server that hangs in its shutdown does
        // not hold up the test program.
        while (::waitpid(m_postmaster, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(m_postmaster, SIGKILL);
                ::waitpid(m_postmaster, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_postmaster = -1;
    }
    if (!m_root.empty()) {
        std::error_code ec;
        fs::remove_all(m_root, ec);
        m_root.clear();
    }
}

}  // namespace testing_support
