#pragma once
// A signing leaderboard client for the tests and the bench: raw HTTP to
// lumo-server, headers made with the shared signature, and sign-in tokens
// fetched from the server's own sign-in.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "GamesServiceKey.h"
#include "platform/net/RequestSignature.h"
#include "platform/net/UrlEncoding.h"

namespace leaderboard_test {

inline constexpr const char* kKey = "lumo-test-key";
inline constexpr const char* kSecret = "lumo-test-secret";

// Writes the settings file the server reads with --settings.
inline std::string SettingsJson() {
    return nlohmann::json{{"vexa", {{"SRV_ClientKey", kKey}, {"SRV_ClientSecret", kSecret}}}}.dump();
}

struct Reply {
    int status = 0;
    nlohmann::json body;
};

// Overrides for one request: each of them forges part of the signing.
struct Forge {
    std::string timestamp;  // default: now (made unique per client)
    std::string signature;  // default: the right one
    std::string signAs;  // default: the request's method
    std::string key = kKey;
    std::string secret = kSecret;
};

class LeaderboardClient {
public:
    using Forge = leaderboard_test::Forge;
    explicit LeaderboardClient(int port) : m_http("127.0.0.1", port) { m_http.set_keep_alive(true);
        m_http.set_tcp_nodelay(true);
    }

    std::string token;  // sent as "Authorization: Bearer" when set

    Reply Get(const std::string& path, const std::string& query, const Forge& forge = {}) {
        return Send("GET", path, query, {}, forge);
    }
    Reply Post(const std::string& path, const platform::net::Fields& form, const Forge& forge = {}) {
        return Send("POST", path, {}, platform::net::EncodeForm(form), forge);
    }
    Reply Delete(const std::string& path, const std::string& query, const Forge& forge = {}) {
        return Send("DELETE", path, query, {}, forge);
    }

    // The headers of one request, as the game sends them.
    httplib::Headers Headers(const std::string& method, const std::string& path, const Forge& forge) {
        const std::string timestamp = forge.timestamp.empty() ? UniqueTimestamp() : forge.timestamp;
        const std::string signature =
            forge.signature.empty()
                ? platform::net::SignRequest(forge.secret, timestamp, forge.signAs.empty() ? method : forge.signAs, path)
                : forge.signature;
        httplib::Headers headers = {{std::string(platform::net::kTimestampHeader), timestamp},
                                    {std::string(platform::net::kClientKeyHeader), forge.key},
                                    {std::string(platform::net::kSignatureHeader), signature}};
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return headers;
    }

    Reply Send(const std::string& method, const std::string& path, const std::string& query, const std::string& body,
               const Forge& forge) {
        const httplib::Headers headers = Headers(method, path, forge);
        const std::string target = query.empty() ? path : path + "?" + query;
        httplib::Result result = method == "GET"    ? m_http.Get(target.c_str(), headers)
                                 : method == "POST" ? m_http.Post(target.c_str(), headers, body,
                                                                  "application/x-www-form-urlencoded")
                                                    : m_http.Delete(target.c_str(), headers);
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.body = nlohmann::json::parse(result->body, nullptr, false);
        return reply;
    }

    // A new install's token; with `playerId`, the token of that games-service player.
    bool SignIn(const std::string& playerId = {}) {
        token.clear();
        auto install = m_http.Post("/auth/install", "", "application/json");
        if (!install || install->status != 200) return false;
        const auto ids = nlohmann::json::parse(install->body);
        auto issued = m_http.Post("/auth/token", ids.dump(), "application/json");
        if (!issued || issued->status != 200) return false;
        auto answer = nlohmann::json::parse(issued->body);
        token = answer["token"].get<std::string>();
        installId = ids["installId"].get<std::string>();
        if (playerId.empty()) return true;
        auto player = m_http.Post("/auth/player", {{"Authorization", "Bearer " + token}},
                                  nlohmann::json{{"assertion", server_test::PlayerAssertion(playerId, installId)}}.dump(),
                                  "application/json");
        if (!player || player->status != 200) return false;
        token = nlohmann::json::parse(player->body)["token"].get<std::string>();
        return true;
    }
    std::string installId;

