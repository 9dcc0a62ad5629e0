#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a fresh temporary
// folder, the server listening only on a Unix socket inside it (no TCP), one
// database made, everything stopped and removed with the object.
//
// When the test runs as root (initdb and postgres refuse root) both run as
// the "postgres" system user, the folder handed to it. A machine without
// PostgreSQL makes the constructing test fail with the reason, never pass.
//
//   testing_support::PgCluster cluster;
//   ASSERT_TRUE(cluster.ok()) << cluster.error();
//   Connect(cluster.ConnectionString());

#include <string>
#include <sys/types.h>

namespace testing_support {

class PgCluster {
public:
    // Tests need no flushes: nothing there must survive the machine.
    // Benchmarks flush as a production server would (fsync, synchronous
    // commit, full page writes), so that their figures compare with the
    // embedded store's, which syncs every commit.
    enum class Durability { Off, On };
    explicit PgCluster(Durability durability = Durability::Off);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A libpq URI of the cluster's database ("postgresql:///lumo_test?host=...").
    const std::string& ConnectionString() const { return m_connection; }
    // One more empty database in the same cluster, for a test that needs its own.
    std::string CreateDatabase(const std::string& name);

    // The server's programs (initdb, postgres, pgbench): /usr/lib/postgresql/N/bin.
    const std::string& BinDir() const { return m_bin; }

    // Stops the server at once, as a crash would (every backend quits, no
    // shutdown checkpoint), and starts it again on the same data, which it
    // recovers from its log. False (see error) when it does not come back.
    bool CrashAndStart();

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    bool Start(Durability durability);
    bool Launch();  // postgres on the folder's data, once it accepts connections
    void Stop();
    std::string UriFor(const std::string& database) const;

    std::string m_root;      // the temporary folder: data/ and the socket
    std::string m_bin;       // /usr/lib/postgresql/N/bin
    std::string m_connection;
    std::string m_error;
    pid_t m_postmaster = -1;
    Durability m_durability = Durability::Off;
};

}  // namespace testing_support
