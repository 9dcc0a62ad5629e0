#pragma once
// The cloud functions server: handlers registered by name by server code.
// A handler learns who calls from the caller's connection, never from the
// parameters, and answers once with JSON text (or an error), at once or in a
// later frame. A name with the developer prefix "dev_v2_" runs the same
// handler in developer mode, whose data live under "Dev/" in the database.
//
// Main thread only: handlers run and answer on the main thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/cloud/Error.h"

namespace platform::cloud {

class Database;

struct FunctionResult {
    Error error;
    std::string data;  // the answer's JSON text; empty when the function answered no data
};

struct CallContext {
    std::string functionName;  // the registered name, without the developer prefix
    std::string callerId;      // the caller's authenticated id; empty when not signed in
    bool devMode = false;      // called with the developer prefix
    Database& database;        // admin access

    // `path` under the developer root "Dev/" in developer mode.
    std::string Path(std::string_view path) const;
    // Success when `params[key]` is a string equal to the caller's id;
    // otherwise the refusal to answer with (Unauthenticated without a
    // caller, InvalidArgument without the parameter, PermissionDenied when
    // it names someone else).
    Error RequireSelf(const nlohmann::json& params, std::string_view key) const;
};

// Answers the call; the first answer counts and later ones are ignored. A
// call whose every Reply copy is gone unanswered fails with Internal.
using Reply = std::function<void(FunctionResult result)>;
using Handler = std::function<void(const CallContext& context, const nlohmann::json& params, Reply reply)>;

class Functions {
public:
    static constexpr std::string_view kDevPrefix = "dev_v2_";

    // The database must outlive the registry.
    explicit Functions(Database& database);

    // `identityParam` (e.g. "uid"), when given, names the parameter that must
    // be the caller's own id: a call that claims another is refused before
    // the handler runs.
    void Register(std::string name, Handler handler, std::string identityParam = {});
    bool Has(std::string_view name) const;

    // Runs the function `name` (with or without the developer prefix) for
    // `callerId`. Unknown names answer NotFound; a handler that throws
    // answers Internal.
    void Invoke(std::string_view name, const std::string& callerId, const nlohmann::json& params, Reply reply);

private:
    struct Entry {
        Handler handler;
        std::string identityParam;
    };
    Database& m_database;
    std::map<std::string, Entry, std::less<>> m_handlers;
};

}  // namespace platform::cloud
