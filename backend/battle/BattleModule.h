#pragma once
// The battle functions as a server module: the PvP match queue and rooms and
// the Survival rooms, registered on the server's functions, their timers on
// the data thread.

#include <memory>

#include "backend/server/Module.h"

namespace backend {

namespace battle {
class Scheduler;
}

class BattleModule : public Module {
public:
    BattleModule();
    ~BattleModule() override;
    const char* Name() const override { return "battle"; }
    void Install(ServerContext& context) override;

private:
    std::unique_ptr<battle::Scheduler> m_scheduler;
};

}  // namespace backend
