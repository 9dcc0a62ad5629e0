#include "backend/battle/MatchQueue.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "backend/server/PgStore.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/JsonTree.h"

namespace backend::battle {
namespace {

using nlohmann::json;
using platform::cloud::Database;
using platform::cloud::Error;
using platform::cloud::ErrorCode;
using platform::cloud::MakeError;

// A number member of an entry, or `otherwise`; one look-up, nothing made.
double Number(const json& entry, const char* key, double otherwise) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_number() ? found->get<double>() : otherwise;
}

double SeenAt(const json& entry) {
    const auto seen = entry.find("seenAt");
    if (seen != entry.end() && seen->is_number()) return seen->get<double>();
    return Number(entry, "enteredAt", 0.0);
}

bool IsGhost(const json& entry, bool paired, const QueueGhosts& ghosts) {
    return SeenAt(entry) < (paired ? ghosts.pairedBefore : ghosts.waitingBefore);
}

// The waiting and paired entries of one queue node, in the orders a pairing
// asks for, so that a pairing costs as much as the ghosts it removes and the
// stale records it mends, not as much as the queue is long. Each record is
// what the entry gave when last read; the tree stays the truth: a record taken
// from here is read again from the tree before it is used.
class QueueIndex {
public:
    struct Record {
        bool object = false;
        bool paired = false;                 // "muid" present
        bool graded = false;                 // "grade" missing (0), a number or a boolean
        int grade = 0;
        double enteredAt = 0;
        double seenAt = 0;
        bool operator==(const Record& o) const {
            return object == o.object && paired == o.paired && graded == o.graded && grade == o.grade &&
                   std::bit_cast<uint64_t>(enteredAt) == std::bit_cast<uint64_t>(o.enteredAt) &&
                   std::bit_cast<uint64_t>(seenAt) == std::bit_cast<uint64_t>(o.seenAt);
        }
    };
    // (time, key); the key a view of the record's own key, stable while it is kept.
    using Line = std::set<std::pair<double, std::string_view>>;

    static Record Derive(const json& entry) {
        Record r;
        if (!entry.is_object()) return r;
        r.object = true;
        r.paired = entry.contains("muid");
        // As a pairing of one grade always read it: a missing grade is 0, a
        // fraction is cut. Any other value never pairs: no room's player can
        // be made of it.
        const auto grade = entry.find("grade");
        if (grade == entry.end()) {
            r.graded = true;
        } else if (grade->is_number() || grade->is_boolean()) {
            r.graded = true;
            r.grade = grade->get<int>();
        }
        r.enteredAt = Number(entry, "enteredAt", 0.0);
        r.seenAt = SeenAt(entry);
        return r;
    }

    bool valid = false;  // false: rebuilt from the tree at the next pairing
    std::chrono::steady_clock::time_point builtAt;
    size_t size() const { return m_records.size(); }
    const Record* Find(const std::string& key) const {
        const auto it = m_records.find(key);
        return it == m_records.end() ? nullptr : &it->second;
    }

    void Rebuild(const json& queue) {
        Clear();
        for (auto it = queue.begin(); it != queue.end(); ++it) Put(it.key(), Derive(*it));
        valid = true;
        builtAt = std::chrono::steady_clock::now();
    }
    void Clear() {
        m_waiting.clear();
        m_waitingOfGrade.clear();
        m_waitingSeen.clear();
        m_pairedSeen.clear();
        m_records.clear();
        valid = false;
    }
    // The record of `key` as `entry` (null: gone from the tree) gives it; false when it differed.
    bool Put(const std::string& key, const json* entry) {
        if (!entry) {
            const auto it = m_records.find(key);
            if (it == m_records.end()) return true;
            Unlink(it->first, it->second);
            m_records.erase(it);
            return false;
        }
        return Put(key, Derive(*entry));
    }

