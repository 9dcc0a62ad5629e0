#pragma once
// The games service's key pair of one test program, made on first use: the
// servers the tests start check assertions with its public key, and a test
// signs in as a games-service player with an assertion signed by its
// private key, as the game's games service does.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gamesvc/Assertion.h"

namespace server_test {

inline const platform::gamesvc::KeyPair& GamesServiceKeys() {
    static const platform::gamesvc::KeyPair pair = [] {
        auto made = platform::gamesvc::NewKeyPair();
        if (!made) std::abort();
        return *made;
    }();
    return pair;
}

// The environment entry that gives a lumo-server child the public key.
inline std::string GamesServiceKeyEnv() { return "LUMO_SETTING_GAMESVC_PUBLIC_KEY=" + GamesServiceKeys().publicKey; }

struct AssertionFor {
    std::string playerId;
    std::string installId;
    int64_t lifeSeconds = 300;  // from now; not above 0: expired
    std::string audience = "lumo-server";
    std::string privateKey = GamesServiceKeys().privateKey;
};

inline std::string PlayerAssertion(const AssertionFor& what) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return platform::gamesvc::SignAssertion(what.privateKey,
                                            {what.playerId, what.installId, what.audience, now + what.lifeSeconds})
        .value_or(std::string());
}

inline std::string PlayerAssertion(const std::string& playerId, const std::string& installId) {
    return PlayerAssertion(AssertionFor{playerId, installId});
}

}  // namespace server_test
