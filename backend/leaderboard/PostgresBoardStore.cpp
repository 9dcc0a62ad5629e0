// Placeholder until the PostgreSQL store lands: --db is refused.
#include "backend/leaderboard/BoardStore.h"

namespace backend::leaderboard {

std::unique_ptr<BoardStore> OpenPostgresStore(const std::string&, int, std::string* error) {
    if (error) *error = "this build has no PostgreSQL storage";
    return nullptr;
}

}  // namespace backend::leaderboard
