/*
 * Keeps the whole tree in m_root and carries a write through fixed steps: validate, note what the
 * affected watches see, assign, then call the watchers whose value differs. Set(), Update() and
 * Remove() become a list of changes for Apply(), which takes all of them or none; ApplyAs() and
 * ApplyIf() put a permission check or a caller's test in front. With a store, the store commits
 * first and m_root follows as its cache. Without one, m_root is the master copy, saved to the
 * file, if one is set, at once or by a posted flush.
 */
#include "platform/cloud/Database.h"

#include "platform/cloud/GameRules.h"
#include "platform/cloud/JsonTree.h"

namespace platform::cloud {

Database::Database() : Database(Options{}) {}

Database::Database(Options options) : m_options(std::move(options)), m_rules(std::make_unique<GameRules>()) {
    Load();
    // The store reads this tree through the callback, so it is handed over only after Load() has
    // filled the tree.
    if (m_options.store) m_options.store->UseCache([this](const PathKeys& keys) { return tree::ValueAt(m_root, keys); });
}

Database::~Database() {
    // The callback captures this object, so it is withdrawn before the tree is destroyed. Dropping
    // m_alive then makes a flush that is still posted return without touching the object.
    if (m_options.store) m_options.store->UseCache(nullptr);
    m_alive.reset();
    Flush();  // never throws
}

void Database::SetRules(std::unique_ptr<Rules> rules) {
    // A null argument brings back the default rules, so m_rules can be dereferenced without a
    // check.
    m_rules = rules ? std::move(rules) : std::make_unique<GameRules>();
}

nlohmann::json Database::Get(std::string_view path) const {
    const auto keys = ParsePath(path);
    // A malformed path reads as null; only the writing calls report it as an error.
    return keys ? tree::ValueAt(m_root, *keys) : nlohmann::json();
}

Error Database::Set(std::string_view path, nlohmann::json value) {
    auto keys = ParsePath(path);
    if (!keys) return MakeError(ErrorCode::InvalidPath, "invalid path: " + std::string(path));
    std::vector<Change> changes;
    changes.emplace_back(std::move(*keys), std::move(value));
    return Apply(std::move(changes));
}

Error Database::Update(std::string_view path, const nlohmann::json& children) {
    const auto base = ParsePath(path);
    if (!base) return MakeError(ErrorCode::InvalidPath, "invalid path: " + std::string(path));
    if (!children.is_object()) return MakeError(ErrorCode::InvalidData, "an update needs an object of children");
    std::vector<Change> changes;
    for (const auto& [relative, value] : children.items()) {
        const auto rel = ParsePath(relative);
        if (!rel || rel->empty()) return MakeError(ErrorCode::InvalidPath, "invalid child path: " + relative);
        PathKeys keys = *base;
        keys.insert(keys.end(), rel->begin(), rel->end());
        // Overlapping paths would make the result depend on their order: with "a" and "a/b" in one
        // update, writing "a" last would wipe out "a/b". Such an update is refused before anything
        // is applied.
        for (const auto& [earlier, unused] : changes) {
            if (IsPrefixOf(earlier, keys) || IsPrefixOf(keys, earlier))
                return MakeError(ErrorCode::InvalidPath, "overlapping child paths in one update: " + relative);
        }
        changes.emplace_back(std::move(keys), value);
    }
    return Apply(std::move(changes));
}

// Removal is a write of null, so it passes the same validation and reaches the same watchers as
// Set().
Error Database::Remove(std::string_view path) { return Set(path, nullptr); }

bool Database::Allows(Access access, const PathKeys& keys, const Identity& who) const {
    return m_rules->Allows(access, keys, who, m_root);
}

bool Database::AllowsWrite(const PathKeys& keys, const Identity& who, const nlohmann::json& value) const {
    // Both tests see the tree as it stands before the write; the value is judged only if the path
    // is allowed.
    return m_rules->Allows(Access::Write, keys, who, m_root) && m_rules->AllowsValue(keys, who, m_root, value);
}

uint64_t Database::Watch(PathKeys keys, Watcher watcher) {
    const uint64_t id = m_nextWatch++;
    m_watches.emplace(id, WatchEntry{std::move(keys), std::move(watcher)});
    return id;
}

void Database::Unwatch(uint64_t id) { m_watches.erase(id); }

Error Database::Validate(const std::vector<Change>& changes) const {
    // Runs over the whole list before anything is assigned, so one bad change refuses the entire
    // write.
    for (const auto& [keys, value] : changes) {
        if (keys.size() > m_options.maxPathKeys)
            return MakeError(ErrorCode::InvalidPath, "the path is too deep: " + JoinPath(keys));
        const std::string refused = tree::CheckValue(value, m_options.limits);
        if (!refused.empty()) return MakeError(ErrorCode::InvalidData, refused + " at " + JoinPath(keys));
    }
    return {};
}

std::vector<Database::Touched> Database::TouchedBy(const std::vector<Change>& changes) const {
    std::vector<Touched> touched;
    for (const auto& [id, entry] : m_watches) {
        for (const auto& change : changes) {
            // A watch is touched from above and from below: one on "a/b" is affected by a write to
            // "a" as well as by one to "a/b/c".
            if (IsPrefixOf(change.first, entry.keys) || IsPrefixOf(entry.keys, change.first)) {
                touched.push_back({id, tree::ValueAt(m_root, entry.keys)});
                // One entry per watch, however many changes hit it, so a write calls each watcher
                // at most once.
                break;
            }
        }
    }
    return touched;
}

void Database::Deliver(std::vector<Touched> touched) {
    for (auto& [id, before] : touched) {
        // An earlier watcher in this loop may have removed this watch, so it is looked up again by
        // id.
        auto it = m_watches.find(id);
        if (it == m_watches.end()) continue;
        nlohmann::json after = tree::ValueAt(m_root, it->second.keys);
        // Writing a value equal to the old one calls nobody.
        if (after == before) continue;
        // The watcher is copied because it may unwatch itself, which would destroy the stored
        // function while it runs.
        Watcher watcher = it->second.watcher;
        watcher(after);
    }
}

void Database::AssignAndDeliver(std::vector<Change> changes) {
    // The old values must be taken before the assignment; afterwards Deliver() would have nothing
    // to compare with.
    std::vector<Touched> touched = TouchedBy(changes);
    for (auto& [keys, value] : changes) tree::Assign(m_root, keys, std::move(value));
    Deliver(std::move(touched));
}

void Database::Refresh(const PathKeys& keys, nlohmann::json value) {
    std::vector<Change> changes;
    changes.emplace_back(keys, std::move(value));
    AssignAndDeliver(std::move(changes));
}

Error Database::Apply(std::vector<Change> changes) {
    if (Error refused = Validate(changes)) return refused;
    if (m_options.store) {
        // The rooms as stored first (another server may have changed them),
        // then the change once it is stored.
        const Error stored = m_options.store->Commit(changes, [this](const std::vector<Change>& current) {
            for (const auto& [keys, value] : current) Refresh(keys, value);
            return Error{};
        });
        // On failure the asked change never enters m_root, though values refreshed during the
        // commit stay.
        if (stored) return stored;
        AssignAndDeliver(std::move(changes));
        return {};
    }
    std::vector<Touched> touched = TouchedBy(changes);
    std::optional<nlohmann::json> undo;
    // A durable write keeps a copy of the whole tree, so that a failed save can be rolled back.
    if (m_options.durableWrites && !m_options.file.empty()) undo = m_root;
    for (auto& [keys, value] : changes) tree::Assign(m_root, keys, std::move(value));
    m_dirty = true;
    if (undo) {
        if (!Flush()) {
            // Watchers have not been called yet, so nobody has seen the value that is taken back.
            m_root = std::move(*undo);
            return MakeError(ErrorCode::WriteFailed, "the write could not be stored");
        }
    } else {
        ScheduleFlush();
    }
    // Comes last, so watchers find the new tree in place and, for a durable write, already saved.
    Deliver(std::move(touched));
    return {};
}

Error Database::ApplyAs(std::vector<Change> changes, const Identity& who) {
    return ApplyIf(std::move(changes), [this, who](const std::vector<Change>& asked) -> Error {
        // Each change is checked against the tree without the others applied, and one refusal
        // rejects them all.
        for (const auto& [keys, value] : asked) {
            if (!AllowsWrite(keys, who, value)) return MakeError(ErrorCode::PermissionDenied, "write refused");
        }
        return {};
    });
}

Error Database::ApplyIf(std::vector<Change> changes,
                         const std::function<Error(const std::vector<Change>&)>& check) {
    if (!m_options.store) {
        if (Error refused = check(changes)) return refused;
        return Apply(std::move(changes));
    }
    if (Error refused = Validate(changes)) return refused;
    const Error stored = m_options.store->Commit(changes, [this, check, changes](const std::vector<Change>& current) {
        // The stored values are brought into m_root before the check runs, so the check judges
        // what the store holds now and not an outdated cache.
        for (const auto& [keys, value] : current) Refresh(keys, value);
        return check(changes);
    });
    if (stored) return stored;
    // Reached only once the store has accepted the change, so watchers do not hear of a refused
    // one.
    AssignAndDeliver(std::move(changes));
    return {};
}

}  // namespace platform::cloud
