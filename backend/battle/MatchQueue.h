#pragma once
// The PvP queue's pairing, behind one call so that the queue can live where
// the database does: on this thread's tree (the embedded store), or in
// PostgreSQL, where servers sharing the database pair by locking queue rows
// (SELECT ... FOR UPDATE SKIP LOCKED) and no player is paired twice.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/Database.h"

namespace backend {
class PgStore;
}

namespace backend::battle {

// An entry's "seenAt" (Unix seconds: when its waiting device last entered or
// asked again; "enteredAt" when it has none) before these is of a device that
// has gone: it is never paired, and it is removed.
struct QueueGhosts {
    double waitingBefore = 0;  // an entry still waiting
    double pairedBefore = 0;   // an entry paired already ("muid"), kept a while for a repeated entry
    // Told of each ghost (its uid and entry) before it is removed; an error keeps it.
    std::function<platform::cloud::Error(const std::string& uid, const nlohmann::json& entry)> leaving;
};

class MatchQueue {
public:
    virtual ~MatchQueue() = default;
    // Told by a room's opener of each room (a row's node: "pvpmatch/{muid}",
    // "_battle/pvpmatch/{muid}") it writes whole and anew, with all it will
    // hold, before that write: in PostgreSQL the row is then locked with the
    // next statement instead of read first.
    using Fresh = std::function<void(const std::string& room, const nlohmann::json& value)>;
    // Makes the room of the waiting `partner` and `me` (their queue entries)
    // and answers its muid; empty when it could not be stored.
    using OpenRoom =
        std::function<std::string(const nlohmann::json& partner, const nlohmann::json& me, const Fresh& fresh)>;
    // Pairs the entry `queueRoot/uid` with the oldest other waiting entry (of
    // `grade`, when given) that is no ghost; both entries get "muid". `muid`
    // is that muid, the one the entry already had, or empty when no one waits
    // (or `uid` is not in the queue). The ghosts met on the way are removed.
    // `entering` (when not null) is first stored as the caller's entry, whole:
    // in PostgreSQL in the pairing's own transaction, so entering costs no
    // round trip of its own. An error when a write (or, in PostgreSQL, a
    // read) failed; then the entry may not have been stored.
    virtual platform::cloud::Error Pair(platform::cloud::Database& database, const std::string& queueRoot,
                                        const std::string& uid, const nlohmann::json* entering,
                                        std::optional<int> grade, const QueueGhosts& ghosts, const OpenRoom& open,
                                        std::string& muid) = 0;
    // A caller entering the queue: its new entry, and what its pairing gave.
    struct Entering {
        std::string uid;
        nlohmann::json entry;
        int grade = 1;
        std::string muid;              // as Pair's
        platform::cloud::Error error;  // as Pair's
    };
    // Whether PairEach costs less than a Pair for each caller.
    virtual bool PairsTogether() const { return false; }
    // Each of `entering` (each uid once, in the order they came) stored and
    // paired as Pair does in turn, each with the oldest waiting entry of its
    // grade (those before it in `entering` included). This queue: Pair for
    // each.
    virtual void PairEach(platform::cloud::Database& database, const std::string& queueRoot,
                          std::vector<Entering>& entering, const QueueGhosts& ghosts, const OpenRoom& open) {
        for (auto& e : entering)
            e.error = Pair(database, queueRoot, e.uid, &e.entry, e.grade, ghosts, open, e.muid);
    }
    // Removes the entry `queueRoot/uid` (its device left the queue). In
    // PostgreSQL the removal is not waited for; the round's answers wait for
    // it as for any write. An error when it could not be stored.
    virtual platform::cloud::Error Leave(platform::cloud::Database& database, const std::string& queueRoot,
                                         const std::string& uid) = 0;
};

// Pairs on the tree as this thread sees it: one server alone.
std::shared_ptr<MatchQueue> MakeTreeMatchQueue();
// Pairs in the PostgreSQL store under `database`: servers of one database.
std::shared_ptr<MatchQueue> MakePgMatchQueue(PgStore& store);

}  // namespace backend::battle
