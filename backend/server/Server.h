#pragma once
// lumo-server: the HTTP front, the data thread, the store, sign-in and the
// modules. Start binds (port 0: any free port) and runs everything on
// threads of its own; Stop ends streams, the HTTP front's threads and the
// data thread, and saves the store.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/server/Activity.h"
#include "backend/server/HttpFront.h"
#include "backend/server/Module.h"

namespace backend {

class SqliteStore;

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Before Start.
    void AddModule(std::unique_ptr<Module> module);

    // False (with `error`) when the store or the port cannot be had.
    bool Start(std::string* error);
    int port() const { return m_port; }
    void Stop();

    ServerLoop& loop() { return m_loop; }
    const Activity& activity() const { return m_activity; }

private:
    ServerOptions m_options;
    http::Router m_routes;
    // Before everything that may hold a request in flight: destroyed last.
    std::unique_ptr<HttpFront> m_front;
    ServerLoop m_loop;
    Activity m_activity;
    std::shared_ptr<PgStore> m_pg;  // with --db: the store under the database
    std::shared_ptr<SqliteStore> m_sqlite;  // without: the embedded store
    std::unique_ptr<platform::cloud::Database> m_database;
    std::unique_ptr<platform::cloud::Functions> m_functions;
    std::unique_ptr<Auth> m_auth;
    std::unique_ptr<ServerContext> m_context;
    std::vector<std::unique_ptr<Module>> m_modules;
    std::thread m_loopThread;
    int m_port = 0;
    bool m_stopped = false;
};

}  // namespace backend
