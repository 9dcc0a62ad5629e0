// The throwaway cluster the PostgreSQL store's tests run against.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <string>

#include "support/PgCluster.h"

namespace {

// An error comes back as the value, so a failed EXPECT_EQ prints its reason; a failed connection's
// text starts with "connect: " and cannot pass for an empty setting.
std::string Query(const std::string& uri, const char* sql) {
    PGconn* conn = PQconnectdb(uri.c_str());
    std::string value = PQstatus(conn) == CONNECTION_OK ? "" : std::string("connect: ") + PQerrorMessage(conn);
    if (value.empty()) {
        PGresult* result = PQexec(conn, sql);
        // The text belongs to the result, so it is copied into value before PQclear frees it.
        value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 ? PQgetvalue(result, 0, 0)
                                                                                   : PQresultErrorMessage(result);
        PQclear(result);
    }
    // A connection that failed must be finished too, or its PGconn leaks.
    PQfinish(conn);
    return value;
}

TEST(PgCluster, ServesItsDatabaseOnASocketOnlyAndVanishesAfter) {
    // Declared outside the block, to be checked once the cluster's destructor has run.
    std::string host;
    {
        testing_support::PgCluster cluster;
        ASSERT_TRUE(cluster.ok()) << cluster.error();
        const std::string uri = cluster.ConnectionString();
        EXPECT_EQ(Query(uri, "SELECT current_database()"), "lumo_test");
        EXPECT_EQ(Query(uri, "SHOW listen_addresses"), "");
        const std::string other = cluster.CreateDatabase("second_db");
        ASSERT_FALSE(other.empty()) << cluster.error();
        EXPECT_EQ(Query(other, "SELECT current_database()"), "second_db");
        // Skips the five characters of "host=", then cuts at the next '&': "host=/tmp/c&user=x"
        // gives "/tmp/c"; without an '&' the rest is kept.
        host = uri.substr(uri.find("host=") + 5);
        host = host.substr(0, host.find('&'));
        EXPECT_TRUE(std::filesystem::exists(host));
    }
    EXPECT_FALSE(std::filesystem::exists(host));
}

}  // namespace
