#include "backend/battle/BattleModule.h"

#include "backend/battle/BattleFunctions.h"
#include "backend/battle/MatchQueue.h"
#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"

namespace backend {
namespace {

class LoopScheduler : public battle::Scheduler {
public:
    explicit LoopScheduler(ServerLoop& loop) : m_loop(loop) {}
    double Now() const override { return m_loop.Now(); }
    uint64_t After(double seconds, std::function<void()> task) override { return m_loop.After(seconds, std::move(task)); }
    void Cancel(uint64_t id) override { m_loop.Cancel(id); }

private:
    ServerLoop& m_loop;
};

}  // namespace

BattleModule::BattleModule() = default;
BattleModule::~BattleModule() = default;

void BattleModule::Install(ServerContext& context) {
    m_scheduler = std::make_unique<LoopScheduler>(context.loop);
    // Results are judged on the rooms' own deals, dealt from the game's battle stage list.
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
    battle::PvpOptions pvp;
    // Servers sharing a PostgreSQL database pair in it.
    if (context.pg) pvp.queue = battle::MakePgMatchQueue(*context.pg);
    battle::RegisterPvp(context.functions, *m_scheduler, pvp, &context.database);
    battle::RegisterSurvival(context.functions, *m_scheduler);
}

}  // namespace backend
