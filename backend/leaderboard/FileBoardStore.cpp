// The embedded board store: every board in memory, one JSON file per board
// in the store's folder, rewritten whole (temporary file, fsync, rename) each
// time the board changes and before the change is answered. Writers of one
// board that arrive while its file is being written are saved together by
// the next write.
// A claimed signature is one file in claims/, named by the signature and
// holding the time it is kept until; it is linked into place complete, so a
// second claim of the name fails whichever process makes it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "backend/leaderboard/BoardStore.h"
#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace backend::leaderboard {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ascending order of this key is the board's rank order.
struct RankKey {
    int64_t sortValue;  // the value, negated on a DESC board
    int64_t updatedMs;
    std::string uid;
    bool operator<(const RankKey& other) const {
        if (sortValue != other.sortValue) return sortValue < other.sortValue;
        if (updatedMs != other.updatedMs) return updatedMs < other.updatedMs;
        return uid < other.uid;
    }
};

struct Board {
    BoardId id;
    Order order = Order::DESC;
    std::unordered_map<std::string, Entry> entries;
    std::set<RankKey> ranked;
    uint64_t version = 0;  // changes made, under the store's mutex
    uint64_t saved = 0;  // the version on disk, under saveMutex
    std::mutex saveMutex;

    RankKey KeyOf(const Entry& e) const {
        return {order == Order::DESC ? -e.score : e.score, e.updatedMs, e.uid};
    }
    void Put(const Entry& e) {
        if (auto it = entries.find(e.uid); it != entries.end()) ranked.erase(KeyOf(it->second));
        entries[e.uid] = e;
        ranked.insert(KeyOf(e));
    }
    bool Erase(const std::string& uid) {
        auto it = entries.find(uid);
        if (it == entries.end()) return false;
        ranked.erase(KeyOf(it->second));
        entries.erase(it);
        return true;
    }
};

std::string FileNameOf(const BoardId& id) {
    // Group, category and period are checked names and digits: safe in a file name.
    return std::to_string(id.group) + "-" + id.category + "-" + id.period + ".json";
}

// A signature's file name: its Base64 with '-' and '_' for '+' and '/' and
// no padding; nothing for text that is not Base64.
std::optional<std::string> ClaimFileName(const std::string& signature) {
    std::string name;
    for (const char c : signature) {
        if (c == '=') continue;
        if (c == '+') name += '-';
        else if (c == '/') name += '_';
        else if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else return std::nullopt;
    }
    if (name.empty() || name.size() > 200) return std::nullopt;
    return name;
}

bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes `text` to a new temporary file in `folder`, named as the storage
// layer's temporaries are (so a start removes one a crash left), synced.
std::optional<fs::path> WriteTemporary(const fs::path& folder, const std::string& name, const std::string& text) {
    static std::atomic<uint64_t> next{0};
    const fs::path path = folder / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(++next) + "-0");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

class FileBoardStore final : public BoardStore {
public:
    explicit FileBoardStore(fs::path folder) : m_folder(std::move(folder)), m_claims(m_folder / "claims") {}

    bool Load(std::string* error) {
        std::error_code ec;
        fs::create_directories(m_claims, ec);
        if (ec) return *error = "cannot make the leaderboard folder", false;
        platform::storage::RemoveStaleTemporaries(m_folder);
        for (const auto& item : fs::directory_iterator(m_folder, ec)) {
            if (!item.is_regular_file() || item.path().extension() != ".json") continue;
            if (item.path().filename().string().front() == '.') continue;
            if (!LoadBoard(item.path())) {
                // An unreadable board is kept aside, not served half-read or overwritten.
                LUMO_LOG_ERROR("leaderboard: board file " + item.path().filename().string() + " is unreadable; kept aside");
                platform::storage::KeepAside(item.path());
            }
        }
        if (ec) return *error = "cannot list the leaderboard folder", false;
        return true;
    }

    bool Submit(const BoardId& id, Order order, const Entry& entry, bool overwrite) override {
        Board* board = nullptr;
        uint64_t version = 0;
        {
            std::lock_guard lock(m_mutex);
            board = &BoardOf(id, order);
            auto it = board->entries.find(entry.uid);
            const bool better = it == board->entries.end() ||
                                (order == Order::DESC ? entry.score > it->second.score : entry.score < it->second.score);
            if (!overwrite && !better) return true;
            board->Put(entry);
            version = ++board->version;
        }
        return Save(*board, version);
    }

    std::optional<std::vector<RankedEntry>> Range(const BoardId& id, Order, int64_t first, int64_t last) override {
        std::vector<RankedEntry> rows;
        std::lock_guard lock(m_mutex);
        auto found = m_boards.find(FileNameOf(id));
        if (found == m_boards.end() || first < 1 || last < first) return rows;
        const Board& board = *found->second;
        int64_t rank = 1;
        for (auto it = board.ranked.begin(); it != board.ranked.end() && rank <= last; ++it, ++rank)
            if (rank >= first) rows.push_back({rank, board.entries.at(it->uid)});
        return rows;
    }

    std::optional<std::optional<RankedEntry>> Find(const BoardId& id, Order, const std::string& uid) override {
        std::lock_guard lock(m_mutex);
        auto found = m_boards.find(FileNameOf(id));
        if (found == m_boards.end()) return std::optional<RankedEntry>();
        const Board& board = *found->second;
        auto entry = board.entries.find(uid);
        if (entry == board.entries.end()) return std::optional<RankedEntry>();
        const auto at = board.ranked.find(board.KeyOf(entry->second));
        const int64_t rank = std::distance(board.ranked.begin(), at) + 1;
        return std::optional<RankedEntry>(RankedEntry{rank, entry->second});
    }