    // Waiting entries oldest first (enteredAt, key): all of them, or those of one grade.
    const Line* Waiting(std::optional<int> grade) const {
        if (!grade) return &m_waiting;
        const auto it = m_waitingOfGrade.find(*grade);
        return it == m_waitingOfGrade.end() ? nullptr : &it->second;
    }
    // The keys of the ghosts as the records have them: waiting entries seen
    // before `waitingBefore`, paired ones before `pairedBefore`.
    std::vector<std::string> Ghosts(const QueueGhosts& ghosts) const {
        std::vector<std::string> keys;
        for (auto it = m_waitingSeen.begin(); it != m_waitingSeen.end() && it->first < ghosts.waitingBefore; ++it)
            keys.emplace_back(it->second);
        for (auto it = m_pairedSeen.begin(); it != m_pairedSeen.end() && it->first < ghosts.pairedBefore; ++it)
            keys.emplace_back(it->second);
        return keys;
    }

private:
    bool Put(const std::string& key, const Record& record) {
        auto [it, added] = m_records.try_emplace(key, record);
        if (!added) {
            if (it->second == record) return true;
            Unlink(it->first, it->second);
            it->second = record;
        }
        Link(it->first, it->second);
        return false;
    }
    // A NaN time has no place in an order (nor in a look-up of one); such an
    // entry is never a ghost (no time is before it) and never a partner.
    void Link(std::string_view key, const Record& r) {
        if (!r.object) return;
        if (!std::isnan(r.seenAt)) (r.paired ? m_pairedSeen : m_waitingSeen).emplace(r.seenAt, key);
        if (r.paired || !r.graded || std::isnan(r.enteredAt)) return;
        m_waiting.emplace(r.enteredAt, key);
        m_waitingOfGrade[r.grade].emplace(r.enteredAt, key);
    }
    void Unlink(std::string_view key, const Record& r) {
        if (!r.object) return;
        if (!std::isnan(r.seenAt)) (r.paired ? m_pairedSeen : m_waitingSeen).erase({r.seenAt, key});
        if (r.paired || !r.graded || std::isnan(r.enteredAt)) return;
        m_waiting.erase({r.enteredAt, key});
        const auto grade = m_waitingOfGrade.find(r.grade);
        if (grade == m_waitingOfGrade.end()) return;
        grade->second.erase({r.enteredAt, key});
        if (grade->second.empty()) m_waitingOfGrade.erase(grade);
    }

    std::unordered_map<std::string, Record> m_records;  // every child of the queue node
    Line m_waiting;
    std::map<int, Line> m_waitingOfGrade;
    Line m_waitingSeen;
    Line m_pairedSeen;
};

class TreeMatchQueue : public MatchQueue {
public:
    Error Pair(Database& db, const std::string& queueRoot, const std::string& uid, const json* entering,
               std::optional<int> grade, const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid) override {
        muid.clear();
        const auto keys = platform::cloud::ParsePath(queueRoot);
        QueueIndex& index = m_indexes[{&db, queueRoot}];
        if (entering)
            if (Error error = db.Set(queueRoot + "/" + uid, *entering)) return Failed(index, error);
        // Read in place: a copy of the whole queue at every entry would cost
        // as much as the queue is long. What is kept past the first write is copied.
        const json* queue = QueueNode(db, keys);
        if (!queue) {
            index.Clear();
            return {};
        }
        Sync(index, *queue, uid);
        const auto mine = queue->find(uid);
        if (mine == queue->end() || !mine->is_object()) return {};
        if (mine->contains("muid")) {
            muid = (*mine)["muid"].is_string() ? (*mine)["muid"].get<std::string>() : "";
            return {};
        }
        const json me = *mine;
        // Every ghost but the caller, each read again from the tree; removed in key order.
        std::map<std::string, json> gone;
        for (const std::string& key : index.Ghosts(ghosts)) {
            if (key == uid) continue;
            const json* entry = Child(*queue, key);
            index.Put(key, entry);
            if (IsGhostEntry(entry, ghosts)) gone.emplace(key, *entry);
        }
        std::string bestId;
        json partner;
        FindPartner(index, *queue, uid, grade, ghosts, gone, bestId, partner);
        if (ghosts.leaving)
            for (const auto& [id, entry] : gone)
                if (Error error = ghosts.leaving(id, entry)) return Failed(index, error);
        for (const auto& [id, entry] : gone) {
            if (Error error = db.Remove(queueRoot + "/" + id)) return Failed(index, error);
            Refresh(db, keys, index, id);
        }
        if (bestId.empty()) return {};
        const std::string opened = open(partner, me, {});
        if (opened.empty()) return Failed(index, MakeError(ErrorCode::WriteFailed, "the room could not be stored"));
        if (Error error = db.Set(queueRoot + "/" + bestId + "/muid", opened)) return Failed(index, error);
        Refresh(db, keys, index, bestId);
        if (Error error = db.Set(queueRoot + "/" + uid + "/muid", opened)) return Failed(index, error);
        Refresh(db, keys, index, uid);
        muid = opened;
        return {};
    }

