#pragma once
// Sign-in ("/auth/install", "/auth/token", "/auth/player") and the cloud
// functions ("/functions/{name}", the caller from the token).

#include <functional>
#include <string>

#include "backend/server/Module.h"

namespace backend {

// With a database other servers share (ctx.pg): runs `work` in one
// transaction that first takes the advisory lock named `lock`; `work` reads
// the rows it relies on again into the cache with the `reread` it is given
// (false: the row could not be read). Work on one room, from a call or from
// a timer, so never interleaves with work on it on another server.
using Reread = std::function<bool(const std::string& path)>;
platform::cloud::Error RunLocked(ServerContext& ctx, const std::string& lock,
                                 const std::function<platform::cloud::Error(const Reread& reread)>& work);

class AuthModule : public Module {
public:
    const char* Name() const override { return "auth"; }
    void Install(ServerContext& context) override;
};

class FunctionsModule : public Module {
public:
    const char* Name() const override { return "functions"; }
    void Install(ServerContext& context) override;
};

}  // namespace backend
