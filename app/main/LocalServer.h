#pragma once
// A lumo-server on this machine, shared by every game of one user that asks
// for it (`lumo --local-server`, which scripts/run passes): the first game
// starts it, the next ones find it running. Its folder holds the embedded
// store, its settings with the leaderboard's client key and secret and the
// games service's public key, the games' settings with the matching signing
// key (all made on the first start, owner-only, never logged; the key pair
// by `lumo-server keygen`), "server.json" (the address and
// process id of the running server), its log, and a lock held while a game
// looks for the server or starts it, so that two games starting together
// start one server.
//
// Each game holds an event stream to the server for as long as it runs (a
// crash closes it too); the server stops by itself once it has had no stream
// and no request for kIdleSeconds (`--exit-when-idle`), so it lives while any
// game uses it and ends after the last.

#include <filesystem>
#include <optional>
#include <string>

namespace Lumo {

struct LocalServer {
    static constexpr double kIdleSeconds = 60;

    std::string url;  // http://127.0.0.1:PORT
    std::string clientKey;
    std::string clientSecret;
    std::string signingKey;  // the games service's, for the player sign-in's assertion

    // $XDG_DATA_HOME/lumo-solitaire/local-server, else under ~/.local/share:
    // the default data folder's, whatever data folder a game plays in, so the
    // games of one user meet.
    static std::filesystem::path DefaultFolder();
    // lumo-server of the same build: backend/lumo-server beside the program,
    // or lumo-server beside it.
    static std::filesystem::path ProgramBeside(const std::filesystem::path& program);

    // Finds the server of `folder` running, or starts `program` on a free
    // loopback port, and holds a stream to it until this process ends.
    // Nothing (with `error`) when it cannot be had.
    static std::optional<LocalServer> Ensure(const std::filesystem::path& folder,
                                             const std::filesystem::path& program, std::string* error,
                                             double idleSeconds = kIdleSeconds);

    // Points this run's settings at the server: the cloud, the leaderboard,
    // its client key and secret and the games service's signing key (as
    // LUMO_SETTING_* of this process).
    void Apply() const;
};

}  // namespace Lumo