    Error Leave(Database& db, const std::string& queueRoot, const std::string& uid) override {
        const Error error = db.Remove(queueRoot + "/" + uid);
        const auto found = m_indexes.find({&db, queueRoot});
        if (found == m_indexes.end()) return error;
        if (error) found->second.Clear();
        else Refresh(db, platform::cloud::ParsePath(queueRoot), found->second, uid);
        return error;
    }

private:
    // A queue node written from elsewhere (a restart's load, a write of no
    // pairing) is met by a rebuild: at first use, when the node's children are
    // not as many as the records, after a failed write, and once a second.
    static constexpr std::chrono::seconds kRebuildEvery{1};

    // A write that failed may have left the tree otherwise than the records say.
    static Error Failed(QueueIndex& index, Error error) {
        index.Clear();
        return error;
    }
    static const json* QueueNode(const Database& db, const std::optional<platform::cloud::PathKeys>& keys) {
        const json* queue = keys ? platform::cloud::tree::Find(db.root(), *keys) : nullptr;
        return queue && queue->is_object() ? queue : nullptr;
    }
    static const json* Child(const json& queue, const std::string& key) {
        const auto it = queue.find(key);
        return it == queue.end() ? nullptr : &*it;
    }
    static bool IsGhostEntry(const json* entry, const QueueGhosts& ghosts) {
        return entry && entry->is_object() && IsGhost(*entry, entry->contains("muid"), ghosts);
    }
    // The record of `key` as the tree holds it after a write.
    static void Refresh(const Database& db, const std::optional<platform::cloud::PathKeys>& keys, QueueIndex& index,
                        const std::string& key) {
        if (!index.valid) return;
        const json* queue = QueueNode(db, keys);
        index.Put(key, queue ? Child(*queue, key) : nullptr);
    }
    // The caller's own entry read again (the caller's device may have written
    // its "seenAt" just before), then the whole queue when it is due.
    static void Sync(QueueIndex& index, const json& queue, const std::string& uid) {
        if (index.valid) index.Put(uid, Child(queue, uid));
        if (!index.valid || index.size() != queue.size() ||
            std::chrono::steady_clock::now() - index.builtAt >= kRebuildEvery)
            index.Rebuild(queue);
    }
    // The waiting entry of `grade` (any grade when none) that is no ghost and
    // not the caller, the least enteredAt, ties to the smaller key: each
    // candidate read again from the tree, a record that differed mended (and
    // the entry a ghost now added to `gone`) and the line looked at anew.
    static void FindPartner(QueueIndex& index, const json& queue, const std::string& uid, std::optional<int> grade,
                            const QueueGhosts& ghosts, std::map<std::string, json>& gone, std::string& bestId,
                            json& partner) {
        for (bool again = true; again;) {
            again = false;
            const QueueIndex::Line* line = index.Waiting(grade);
            if (!line) return;
            for (const auto& [enteredAt, view] : *line) {
                const std::string key(view);
                if (key == uid) continue;
                // A ghost by its record was read again with the ghosts above: it is one.
                if (index.Find(key)->seenAt < ghosts.waitingBefore) continue;
                const json* entry = Child(queue, key);
                if (index.Put(key, entry)) {
                    bestId = key;
                    partner = *entry;
                    return;
                }
                if (IsGhostEntry(entry, ghosts)) gone.emplace(key, *entry);
                again = true;
                break;
            }
        }
    }

    std::map<std::pair<const Database*, std::string>, QueueIndex> m_indexes;
};

class PgMatchQueue : public MatchQueue {
public:
    explicit PgMatchQueue(PgStore& store) : m_store(store) {}

    Error Pair(Database& db, const std::string& queueRoot, const std::string& uid, const json* entering,
               std::optional<int> grade, const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid) override {
        Error error;
        bool waitForMe = false;
        if (entering) {
            // The entry's rows go with the pairing's first batch, in its
            // transaction: its row locked there (waiting for a pairing of
            // another server that holds the entry it replaces, before this
            // one holds any other row), so the pairing holds it and no other
            // takes it meanwhile.
            const std::string mePath = queueRoot + "/" + uid;
            const auto meKeys = platform::cloud::ParsePath(mePath);
            if (!meKeys) return MakeError(ErrorCode::InvalidArgument, "not a queue entry");
            const json before = db.Get(mePath);
            Retry again = Retry::No;
            error = m_store.Transaction([&]() -> Error {
                if (!m_store.Replacing(mePath, *entering)) return MakeError(ErrorCode::WriteFailed, "not a room");
                if (Error stored = db.Set(mePath, *entering)) return stored;
                return Once(db, queueRoot, uid, grade, ghosts, open, muid, false, again);
            });
            if (!error) return {};
            // Undone with the entry (a value above the queue's rooms, a lost
            // connection): the cache holds the entry as it was (no stream
            // hears of one never stored), and it is stored on its own, then
            // paired.
            muid.clear();
            db.Refresh(*meKeys, before);
            if (Error stored = db.Set(mePath, *entering)) return stored;
        }
        for (int attempt = 0; attempt < 50; ++attempt) {
            muid.clear();
            Retry again = Retry::No;
            error = m_store.Transaction(
                [&]() -> Error { return Once(db, queueRoot, uid, grade, ghosts, open, muid, waitForMe, again); });
            if (!error) return {};
            muid.clear();
            if (again == Retry::Left) return {};  // not paired now: the entry waits on
            if (again == Retry::No) return error;
            // Another server is pairing this entry, and commits in moments:
            // at once again, never sleeping on the data thread.
            waitForMe = again == Retry::Waiting;
        }
        return error;
    }

