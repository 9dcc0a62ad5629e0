#include "backend/server/Server.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>

#include "backend/server/PgStore.h"
#include "backend/server/SqliteStore.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/core/Log.h"
#include "platform/gamesvc/Assertion.h"
#include "platform/storage/FileIO.h"

namespace backend {
namespace {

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

Server::Server(ServerOptions options) : m_options(std::move(options)) {}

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
        // The paths heard while the data thread was busy are read again in
        // one round trip, each once ("" alone when everything is).
        struct Heard {
            std::mutex mutex;
            std::vector<std::string> paths;
            bool posted = false;
        };
        auto heard = std::make_shared<Heard>();
        const bool listening = m_pg->Listen([this, heard](const std::string& path) {
            {
                std::lock_guard lock(heard->mutex);
                heard->paths.push_back(path);
                if (heard->posted) return;
                heard->posted = true;
            }
            m_loop.Post([this, heard] {
                std::vector<std::string> paths;
                {
                    std::lock_guard lock(heard->mutex);
                    paths.swap(heard->paths);
                    heard->posted = false;
                }
                if (!m_database) return;
                // Each node once, and none below another that is read whole.
                std::set<std::string> heardPaths(paths.begin(), paths.end());
                std::vector<platform::cloud::PathKeys> nodes;
                for (const auto& path : heardPaths) {
                    const auto keys = platform::cloud::ParsePath(path);
                    if (!keys) continue;
                    if (keys->empty()) {
                        nodes = {*keys};
                        break;
                    }
                    bool above = false;
                    for (size_t n = 1; n < keys->size() && !above; ++n)
                        above = heardPaths.count(platform::cloud::JoinPath(
                                    platform::cloud::PathKeys(keys->begin(), keys->begin() + static_cast<long>(n)))) > 0;
                    if (!above) nodes.push_back(*keys);
                }
                auto values = m_pg->ReadEach(nodes);
                for (size_t i = 0; i < nodes.size(); ++i)
                    if (values[i]) m_database->Refresh(nodes[i], std::move(*values[i]));
            });
        });
        if (!listening) return fail("cannot listen for changes in the PostgreSQL database");
        // The round's commits run side by side on the store's connections;
        // its answers wait for them all, and none is given if one failed.
        m_pg->GroupCommits(true);
        m_loop.SetSealedSync([pg = m_pg.get()] { return pg->Seal(); },
                             [pg = m_pg.get()](bool wait, ServerLoop::Flushed& flushed) { pg->Settle(wait, flushed); },
                             [pg = m_pg.get()] { return pg->SettleSocket(); });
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
        ServerContext{m_routes, m_loop, *m_database, *m_functions, *m_auth, m_options, m_pg.get(), &m_activity});
    for (auto& module : m_modules) module->Install(*m_context);

    FrontOptions front;
    front.host = m_options.host;
    front.port = m_options.port;
    front.threads = m_options.threads;
    front.backlog = m_options.listenBacklog;
    front.requestSeconds = m_options.requestSeconds;
    front.maxBodyBytes = m_options.maxBodyBytes;
    front.maxConnectionsPerPeer = m_options.maxConnectionsPerPeer;
    front.certFile = m_options.tlsCertFile;
    front.keyFile = m_options.tlsKeyFile;
    // Every request counts as use of the server (--exit-when-idle).
    m_front = std::make_unique<HttpFront>(m_routes, std::move(front), [this] { m_activity.Touch(); });
    std::string why;
    if (!m_front->Start(&why)) return fail(why);
    m_port = m_front->port();
    m_loopThread = std::thread([this] { m_loop.Run(); });
    return true;
}

void Server::Stop() {
    if (m_stopped) return;
    m_stopped = true;
    for (auto& module : m_modules) module->Stop();
    if (m_pg) m_pg->StopListening();
    if (m_front) m_front->Stop();
    m_loop.Stop();
    if (m_loopThread.joinable()) m_loopThread.join();
    m_modules.clear();
    if (m_database) m_database->Flush();
}


}  // namespace backend
