#pragma once
// Where the boards are kept, and the signatures of the writes they took: the
// embedded file store in the data folder, or PostgreSQL. Every operation may be called from any HTTP worker at once.
// Rows rank by value in the board's order, then by who reached the value
// first, then by uid. A failed store answers nothing (or false): the
// request fails, nothing is half-applied.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/leaderboard/Boards.h"

namespace backend::leaderboard {

// A write's signature, taken until `untilMs` (Unix ms).
struct SignatureClaim {
    std::string signature;
    int64_t untilMs = 0;
};

class BoardStore {
public:
    virtual ~BoardStore() = default;

    // Keeps the better of the stored and the given value (by `order`), or the
    // given one when `overwrite` is set or nothing is stored. A kept entry is
    // left whole (value, payload and time). Durable before it answers true.
    virtual bool Submit(const BoardId& board, Order order, const Entry& entry, bool overwrite) = 0;
    // Submit and Claim as one write: true when the signature was free and
    // the row written, false when a request took the signature before (no
    // row written), nothing when the store failed (neither taken nor
    // written). Durable before it answers.
    virtual std::optional<bool> SubmitClaimed(const BoardId& board, Order order, const Entry& entry, bool overwrite,
                                              const SignatureClaim& claim) = 0;
    // Ranks `first` to `last` (1-based, inclusive).
    virtual std::optional<std::vector<RankedEntry>> Range(const BoardId& board, Order order, int64_t first,
                                                          int64_t last) = 0;
    // The user's row; an empty optional inside when the user has none.
    virtual std::optional<std::optional<RankedEntry>> Find(const BoardId& board, Order order,
                                                           const std::string& uid) = 0;
    // Removes the user's rows of `group` in every period, in one category or
    // in all (`category` empty). The number of rows removed.
    virtual std::optional<int64_t> Remove(int group, const std::string& category, const std::string& uid) = 0;

    // Takes a write's signature until `untilMs` (Unix ms), for every server of
    // the store and across restarts: true when it was free, false when a
    // request took it before. Durable before it answers.
    virtual std::optional<bool> Claim(const std::string& signature, int64_t untilMs) = 0;
    // Forgets the signatures taken until before `nowMs`.
    virtual bool ForgetClaims(int64_t nowMs) = 0;
};

// The embedded store: tables of lumo-server's SQLite `file` (made when
// missing), with `connections` connections; the older file store's folder
// `oldFolder`, when there, is taken in once and kept aside. Nothing with
// `error` set when the file cannot be opened or the folder taken in.
std::unique_ptr<BoardStore> OpenSqliteStore(const std::string& file, const std::string& oldFolder, int connections,
                                            std::string* error);
// The PostgreSQL store's connections in lumo-server: an upload each while
// fewer are in flight, so that the cluster shares their flushes.
inline constexpr int kPostgresConnections = 16;
// The PostgreSQL store over `conninfo`, its schema made when missing, with
// `connections` connections. `error` never repeats the connection string.
std::unique_ptr<BoardStore> OpenPostgresStore(const std::string& conninfo, int connections, std::string* error);

}  // namespace backend::leaderboard
