#pragma once
// Small steps the battle result, rankings and season screens share: the
// translated term, a one-shot battle sound, the no-network notice and the
// rank decoration of every battle board row.

#include <functional>
#include <string>

struct RankRowParts;

namespace battle_results {

std::string Tr(const std::string& term);
// A one-shot effect, never stacked on itself.
void PlaySfx(const std::string& key);
// The scene's no-network popup (onClose when it closes), or the shared
// message box when the scene has none.
void ShowNoNetwork(std::function<void()> onClose = {});
// Medals of ranks 1 to 3, the plain background above 3 (none for 0 or below),
// the rank as a plain integer, the colours of the rank (rank_rows::RankColor).
void RefreshRankUI(int rank, RankRowParts& row);

}  // namespace battle_results
