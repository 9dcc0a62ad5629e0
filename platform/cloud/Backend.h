#pragma once
// One cloud server: the realtime database and the functions that run beside
// it. The game's default is the embedded server of Instance(), its database
// kept in the data folder; tests make their own and connect several game
// instances to one.

#include <memory>

#include "platform/cloud/Database.h"
#include "platform/cloud/Functions.h"

namespace platform::cloud {

class Backend {
public:
    static constexpr const char* kDatabaseFileName = "cloud_database.json";

    explicit Backend(Database::Options options = {});
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    Database& database() { return m_database; }
    Functions& functions() { return m_functions; }

    // The embedded server, made on first use with its database at
    // <data folder>/cloud_database.json.
    static Backend& Instance();
    // Saves and drops the embedded server (tests, shutdown); every client of
    // it must be gone first.
    static void ResetInstance();

private:
    Database m_database;
    Functions m_functions;
};

}  // namespace platform::cloud