    // Now in Unix ms, never the same twice (two requests of one path in the
    // same millisecond would otherwise be one signature).
    // Shared by every client of the process, so no two of them sign alike either.
    static std::string UniqueTimestamp() {
        static std::atomic<int64_t> last{0};
        const int64_t now = std::stoll(platform::net::TimestampNow());
        int64_t seen = last.load();
        int64_t next = 0;
        do next = std::max(now, seen + 1);
        while (!last.compare_exchange_weak(seen, next));
        return std::to_string(next);
    }

private:
    httplib::Client m_http;
};

inline std::string Prefix() { return std::string(platform::net::kLeaderboardPathPrefix); }

// The upload form of the game, in its order.
inline platform::net::Fields UploadForm(int group, const std::string& uid, const std::string& category,
                                        const std::string& score, const std::string& direction,
                                        const std::string& nickname = "Ann", int tier = 3) {
    return {{"groupId", std::to_string(group)},
            {"uId", uid},
            {"category", category},
            {"payload", nlohmann::json{{"nickname", nickname}, {"tier", tier}}.dump()},
            {"score", score},
            {"direction", direction}};
}

// `count` PvP battles of the player `uid` of `token` against a fresh install,
// each paired, set up and started, then left by both: the battles the server
// started, which the battle boards' bound counts. False on a refusal.
inline bool PlayBattles(int port, const std::string& token, const std::string& uid, int count) {
    httplib::Client http("127.0.0.1", port);
    auto call = [&](const std::string& bearer, const std::string& name, const nlohmann::json& params) {
        auto answer = http.Post("/functions/" + name, {{"Authorization", "Bearer " + bearer}}, params.dump(),
                                "application/json");
        if (!answer || answer->status != 200) return nlohmann::json();
        const nlohmann::json wrapped = nlohmann::json::parse(answer->body, nullptr, false);
        if (!wrapped.is_object() || !wrapped.value("result", nlohmann::json()).is_string()) return nlohmann::json();
        const nlohmann::json body = nlohmann::json::parse(wrapped["result"].get<std::string>(), nullptr, false);
        return body.is_object() && body.value("code", -1) == 0 ? body : nlohmann::json();
    };
    auto install = http.Post("/auth/install", "", "application/json");
    if (!install || install->status != 200) return false;
    auto issued = http.Post("/auth/token", install->body, "application/json");
    if (!issued || issued->status != 200) return false;
    const nlohmann::json partner = nlohmann::json::parse(issued->body);
    const std::string other = partner["token"].get<std::string>(), otherUid = partner["uid"].get<std::string>();
    for (int i = 0; i < count; ++i) {
        if (call(other, "pvp-callEnterMatchQueue", {{"uid", otherUid}, {"grade", 1}, {"username", "Q"}}).is_null())
            return false;
        const nlohmann::json paired = call(token, "pvp-callEnterMatchQueue", {{"uid", uid}, {"grade", 1}, {"username", "P"}});
        if (paired.is_null() || paired.value("muid", "").empty()) return false;
        const std::string muid = paired["muid"];
        if (call(other, "pvp-callSetRoomData", {{"uid", otherUid}, {"muid", muid}, {"stage", 2}, {"seed", 5}, {"difficult", 1}}).is_null() ||
            call(other, "pvp-callSetPlayerReady", {{"uid", otherUid}, {"muid", muid}}).is_null() ||
            call(token, "pvp-callSetPlayerReady", {{"uid", uid}, {"muid", muid}}).is_null())
            return false;
        for (const auto& [bearer, id] : {std::pair{other, otherUid}, std::pair{token, uid}}) {
            if (call(bearer, "pvp-callExitRoom", {{"uid", id}, {"muid", muid}}).is_null() ||
                call(bearer, "pvp-callExitMatchQueue", {{"uid", id}}).is_null())
                return false;
        }
    }
    return true;
}

// `count` PvP match requests of `uid`, each left again before any room: no battle.
inline bool EnterAndLeaveQueue(int port, const std::string& token, const std::string& uid, int count) {
    httplib::Client http("127.0.0.1", port);
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    for (int i = 0; i < count; ++i) {
        auto entered = http.Post("/functions/pvp-callEnterMatchQueue", auth,
                                 nlohmann::json{{"uid", uid}, {"grade", 1}, {"username", "P"}}.dump(),
                                 "application/json");
        if (!entered || entered->status != 200) return false;
        auto left = http.Post("/functions/pvp-callExitMatchQueue", auth, nlohmann::json{{"uid", uid}}.dump(),
                              "application/json");
        if (!left || left->status != 200) return false;
    }
    return true;
}

// `count` PvP queue waits of `uid` waited out alone as the device waits them before it falls
// back to a game against AI: entered, asked again after 2 s, left 2 s later.
inline bool WaitOutQueue(int port, const std::string& token, const std::string& uid, int count) {
    httplib::Client http("127.0.0.1", port);
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    auto call = [&](const std::string& name, const nlohmann::json& params) {
        auto answer = http.Post("/functions/" + name, auth, params.dump(), "application/json");
        return answer && answer->status == 200;
    };
    for (int i = 0; i < count; ++i) {
        if (!call("pvp-callEnterMatchQueue", {{"uid", uid}, {"grade", 1}, {"username", "P"}})) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        if (!call("pvp-callSetMatchAll", {{"uid", uid}})) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        if (!call("pvp-callExitMatchQueue", {{"uid", uid}})) return false;
    }
    return true;
}

}  // namespace leaderboard_test