    bool PairsTogether() const override { return true; }

    void PairEach(Database& db, const std::string& queueRoot, std::vector<Entering>& entering,
                  const QueueGhosts& ghosts, const OpenRoom& open) override {
        if (entering.size() > 1) {
            std::vector<json> before;
            for (const auto& e : entering) before.push_back(db.Get(queueRoot + "/" + e.uid));
            const Error error =
                m_store.Transaction([&]() -> Error { return Together(db, queueRoot, entering, ghosts, open); });
            if (!error) {
                // One left waiting looks once more, now that the batch is
                // committed: an entry another server stored meanwhile (in a
                // transaction that could not see this one's) pairs with it.
                for (auto& e : entering)
                    if (e.muid.empty()) e.error = Pair(db, queueRoot, e.uid, nullptr, e.grade, ghosts, open, e.muid);
                return;
            }
            // Undone (one entry's row refused, a lost connection): the cache
            // as it was, and each caller entered on its own, so that what
            // failed fails that caller only.
            for (size_t i = 0; i < entering.size(); ++i) {
                entering[i].muid.clear();
                if (const auto keys = platform::cloud::ParsePath(queueRoot + "/" + entering[i].uid))
                    db.Refresh(*keys, before[i]);
            }
        }
        for (auto& e : entering) e.error = Pair(db, queueRoot, e.uid, &e.entry, e.grade, ghosts, open, e.muid);
    }

    Error Leave(Database& db, const std::string& queueRoot, const std::string& uid) override {
        const std::string path = queueRoot + "/" + uid;
        const auto keys = platform::cloud::ParsePath(path);
        // On the database's copy a removal waits for nothing and shares the
        // round's commit; else it is sent unwaited on a connection of its own.
        if (!keys || m_store.WritesOnCache() || !m_store.Discard(path)) return db.Remove(path);
        // The cache follows at once, as after any write of the round; a
        // removal that fails at the round's end has the entry read again.
        db.Refresh(*keys, json());
        return {};
    }

private:
    // After a failed attempt: none, one at once, one that waits for the
    // caller's entry; or none, the entry left to the pairing that holds it.
    enum class Retry { No, Now, Waiting, Left };

    static std::string Seconds(double seconds) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", seconds);
        return text;
    }

    static std::optional<json> Entry(const PgResult& result) {
        if (result.rows() != 1 || result.null(0, 0)) return std::nullopt;
        json value = json::parse(result.text(0, 0), nullptr, false);
        if (!value.is_object()) return std::nullopt;
        return value;
    }

