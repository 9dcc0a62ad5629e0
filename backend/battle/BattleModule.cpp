#include "backend/battle/BattleModule.h"

#include "backend/battle/BattleFunctions.h"
#include "backend/battle/MatchQueue.h"
#include "backend/server/CoreModules.h"
#include "platform/core/Log.h"
#include "engine/data/StageListLoader.h"
#include "platform/storage/Resources.h"

namespace backend {
namespace {

class LoopScheduler : public battle::Scheduler {
public:
    explicit LoopScheduler(ServerContext& context) : m_context(context) {}
    double Now() const override { return m_context.loop.Now(); }
    uint64_t After(double seconds, std::function<void()> task) override {
        return m_context.loop.After(seconds, std::move(task));
    }
    void Cancel(uint64_t id) override { m_context.loop.Cancel(id); }
    // A timer due now runs after the round's tasks, before its sync, on this
    // server's own loop (the dispatch queue is the process's, shared by every
    // server in it).
    void Soon(std::function<void()> task) override { m_context.loop.After(0, std::move(task)); }
    bool RunShared(const std::string& lock, const std::vector<std::string>& paths, std::function<void()> task) override {
        if (!m_context.pg) {
            task();
            return true;
        }
        const platform::cloud::Error error = RunLocked(m_context, lock, [&](const Reread& reread) -> platform::cloud::Error {
            for (const auto& path : paths)
                if (!reread(path)) return platform::cloud::MakeError(platform::cloud::ErrorCode::WriteFailed, "not read");
            task();
            return {};
        });
        if (error) LUMO_LOG_ERROR("battle: a room deadline on " + lock + " failed: " + error.message);
        return !error;
    }

private:
    ServerContext& m_context;
};

}  // namespace

BattleModule::BattleModule() = default;
BattleModule::~BattleModule() = default;

void BattleModule::Install(ServerContext& context) {
    m_scheduler = std::make_unique<LoopScheduler>(context);
    // Results are judged on the rooms' own deals, dealt from the game's battle stage list.
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
    battle::PvpOptions pvp;
    // Servers sharing a PostgreSQL database pair in it.
    if (context.pg) pvp.queue = battle::MakePgMatchQueue(*context.pg);
    battle::RegisterPvp(context.functions, *m_scheduler, pvp, &context.database);
    battle::RegisterPvpSilenceWatch(context.functions, *m_scheduler, battle::kPvpSilentSeconds, &context.database);
    battle::RegisterSurvival(context.functions, *m_scheduler, {}, &context.database);
}

}  // namespace backend