    std::optional<int64_t> Remove(int group, const std::string& category, const std::string& uid) override {
        std::vector<std::pair<Board*, uint64_t>> changed;
        {
            std::lock_guard lock(m_mutex);
            for (auto& [name, board] : m_boards) {
                if (board->id.group != group || (!category.empty() && board->id.category != category)) continue;
                if (board->Erase(uid)) changed.emplace_back(board.get(), ++board->version);
            }
        }
        bool ok = true;
        for (auto& [board, version] : changed) ok = Save(*board, version) && ok;
        if (!ok) return std::nullopt;
        return static_cast<int64_t>(changed.size());
    }

    std::optional<bool> Claim(const std::string& signature, int64_t untilMs) override {
        const auto name = ClaimFileName(signature);
        if (!name) return std::nullopt;
        std::error_code ec;
        if (fs::exists(m_claims / *name, ec)) return false;  // a replay costs no write
        const auto temporary = WriteTemporary(m_claims, *name, std::to_string(untilMs));
        if (!temporary) {
            LUMO_LOG_ERROR("leaderboard: cannot write a signature claim");
            return std::nullopt;
        }
        // link() puts the whole file in place or fails when the name is taken.
        const bool taken = ::link(temporary->c_str(), (m_claims / *name).c_str()) == 0;
        const int error = errno;
        ::unlink(temporary->c_str());
        if (!taken && error != EEXIST) {
            LUMO_LOG_ERROR("leaderboard: cannot place a signature claim");
            return std::nullopt;
        }
        if (taken && !SyncFolder(m_claims)) return std::nullopt;
        return taken;
    }

    bool ForgetClaims(int64_t nowMs) override {
        std::error_code ec;
        std::vector<fs::path> gone;
        for (const auto& item : fs::directory_iterator(m_claims, ec)) {
            const std::string name = item.path().filename().string();
            if (name.empty() || name.front() == '.' || !item.is_regular_file()) continue;
            const auto text = platform::storage::ReadFile(item.path());
            const auto until = text ? ParseInteger(*text) : std::nullopt;
            // A claim file is linked complete: one that does not read is not ours to keep.
            if (!until || *until < nowMs) gone.push_back(item.path());
        }
        if (ec) return false;
        for (const fs::path& path : gone) fs::remove(path, ec);
        return true;
    }

private:
    Board& BoardOf(const BoardId& id, Order order) {
        auto& slot = m_boards[FileNameOf(id)];
        if (!slot) {
            slot = std::make_unique<Board>();
            slot->id = id;
            slot->order = order;
        }
        return *slot;
    }

    // Writes the board as it stands once `version` is on disk; a write that
    // started after this change already carries it.
    bool Save(Board& board, uint64_t version) {
        std::lock_guard saving(board.saveMutex);
        if (board.saved >= version) return true;
        std::string text;
        uint64_t taken = 0;
        {
            std::lock_guard lock(m_mutex);
            json rows = json::array();
            for (const auto& key : board.ranked) {
                const Entry& e = board.entries.at(key.uid);
                rows.push_back({e.uid, e.score, e.updatedMs, e.payload});
            }
            taken = board.version;
            text = json{{"group", board.id.group},
                        {"category", board.id.category},
                        {"period", board.id.period},
                        {"order", OrderName(board.order)},
                        {"rows", std::move(rows)}}
                       .dump();
        }
        if (!platform::storage::WriteFileAtomic(m_folder / FileNameOf(board.id), text)) return false;
        board.saved = taken;
        return true;
    }

    bool LoadBoard(const fs::path& file) {
        const auto text = platform::storage::ReadFile(file);
        if (!text) return false;
        const json doc = json::parse(*text, nullptr, false);
        if (!doc.is_object()) return false;
        const json& group = doc["group"];
        const json& category = doc["category"];
        const json& period = doc["period"];
        const json& rows = doc["rows"];
        if (!group.is_number_integer() || !category.is_string() || !period.is_string() || !rows.is_array())
            return false;
        const auto order = ParseOrder(doc.value("order", std::string()));
        if (!order) return false;
        BoardId id{group.get<int>(), category.get<std::string>(), period.get<std::string>()};
        auto board = std::make_unique<Board>();
        board->id = id;
        board->order = *order;
        for (const json& row : rows) {
            if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[1].is_number_integer() ||
                !row[2].is_number_integer() || !row[3].is_string())
                return false;
            board->Put({row[0].get<std::string>(), row[1].get<int64_t>(), row[3].get<std::string>(), row[2].get<int64_t>()});
        }
        if (FileNameOf(id) != file.filename().string()) return false;
        m_boards[FileNameOf(id)] = std::move(board);
        return true;
    }

    fs::path m_folder;
    fs::path m_claims;  // one file per claimed signature
    std::mutex m_mutex;  // the boards' rows
    std::map<std::string, std::unique_ptr<Board>> m_boards;
};

}  // namespace

std::unique_ptr<BoardStore> OpenFileStore(const std::string& folder, std::string* error) {
    auto store = std::make_unique<FileBoardStore>(folder);
    std::string why;
    if (!store->Load(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    return store;
}

}  // namespace backend::leaderboard
