/*
 * Carries a function call to the server and its result back to the callback. Call wraps the
 * callback in answer, which falls silent once the client is destroyed, and then takes one of three
 * routes. Offline it posts a Disconnected result; with a RemoteLink it sends a POST request;
 * otherwise the call makes two trips over the connection's wire, with Invoke run between them.
 */
#include "platform/cloud/FunctionsClient.h"

#include <string>

#include "platform/cloud/Connection.h"
#include "platform/cloud/RemoteLink.h"
#include "platform/core/Dispatch.h"

namespace platform::cloud {
namespace {

FunctionResult Disconnected(std::string_view name, const char* why) {
    return {MakeError(ErrorCode::Disconnected, std::string(name) + ": " + why), {}};
}

}  // namespace

FunctionsClient::FunctionsClient(Functions& server, Connection& connection)
    : m_server(&server), m_connection(connection) {}

FunctionsClient::FunctionsClient(RemoteLink& link) : m_link(&link), m_connection(link.connection()) {}

FunctionsClient::~FunctionsClient() = default;

void FunctionsClient::Call(std::string_view name, nlohmann::json params, Callback done) {
    // m_alive dies with the client, so an expired copy tells a late callback that this is gone.
    std::weak_ptr<int> alive = m_alive;
    auto answer = [alive, done = std::move(done)](const FunctionResult& result) {
        if (!alive.expired() && done) done(result);
    };
    if (!m_connection.IsConnected()) {
        Dispatch::Post([answer, result = Disconnected(name, "offline")] { answer(result); });
        return;
    }
    if (m_link) {
        // Only the path's one key is the name: a name with "/" or "?" is not a function.
        if (name.empty() || name.find_first_of("/?#%") != std::string_view::npos) {
            Dispatch::Post([answer, name = std::string(name)] {
                answer({MakeError(ErrorCode::NotFound, "no function " + name), {}});
            });
            return;
        }
        // The replace handler puts a substitute for invalid UTF-8 in the parameters, where the
        // default would throw.
        m_link->Request("POST", "/functions/" + std::string(name),
                        params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        [answer](const RemoteLink::Response& response) {
                            if (Error error = ErrorFromResponse(response)) return answer({error, {}});
                            // With exceptions turned off, bad JSON gives a discarded value, which
                            // fails the is_object test below.
                            const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
                            if (!body.is_object() || !body.contains("result") || !body["result"].is_string())
                                return answer({MakeError(ErrorCode::Internal, "the answer cannot be read"), {}});
                            answer({{}, body["result"].get<std::string>()});
                        });
        return;
    }
    // The request travels to the server, runs there, and the answer travels back.
    const std::string callerId = m_connection.identity().uid;
    // The caller's id is captured at the time of the call, so a change of identity during the trip
    // does not alter who is calling.
    auto run = [this, alive, answer, name = std::string(name), callerId, params = std::move(params)] {
        if (alive.expired()) return;
        m_server->Invoke(name, callerId, params, [this, alive, answer, name](FunctionResult result) {
            // Tested again because the handler may answer frames later, and m_connection is
            // reached through this.
            if (alive.expired()) return;
            // The answer can be lost as well, so Disconnected does not prove that the function did
            // not run.
            m_connection.wire().Send([answer, result] { answer(result); },
                                     [answer, name] { answer(Disconnected(name, "connection lost")); });
        });
    };
    m_connection.wire().Send(std::move(run), [answer, name = std::string(name)] {
        answer(Disconnected(name, "connection lost"));
    });
}

}  // namespace platform::cloud