    // One attempt, in one transaction: the ghosts, the oldest waiting entry
    // and the caller's own entry locked in one batch, then the room and both
    // entries' "muid" written, committed together.
    Error Once(Database& db, const std::string& queueRoot, const std::string& uid, std::optional<int> grade,
               const QueueGhosts& ghosts, const OpenRoom& open, std::string& muid, bool waitForMe, Retry& again) {
        const Error failed = MakeError(ErrorCode::WriteFailed, "the queue could not be read");
        const std::string mePath = queueRoot + "/" + uid;
        // The ghosts and the oldest waiting entry that no other server is
        // pairing just now (both through the queue's indexes).
        const std::vector<std::string> range = {queueRoot + "/", queueRoot + "0", mePath};
        auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> params = range;
            params.insert(params.end(), more.begin(), more.end());
            return params;
        };
        std::vector<PgStep> steps;
        steps.push_back(PgNamed("lumo_queue_ghosts", with({Seconds(ghosts.waitingBefore), Seconds(ghosts.pairedBefore)})));
        const auto oldest = grade ? with({Seconds(ghosts.waitingBefore), std::to_string(*grade)})
                                  : with({Seconds(ghosts.waitingBefore)});
        steps.push_back(PgNamed(grade ? "lumo_queue_oldest_of_grade" : "lumo_queue_oldest", oldest));
        // Two pairings that both find no partner could each have missed the
        // other's entry (not yet committed, or held): one that finds none
        // takes the queue's lock and looks again, so the later of two sees
        // the earlier one's committed entry and takes it.
        steps.push_back(PgNamed("lumo_queue_wait_alone", {queueRoot}));
        steps.push_back(PgNamed(grade ? "lumo_queue_oldest_of_grade_alone" : "lumo_queue_oldest_alone", oldest));
        // Then the caller's own entry, in the same batch without waiting for
        // it. A pairing waits for it only when it sorts before the partner's
        // (the next attempt, in a batch of its own), so two pairings never
        // wait on each other.
        if (!waitForMe) steps.push_back(PgNamed("lumo_queue_take_nowait", {mePath}));
        std::vector<PgResult> found = m_store.Batch(std::move(steps));
        const PgResult& ghostRows = found[0];
        for (size_t i = 0; i < 4; ++i)
            if (!found[i].ok()) return failed;
        if (found[1].rows() != 1 || found[3].rows() != 1) return failed;
        const PgResult& partnerRow = found[1].null(0, 0) ? found[3] : found[1];
        const std::string partnerPath = partnerRow.null(0, 0) ? std::string() : partnerRow.text(0, 0);
        std::optional<PgResult> locked;
        if (waitForMe) {
            if (partnerPath.empty()) return {};
            std::vector<PgResult> mine =
                m_store.Batch({PgNamed(partnerPath < mePath ? "lumo_queue_take_nowait" : "lumo_queue_take", {mePath})});
            locked = std::move(mine.front());
        } else {
            locked = std::move(found[4]);
        }
        if (!locked->ok()) {
            if (locked->sqlState() != "55P03") return failed;
            // Held by another pairing (one that took it as its partner: its
            // commit gives the entry its "muid"). Without a partner of our own
            // nothing is lost by leaving it to that one (the failed lock
            // undoes the transaction, which has written nothing).
            if (partnerPath.empty()) {
                again = Retry::Left;
                return failed;
            }
            again = partnerPath < mePath ? Retry::Now : Retry::Waiting;
            return failed;
        }
        const auto me = Entry(*locked);
        if (!me) return {};  // not (or no longer) in the queue
        if (me->contains("muid")) {
            muid = (*me)["muid"].is_string() ? (*me)["muid"].get<std::string>() : "";
            return {};
        }
        // The rows locked above need not be read again by their writes.
        m_store.Held(mePath, *me);
        for (int row = 0; row < ghostRows.rows(); ++row) {
            json entry = json::parse(ghostRows.text(row, 1), nullptr, false);
            m_store.Held(ghostRows.text(row, 0), entry.is_discarded() ? json() : entry);
        }
        // The ghosts removed through the tree, so that every server's copy hears of it.
        for (int row = 0; row < ghostRows.rows(); ++row) {
            const std::string path = ghostRows.text(row, 0);
            if (ghosts.leaving) {
                const json entry = json::parse(ghostRows.text(row, 1), nullptr, false);
                if (Error error = ghosts.leaving(path.substr(queueRoot.size() + 1), entry)) return error;
            }
            if (Error error = db.Remove(path)) return error;
        }
        if (partnerPath.empty()) return {};
        json partner = json::parse(partnerRow.text(0, 1), nullptr, false);
        m_store.Held(partnerPath, partner);
        // The room and both entries' "muid" commit together; the room is new,
        // so its rows are locked with COMMIT, never read (no round trip).
        muid = open(partner, *me, [this](const std::string& room, const json& value) { m_store.Replacing(room, value); });
        if (muid.empty()) return MakeError(ErrorCode::WriteFailed, "the room could not be stored");
        if (Error error = db.Set(partnerPath + "/muid", muid)) return error;
        if (Error error = db.Set(mePath + "/muid", muid)) return error;
        return {};
    }


    // The callers of one round in one transaction: their entries stored, the
    // ghosts and, for each grade, as many of the oldest waiting entries as it
    // has callers, locked in one batch; then each caller in turn paired with
    // the oldest of its grade left (one found, else a caller before it still
    // waiting), its room written whole, and all committed together.
    Error Together(Database& db, const std::string& queueRoot, std::vector<Entering>& entering,
                   const QueueGhosts& ghosts, const OpenRoom& open) {
        const Error failed = MakeError(ErrorCode::WriteFailed, "the queue could not be read");
        std::vector<std::string> paths;
        std::map<int, int> callers;  // grade -> how many enter with it
        // Each caller's row locked with the batch; its new entry is written
        // once, with its "muid" when it is paired here.
        for (const auto& e : entering) {
            const std::string path = queueRoot + "/" + e.uid;
            if (!m_store.Replacing(path, e.entry)) return MakeError(ErrorCode::WriteFailed, "not a room");
            paths.push_back(path);
            ++callers[e.grade];
        }
        const std::set<std::string> mine(paths.begin(), paths.end());
        const std::string left = PgTextArray(paths);
        std::vector<PgStep> steps;
        steps.push_back(PgNamed("lumo_queue_ghosts", {queueRoot + "/", queueRoot + "0", paths.front(),
                                                      Seconds(ghosts.waitingBefore), Seconds(ghosts.pairedBefore)}));
        for (const auto& [grade, count] : callers)
            steps.push_back(PgNamed("lumo_queue_oldest_among", {queueRoot + "/", queueRoot + "0", left,
                                                                Seconds(ghosts.waitingBefore), std::to_string(grade),
                                                                std::to_string(count)}));
        std::vector<PgResult> found = m_store.Batch(std::move(steps));
        for (const auto& result : found)
            if (!result.ok()) return failed;
        // A caller's former entry is no ghost: its new entry replaces it (the
        // call ended the former wait before it came here).
        const PgResult& ghostRows = found[0];
        for (int row = 0; row < ghostRows.rows(); ++row) {
            if (mine.contains(ghostRows.text(row, 0))) continue;
            json entry = json::parse(ghostRows.text(row, 1), nullptr, false);
            m_store.Held(ghostRows.text(row, 0), entry.is_discarded() ? json() : entry);
        }
        for (int row = 0; row < ghostRows.rows(); ++row) {
            const std::string path = ghostRows.text(row, 0);
            if (mine.contains(path)) continue;
            if (ghosts.leaving) {
                const json entry = json::parse(ghostRows.text(row, 1), nullptr, false);
                if (Error error = ghosts.leaving(path.substr(queueRoot.size() + 1), entry)) return error;
            }
            if (Error error = db.Remove(path)) return error;
        }
        // Each grade's waiting entries, oldest first: those found, then the callers left waiting.
        struct Waiting {
            std::string path;
            json entry;
            Entering* caller = nullptr;
        };
        std::map<int, std::deque<Waiting>> waiting;
        size_t next = 1;
        for (const auto& [grade, count] : callers) {
            const PgResult& rows = found[next++];
            for (int row = 0; row < rows.rows(); ++row) {
                json entry = json::parse(rows.text(row, 1), nullptr, false);
                if (!entry.is_object()) return failed;
                m_store.Held(rows.text(row, 0), entry);
                waiting[grade].push_back({rows.text(row, 0), std::move(entry), nullptr});
            }
        }
        const auto fresh = [this](const std::string& room, const json& value) { m_store.Replacing(room, value); };
        for (size_t i = 0; i < entering.size(); ++i) {
            Entering& me = entering[i];
            auto& line = waiting[me.grade];
            if (line.empty()) {
                line.push_back({paths[i], me.entry, &me});
                continue;
            }
            Waiting partner = std::move(line.front());
            line.pop_front();
            const std::string muid = open(partner.entry, me.entry, fresh);
            if (muid.empty()) return MakeError(ErrorCode::WriteFailed, "the room could not be stored");
            me.muid = muid;
            if (partner.caller) partner.caller->muid = muid;
            else if (Error error = db.Set(partner.path + "/muid", muid)) return error;
        }
        for (size_t i = 0; i < entering.size(); ++i) {
            json entry = entering[i].entry;
            if (!entering[i].muid.empty()) entry["muid"] = entering[i].muid;
            if (Error error = db.Set(paths[i], entry)) return error;
        }
        return {};
    }

    PgStore& m_store;
};

}  // namespace

std::shared_ptr<MatchQueue> MakeTreeMatchQueue() { return std::make_shared<TreeMatchQueue>(); }
std::shared_ptr<MatchQueue> MakePgMatchQueue(PgStore& store) { return std::make_shared<PgMatchQueue>(store); }

}  // namespace backend::battle
