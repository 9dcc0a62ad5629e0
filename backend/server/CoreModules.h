#pragma once
// Sign-in ("/auth/install", "/auth/token", "/auth/player") and the cloud
// functions ("/functions/{name}", the caller from the token).

#include "backend/server/Module.h"

namespace backend {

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
