#pragma once
// pgbench against a benchmark's own cluster: the statement the store runs,
// alone, at the bench's concurrency, as the figure the store is held to.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/PgCluster.h"

extern char** environ;

namespace bench_support {

// Transactions a second pgbench reached running `script` (pgbench's own
// script language) from `clients` clients for `seconds`; 0 when it could not run.
inline double PgbenchTps(const testing_support::PgCluster& cluster, const std::string& script, int clients,
                         int seconds) {
    char scriptPath[] = "/tmp/lumo-pgbench-XXXXXX";
    const int fd = ::mkstemp(scriptPath);
    if (fd < 0) return 0;
    ::close(fd);
    std::ofstream(scriptPath) << script;
    const std::string outPath = std::string(scriptPath) + ".out";
    const std::string program = cluster.BinDir() + "/pgbench";
    const std::string c = std::to_string(clients), t = std::to_string(seconds);
    std::vector<std::string> args = {program, "-n", "-c", c, "-j", c, "-T", t, "-f", scriptPath,
                                     cluster.ConnectionString()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    std::stringstream out;
    out << std::ifstream(outPath).rdbuf();
    ::unlink(scriptPath);
    ::unlink(outPath.c_str());
    const std::string text = out.str();
    const size_t at = text.find("tps = ");
    return spawned == 0 && at != std::string::npos ? std::atof(text.c_str() + at + 6) : 0;
}

}  // namespace bench_support
