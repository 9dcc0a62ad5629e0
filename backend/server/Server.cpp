#include "backend/server/Server.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <thread>

#include "backend/server/PgStore.h"
#include "backend/server/SqliteStore.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/core/Log.h"
#include "platform/gamesvc/Assertion.h"
#include "platform/storage/FileIO.h"

namespace backend {
namespace {

// More than any client of the game sends; the HTTP library itself has no cap.
constexpr size_t kMostHeaders = 100;

// Refuses, before any body is read, a request head the HTTP library would
// take loosely: too many headers, or a length that is not one decimal number
// (it reads "-1" as no body). Answers the status, 0 for a sound head.
int HeadRefusal(const httplib::Request& request, std::string* why) {
    if (request.headers.size() > kMostHeaders) {
        *why = "too many header fields";
        return 431;
    }
    const size_t lengths = request.headers.count("Content-Length");
    if (lengths == 0) return 0;
    const std::string length = request.get_header_value("Content-Length");
    const bool digits = !length.empty() && length.size() <= 18 &&
                        length.find_first_not_of("0123456789") == std::string::npos;
    if (lengths > 1 || !digits) {
        *why = "Content-Length is not one decimal number";
        return 400;
    }
    return 0;
}

// The tree file an older server kept in its data folder: taken into the
// store once, then kept aside as database.json.imported, never deleted.
bool ImportOldFile(SqliteStore& store, const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    // No size bound: the file holds whatever the older server's writes added up to.
    auto tree = platform::cloud::Database::ReadFileTree(file, {}, std::numeric_limits<std::uint64_t>::max(), why);
    if (!tree && !why.empty()) return false;  // left where it is: nothing is lost
    if (!store.ImportOnce(file.filename().string(), tree && tree->is_object() ? *tree : nlohmann::json::object(), why))
        return false;
    LUMO_LOG_INFO("lumo-server: took in " + file.string());
    if (!platform::storage::KeepAside(file, ".imported"))
        LUMO_LOG_ERROR("lumo-server: " + file.string() + " was taken in but could not be renamed");
    return true;
}

}  // namespace

Server::Server(ServerOptions options) : m_options(std::move(options)), m_http(std::make_unique<httplib::Server>()) {}

Server::~Server() { Stop(); }

void Server::AddModule(std::unique_ptr<Module> module) { m_modules.push_back(std::move(module)); }

bool Server::Start(std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (ec) return fail("cannot make the data folder " + m_options.dataDir);

    platform::cloud::Database::Options dbOptions;
    std::optional<std::string> key;
    if (!m_options.db.empty()) {
        // Never the connection text in a message: it may hold a password.
        std::string why;
        m_pg = PgStore::Open(m_options.db, why);
        if (!m_pg) return fail("cannot open the PostgreSQL database: " + why);
        // Every server of the database signs and checks tokens alike.
        key = m_pg->SharedValue("token-key", RandomHex(32));
        if (!key) return fail("cannot read or store the token key in the database");
        // Listening before the tree is read: no change falls between the two.
        const bool listening = m_pg->Listen([this](const std::string& path) {
            m_loop.Post([this, path] {
                const auto keys = platform::cloud::ParsePath(path);
                if (!keys || !m_database) return;
                if (auto value = m_pg->Read(*keys)) m_database->Refresh(*keys, std::move(*value));
            });
        });
        if (!listening) return fail("cannot listen for changes in the PostgreSQL database");
        dbOptions.store = m_pg;
    } else {
        const std::string keyFile = (std::filesystem::path(m_options.dataDir) / "token.key").string();
        key = Auth::LoadOrCreateKey(keyFile);
        if (!key) return fail("cannot read or make the token key " + keyFile);
        const std::filesystem::path folder(m_options.dataDir);
        std::string why;
        auto store = SqliteStore::Open(folder / "database.sqlite", why);
        if (!store) return fail("cannot open the database: " + why);
        if (!ImportOldFile(*store, folder / "database.json", why)) return fail("cannot take in database.json: " + why);
        // The writes of one round of the loop share one commit; the round's
        // answers wait for it. A commit that fails undoes the round: the
        // tree is read again and those answers are never given.
        store->GroupCommits(true);
        m_loop.SetSync([this, store = store.get()] {
            if (store->Sync()) return true;
            std::string unread;
            if (auto stored = store->LoadAll(unread); stored && m_database) m_database->Refresh({}, std::move(*stored));
            return false;
        });
        m_sqlite = store;
        dbOptions.store = std::move(store);
    }
    m_database = std::make_unique<platform::cloud::Database>(dbOptions);
    if (!m_database->loadError().empty()) return fail("cannot read the database: " + m_database->loadError());
    m_functions = std::make_unique<platform::cloud::Functions>(*m_database);
    if (!m_options.gamesvcPublicKey.empty() && !platform::gamesvc::IsKeyText(m_options.gamesvcPublicKey))
        return fail("the games service's public key (gamesvc.public_key) is not 64 hex digits");
    if (m_options.gamesvcPublicKey.empty())
        LUMO_LOG_ERROR("no games-service public key (gamesvc.public_key): player sign-ins are refused");
    m_auth = std::make_unique<Auth>(*m_database, *key, m_options.tokenSeconds, m_options.gamesvcPublicKey,
                                    m_options.gamesvcAudience);
    m_context = std::make_unique<ServerContext>(
        ServerContext{*m_http, m_loop, *m_database, *m_functions, *m_auth, m_options, m_pg.get(), &m_activity});
    m_http->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        m_activity.Touch();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const int threads = m_options.threads;
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    m_http->set_payload_max_length(m_options.maxBodyBytes);
    m_http->set_keep_alive_timeout(5);
    // Answers go out at once: a header and a body written apart would wait on the peer's delayed ACK.
    m_http->set_tcp_nodelay(true);
    m_http->set_read_timeout(10);
    m_http->set_write_timeout(10);
    m_http->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        std::string why;
        const int status = HeadRefusal(request, &why);
        if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
        SendJson(response, {{"error", "InvalidArgument"}, {"message", why}}, status);
        // The body, if any, is never read: the connection cannot carry another request.
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    for (auto& module : m_modules) module->Install(*m_context);

    if (m_options.port == 0) {
        m_port = m_http->bind_to_any_port(m_options.host);
        if (m_port <= 0) return fail("cannot bind " + m_options.host);
    } else {
        if (!m_http->bind_to_port(m_options.host, m_options.port))
            return fail("cannot bind " + m_options.host + ":" + std::to_string(m_options.port));
        m_port = m_options.port;
    }
    m_loopThread = std::thread([this] { m_loop.Run(); });
    m_httpThread = std::thread([this] { m_http->listen_after_bind(); });
    // Started means accepting: a stop() that came before the accept loop began
    // would be missed, and Stop() would wait for ever on the thread.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_http->is_running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Server::Stop() {
    if (m_stopped) return;
    m_stopped = true;
    for (auto& module : m_modules) module->Stop();
    if (m_pg) m_pg->StopListening();
    if (m_http) m_http->stop();
    if (m_httpThread.joinable()) m_httpThread.join();
    m_loop.Stop();
    if (m_loopThread.joinable()) m_loopThread.join();
    m_modules.clear();
    if (m_database) m_database->Flush();
}


}  // namespace backend
