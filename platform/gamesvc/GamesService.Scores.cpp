/*
 * Holds one entry per player on each board and ranks them only when a page is asked for.
 * SubmitScore changes the stored list and saves it, while LoadScores sorts a copy, so the stored
 * order stays as it was. Both answer through the dispatch queue.
 */
#include "platform/gamesvc/GamesService.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"

namespace platform::gamesvc {

void GamesService::SubmitScore(std::string_view boardId, int64_t score, Done done) {
    if (boardId.empty() || !CanUse(Operation::SubmitScore)) return Answer(std::move(done), false);
    auto& entries = boards_[std::string(boardId)];
    auto mine = std::find_if(entries.begin(), entries.end(),
                             [this](const ScoreEntry& e) { return e.playerId == player_.id; });
    const int64_t now = Clock::UtcNowUnixMillis();
    // An equal score keeps its earlier time, and with it its place in a tie. A score that is not
    // higher still answers true if the save works.
    if (mine == entries.end()) {
        entries.push_back({player_.id, player_.name, score, now, 0});
    } else if (score > mine->score) {
        mine->score = score;
        mine->unixMillis = now;
        mine->playerName = player_.name;
    }
    Answer(std::move(done), Save());
}

void GamesService::LoadScores(std::string_view boardId, int count,
                              std::function<void(bool, const LeaderboardPage&)> done) {
    LeaderboardPage page;
    page.boardId = boardId;
    const bool ok = CanUse(Operation::LoadScores);
    // An unknown board is not a failure: it answers true with an empty page.
    if (auto it = boards_.find(boardId); ok && it != boards_.end()) {
        std::vector<ScoreEntry> ranked = it->second;
        // Scores of 50 at time 20, 70 at 30 and 50 at 10 rank as 70, then the 50 from 10, then the
        // 50 from 20.
        std::stable_sort(ranked.begin(), ranked.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
            return a.score != b.score ? a.score > b.score : a.unixMillis < b.unixMillis;
        });
        for (size_t i = 0; i < ranked.size(); ++i) {
            ranked[i].rank = static_cast<int>(i) + 1;
            // Taken before the list is cut, so a player ranked 40th is still found when only 10
            // entries are asked for.
            if (ranked[i].playerId == player_.id) page.player = ranked[i];
        }
        page.totalEntries = static_cast<int>(ranked.size());
        // A negative count gives an empty list, and the min keeps resize from adding blank
        // entries.
        ranked.resize(std::min(ranked.size(), static_cast<size_t>(std::max(count, 0))));
        page.top = std::move(ranked);
    }
    if (!done) return;
    Dispatch::Post([alive = std::weak_ptr<bool>(alive_), done = std::move(done), ok, page = std::move(page)] {
        if (!alive.expired()) done(ok, page);
    });
}

std::vector<std::string> GamesService::LeaderboardIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, entries] : boards_) ids.push_back(id);
    return ids;
}

}  // namespace platform::gamesvc
