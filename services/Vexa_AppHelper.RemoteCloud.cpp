// The cloud over lumo-server, chosen by the setting "cloud.server" (its URL):
// one link carries the database and functions clients. The server mints the
// install's id and secret on the first start; they are kept in an owner-only
// file of the data folder and traded for a token at every start. The install
// id becomes the game's guest id, so the id the game builds its paths from is
// the one the server's token states. A games-service sign-in reaches the server as
// the service's signed assertion for this install. The secret and the token are
// never logged.

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/cloud/Connection.h"
#include "platform/core/JsonFile.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gamesvc/GamesService.h"
#include "platform/scene/Task.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Preferences.h"
#include "services/Vexa_AppHelper.h"

namespace {

constexpr const char* kInstallFile = "cloud_install.json";
constexpr double kMostSignInRetrySeconds = 60;

using platform::cloud::RemoteLink;

std::filesystem::path InstallFile() { return platform::DataFolder::Path() / kInstallFile; }

// The credentials kept for `server`; none for another server or an unreadable file.
std::optional<RemoteLink::Credentials> LoadInstall(const std::string& server) {
    const auto read = platform::ReadJsonFile(InstallFile());
    if (read.fault == platform::JsonFault::Missing) return std::nullopt;
    if (!read) LUMO_LOG_ERROR("cloud: " + InstallFile().string() + " " + read.reason + "; signing in as a new install");
    const nlohmann::json& doc = read.value;
    if (!doc.is_object() || doc.value("server", "") != server || !doc.value("installId", nlohmann::json()).is_string() ||
        !doc.value("secret", nlohmann::json()).is_string())
        return std::nullopt;
    return RemoteLink::Credentials{doc["installId"].get<std::string>(), doc["secret"].get<std::string>()};
}

void SaveInstall(const std::string& server, const RemoteLink::Credentials& credentials) {
    const std::filesystem::path file = InstallFile();
    const nlohmann::json doc = {{"server", server}, {"installId", credentials.installId}, {"secret", credentials.secret}};
    if (!platform::storage::WriteFileAtomic(file, doc.dump())) {
        LUMO_LOG_ERROR("cloud: the install's credentials could not be stored; the next start signs in as a new install");
        return;
    }
    std::error_code ignored;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
}

bool IsServerUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

bool Vexa_AppHelper::isInternetConnected() const {
    if (m_link) return m_connection->IsConnected();
    return m_internet;
}

std::string Vexa_AppHelper::ServerTokenFor(const std::string& urlRoot) const {
    if (!m_link || m_cloudServer.empty()) return {};
    auto bare = [](std::string url) {
        while (!url.empty() && url.back() == '/') url.pop_back();
        return url;
    };
    return bare(urlRoot) == bare(m_cloudServer) ? m_link->token() : std::string();
}

void Vexa_AppHelper::StartRemoteCloud(const std::string& url) {
    if (!IsServerUrl(url)) {
        LUMO_LOG_ERROR("cloud.server is not an http:// or https:// address; the cloud stays off");
        return;
    }
    RemoteLink::Options options;
    options.baseUrl = url;
    options.caFile = ServerCaFile();
    auto link = std::make_unique<RemoteLink>(options, *m_connection);
    if (!link->refusal().empty()) {
        LUMO_LOG_ERROR("cloud: " + link->refusal() + "; the cloud stays off");
        return;
    }
    m_cloudServer = url;
    m_link = std::move(link);
    m_functions = std::make_unique<platform::cloud::FunctionsClient>(*m_link);
    if (Settings && !Settings->Url_DB.empty()) m_database = std::make_unique<platform::cloud::DatabaseClient>(*m_link);
    RemoteSignIn(true);
}

void Vexa_AppHelper::RemoteSignIn(bool mayUseSaved) {
    std::optional<RemoteLink::Credentials> saved = mayUseSaved ? LoadInstall(m_cloudServer) : std::nullopt;
    const bool hadSaved = saved.has_value();
    std::weak_ptr<bool> alive = m_alive;
    m_link->SignIn(std::move(saved), [this, alive, hadSaved](const platform::cloud::Error& error,
                                                             const RemoteLink::Credentials& credentials) {
        if (alive.expired()) return;
        using platform::cloud::ErrorCode;
        if (error) {
            // Credentials the server no longer knows (its data was reset): a new install.
            if (hadSaved && (error.code == ErrorCode::Unauthenticated || error.code == ErrorCode::PermissionDenied)) {
                LUMO_LOG_ERROR("cloud: the server does not know this install; signing in as a new one");
                return RemoteSignIn(false);
            }
            // The message says why (no answer, a certificate not trusted); it never holds the secret.
            LUMO_LOG_ERROR(platform::Format("cloud: sign-in failed ({0}: {1}); trying again in {2} s",
                                            platform::cloud::ErrorCodeName(error.code), error.message,
                                            m_signInRetrySeconds));
            StartTask(RemoteSignInLater(m_signInRetrySeconds));
            m_signInRetrySeconds = std::min(m_signInRetrySeconds * 2, kMostSignInRetrySeconds);
            return;
        }
        m_signInRetrySeconds = 1;
        if (!hadSaved) SaveInstall(m_cloudServer, credentials);
        AdoptGuestId(credentials.installId);
        if (isLoginGPGS_AGC()) RemoteSignInPlayer();
    });
}

platform::Task Vexa_AppHelper::RemoteSignInLater(double seconds) {
    co_await platform::WaitSeconds(static_cast<float>(seconds));
    if (m_link && !m_link->SignedIn()) RemoteSignIn(true);
}

void Vexa_AppHelper::AdoptGuestId(const std::string& installId) {
    if (installId.empty() || installId == m_evUuid) return;
    const bool guest = m_userId == m_evUuid;
    m_evUuid = installId;
    platform::Preferences::SetString("KAVRO_DUID", m_evUuid);
    platform::Preferences::Save();
    if (!guest) return;
    m_userId = m_evUuid;
    m_nickname = "User" + (m_evUuid.size() > 4 ? m_evUuid.substr(m_evUuid.size() - 4) : m_evUuid);
}

void Vexa_AppHelper::RemoteSignInPlayer() {
    if (!m_link || !m_link->SignedIn()) return;  // the install's sign-in does it when it completes
    auto& games = platform::gamesvc::GamesService::Instance();
    if (games.LocalPlayer().id.empty()) return;
    // The server takes the player id only from the games service's signed
    // word that this install signed in.
    std::weak_ptr<bool> alive = m_alive;
    games.RequestServerAssertion(m_connection->identity().deviceId, [this, alive](bool ok, const std::string& assertion) {
        if (alive.expired() || !m_link) return;
        if (!ok) {
            LUMO_LOG_ERROR("cloud: the games service gave no sign-in assertion; the install's id stays");
            return;
        }
        m_link->SignInPlayer(assertion, [](const platform::cloud::Error& error) {
            if (error)
                LUMO_LOG_ERROR(platform::Format("cloud: the games-service sign-in was refused ({0}); the install's id stays",
                                                platform::cloud::ErrorCodeName(error.code)));
        });
    });
}
