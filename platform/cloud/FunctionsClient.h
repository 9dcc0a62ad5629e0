#pragma once
// A game instance's handle on the cloud functions: calls a function by name
// with a parameter object and hears its answer on the main thread in a later
// frame (never inside the call). The caller's id travels from the
// connection's identity. Offline, or when the connection is lost before the
// answer arrives, the call fails with Disconnected.

#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/cloud/Functions.h"

namespace platform::cloud {

class Connection;
class RemoteLink;

class FunctionsClient {
public:
    using Callback = std::function<void(const FunctionResult& result)>;

    // Both must outlive the client.
    FunctionsClient(Functions& server, Connection& connection);
    // The functions of lumo-server: "POST /functions/{name}", the caller from
    // the link's token; a call that gets no answer within the link's
    // request time-out fails with Disconnected.
    explicit FunctionsClient(RemoteLink& link);
    ~FunctionsClient();
    FunctionsClient(const FunctionsClient&) = delete;
    FunctionsClient& operator=(const FunctionsClient&) = delete;

    // `params`: an object whose values are texts and numbers.
    void Call(std::string_view name, nlohmann::json params, Callback done);

private:
    Functions* m_server = nullptr;
    RemoteLink* m_link = nullptr;
    Connection& m_connection;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace platform::cloud
