/*
 * Keeps the combo history and works out card-run figures for the game in progress. The run queries
 * scan cardRunHistory afresh on each call and store nothing, so they follow the saved history
 * without a counter to keep in step. Logging goes through the same lists and compiles to nothing
 * without ENABLE_LOG.
 */
#include "app/define/GamePlayingData.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace AppDefine {

void GamePlayingData::AddNewComboTarget(const ComboTargetData& newTarget) {
    // Inserting at the front shifts the older targets back, which keeps index 0 the newest.
    comboHistory.insert(comboHistory.begin(), newTarget);
    LogCombo();
}

void GamePlayingData::LogCombo() const {
#ifdef ENABLE_LOG
    for (const auto& target : comboHistory) {
        std::string line = "[Combo] Target:" + std::to_string(target.targetCount) + " - ";
        for (std::size_t i = 0; i < target.listCombo.size(); ++i) {
            if (i > 0) line += ",  ";
            line += "[" + ToString(target.listCombo[i].type) + "-" + std::to_string(target.listCombo[i].number) + "]";
        }
        LUMO_LOG_INFO(line);
    }
#endif
}

void GamePlayingData::LogCardRun([[maybe_unused]] int index) const {
#ifdef ENABLE_LOG
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= cardRunHistory.size()) return;
    const auto& run = cardRunHistory[static_cast<std::size_t>(index)];
    std::string line = "[CARD RUN] - [" + std::to_string(index) + "]:(" +
                       std::to_string(static_cast<int>(run.size()) - 1) + ") ";
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (i > 0) line += " -> ";
        line += std::to_string(run[i]);
    }
    LUMO_LOG_INFO(line);
#endif
}

int GamePlayingData::CardRun() const {
    // Without a run there is nothing to extend: a run of length 0, not a crash.
    if (cardRunHistory.empty()) return 0;
    LogCardRun(0);
    // The size becomes an int before 1 is taken off, so an empty run gives -1, raised to 0 here,
    // and not a wrapped unsigned value.
    return std::max(0, static_cast<int>(cardRunHistory.front().size()) - 1);
}

int GamePlayingData::HighestCardRun() const {
    int best = 0;
    for (const auto& run : cardRunHistory) best = std::max(best, static_cast<int>(run.size()) - 1);
    return best;
}

int GamePlayingData::HighestOrderedCardRun() const {
    enum class Direction { None, Up, Down };
    int result = 0;
    for (const auto& run : cardRunHistory) {
        // front() on an empty vector is undefined, so such a run is passed over.
        if (run.empty()) continue;
        int previous = run.front();
        Direction direction = Direction::None;
        int count = 0;
        int best = 0;
        for (std::size_t i = 1; i < run.size(); ++i) {
            const int rank = run[i];
            // King to Ace counts as a step up, and the next line takes Ace to King as a step down.
            const bool up = rank == previous + 1 || (previous == 13 && rank == 1);
            const bool down = rank == previous - 1 || (previous == 1 && rank == 13);
            const Direction step = up ? Direction::Up : down ? Direction::Down : Direction::None;
            if (step != Direction::None) {
                if (direction == step) {
                    ++count;
                } else {
                    // The turning step already belongs to the new chain, so count restarts at 1:
                    // 5, 6, 7, 6, 5, 4 has 2 steps up, then 3 down, giving 3.
                    best = std::max(best, count);
                    count = 1;
                    direction = step;
                }
            }
            previous = rank;
        }
        // best is updated only at a turn, so the last chain is still in count.
        result = std::max(result, std::max(best, count));
    }
    return result;
}

}  // namespace AppDefine

