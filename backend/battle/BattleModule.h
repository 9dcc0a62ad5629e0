#pragma once
// The battle functions as a server module: PvP match queue and rooms, and
// Survival rooms, registered on the functions of the server.

#include "backend/server/Module.h"

namespace backend {

class BattleModule : public Module {
public:
    const char* Name() const override { return "battle"; }
    void Install(ServerContext& context) override;
};

}  // namespace backend
