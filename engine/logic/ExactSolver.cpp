#include "engine/logic/ExactSolver.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "platform/core/Format.h"

namespace Lumo::Logic {
namespace {

constexpr int RANK_CODES = 15;  // NO_CARD, ranks 1..13, WILD

uint64_t Bit(int i) { return uint64_t{1} << i; }
int Below(int rank) { return rank == 1 ? 13 : rank - 1; }
int Above(int rank) { return rank == 13 ? 1 : rank + 1; }

// The cards that can be played once the slots of `mask` are empty. A card
// uncovered but not playable at the deal turns playable with the first play;
// a card playable at the deal stays so.
uint64_t Playable(const std::vector<uint64_t>& covers, uint64_t full, uint64_t initial, uint64_t touch, uint64_t mask) {
    uint64_t uncovered = 0;
    for (uint64_t rest = ~mask & full; rest; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        if ((covers[static_cast<size_t>(i)] & ~mask) == 0) uncovered |= Bit(i);
    }
    return (touch | (mask != initial ? uncovered : 0)) & ~mask & full;
}

// The most "links" among board cards of these rank counts: pairs where one
// card is played right after the other, each card at most once before and
// once after another, ranks one apart (King and Ace wrap). Predecessor rank
// r links to successor ranks r - 1 and r + 1; over the 13 ranks those pairs
// form one cycle of 26 nodes (L1 R2 L3 ... L13 R1 L2 ... R13), where the best
// matching is the best over the flow on one closing edge of a greedy
// matching along the path that remains.
int MaxLinks(const std::array<int32_t, 16>& count) {
    std::array<int, 26> cap{};
    for (int i = 0; i < 26; ++i) {
        // Node i is L(1 + i) for even i and R(1 + i) for odd i, ranks taken 1..13 around.
        cap[static_cast<size_t>(i)] = count[static_cast<size_t>(1 + i % 13)];
    }
    int best = 0;
    const int closing = std::min(cap[25], cap[0]);
    for (int t = 0; t <= closing; ++t) {
        int total = t;
        int left = cap[0] - t;
        for (int i = 1; i < 26; ++i) {
            const int room = cap[static_cast<size_t>(i)] - (i == 25 ? t : 0);
            const int x = std::min(left, room);
            total += x;
            left = room - x;
        }
        best = std::max(best, total);
    }
    return best;
}

}  // namespace

bool ExactSolver::Layout::Fits(const DealBoard& board) const {
    if (board.slots.size() != slotCount) return false;
    if ((~board.PresentMask() & fullMask) != initialMask || board.TouchMask() != touchMask) return false;
    for (size_t i = 0; i < slotCount; ++i) {
        if (board.slots[i].covers != covers[i]) return false;
    }
    return true;
}

std::shared_ptr<const ExactSolver::Layout> ExactSolver::Layout::Build(const DealBoard& board, const Limits& limits,
                                                                     std::string& reason) {
    auto layout = std::make_shared<Layout>();
    Layout& L = *layout;
    L.slotCount = board.slots.size();
    if (L.slotCount > static_cast<size_t>(DealBoard::MAX_SLOTS)) {
        reason = platform::Format("{0} slots; at most {1} are supported", L.slotCount, DealBoard::MAX_SLOTS);
        return nullptr;
    }
    const size_t n = L.slotCount;
    L.fullMask = n == 64 ? ~uint64_t{0} : Bit(static_cast<int>(n)) - 1;
    L.initialMask = ~board.PresentMask() & L.fullMask;
    L.touchMask = board.TouchMask();
    for (const auto& slot : board.slots) L.covers.push_back(slot.covers);

    // Cards lying over many others are tried first among equally freeing plays.
    std::vector<int> overCount(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (L.covers[j] & Bit(static_cast<int>(i))) ++overCount[i];
        }
    }

    // Number every reachable set, breadth first from the deal's.
    std::unordered_map<uint64_t, uint32_t> number;
    number.emplace(L.initialMask, 0);
    L.masks.push_back(L.initialMask);
    for (size_t v = 0; v < L.masks.size(); ++v) {
        const uint64_t mask = L.masks[v];
        for (uint64_t free = Playable(L.covers, L.fullMask, L.initialMask, L.touchMask, mask); free; free &= free - 1) {
            const uint64_t next = mask | Bit(std::countr_zero(free));
            if (!number.emplace(next, static_cast<uint32_t>(L.masks.size())).second) continue;
            if (L.masks.size() >= limits.maxMasks) {
                reason = platform::Format("the layout has more than {0} removable slot sets", limits.maxMasks);
                return nullptr;
            }
            L.masks.push_back(next);
        }
    }

    L.edgeStart.reserve(L.masks.size() + 1);
    L.coverFree.reserve(L.masks.size());
    struct Ranked {
        Edge edge;
        int score;
    };
    std::vector<Ranked> plays;
    for (const uint64_t mask : L.masks) {
        L.edgeStart.push_back(static_cast<uint32_t>(L.edges.size()));
        uint64_t covering = 0;
        for (uint64_t rest = ~mask & L.fullMask; rest; rest &= rest - 1) covering |= L.covers[static_cast<size_t>(std::countr_zero(rest))];
        L.coverFree.push_back(~mask & L.fullMask & ~covering);
        plays.clear();
        for (uint64_t free = Playable(L.covers, L.fullMask, L.initialMask, L.touchMask, mask); free; free &= free - 1) {
            const int s = std::countr_zero(free);
            const uint64_t after = mask | Bit(s);
            int freed = 0;
            for (size_t j = 0; j < n; ++j) {
                const bool onBoard = !(after & Bit(static_cast<int>(j)));
                if (onBoard && (L.covers[j] & Bit(s)) && (L.covers[j] & ~after) == 0) ++freed;
            }
            plays.push_back({{number.at(after), static_cast<int8_t>(s)}, freed * 64 + overCount[static_cast<size_t>(s)]});
        }
        std::stable_sort(plays.begin(), plays.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
        for (const Ranked& play : plays) L.edges.push_back(play.edge);
    }
    L.edgeStart.push_back(static_cast<uint32_t>(L.edges.size()));
    return layout;
}

ExactSolver::ExactSolver(std::shared_ptr<const Layout> shared) : layout(std::move(shared)) {}

ExactSolver::ExactSolver(std::shared_ptr<const Layout> shared, Limits limits) : limits(limits), layout(std::move(shared)) {}

bool ExactSolver::Prepare(const DealBoard& board, std::string& reason) {
    if (!layout || !layout->Fits(board)) {
        layout = Layout::Build(board, limits, reason);
        if (!layout) return false;
    }
    stockSize = static_cast<uint32_t>(board.stock.size());
    const uint64_t bits = layout->masks.size() * (uint64_t{stockSize} + 1) * RANK_CODES;
    if (bits > limits.maxVisitedBits) {
        reason = platform::Format("{0} visited states exceed the limit", bits);
        return false;
    }
    const size_t words = static_cast<size_t>((bits + 63) / 64);
    if (visited.size() != words) {
        visited.assign(words, 0);
        touchedWords.clear();
    }
    for (uint32_t w : touchedWords) visited[w] = 0;
    touchedWords.clear();

    setNeeds.assign(layout->masks.size(), SetNeeds{});
    slotRank.assign(board.slots.size(), DealBoard::NO_CARD);
    boardLeft.fill(0);
    for (size_t i = 0; i < board.slots.size(); ++i) {
        if (!board.slots[i].present) continue;
        slotRank[i] = board.slots[i].card.rank;
        ++boardLeft[static_cast<size_t>(slotRank[i])];
    }
    stockLeft.assign(stockSize + 1, {});
    for (uint32_t k = stockSize; k-- > 0;) {
        stockLeft[k] = stockLeft[k + 1];
        ++stockLeft[k][static_cast<size_t>(board.stock[k].rank)];
    }
    return true;
}

ExactSolver::Result ExactSolver::Solve(const DealBoard& board) {
    Result result;
    if (!Prepare(board, result.reason)) return result;
    const Layout& L = *layout;

    if (L.initialMask == L.fullMask) {
        result.verdict = Verdict::CLEARABLE;
        return result;
    }
    // The opening draw puts the first stock card on the waste; without a
    // stock the waste stays empty and nothing can ever be played.
    if (stockSize == 0) {
        result.verdict = Verdict::UNCLEARABLE;
        return result;
    }

    frames.clear();
    const auto enter = [&](uint32_t set, uint32_t k, int top) {
        if (!Visit(set, k, top)) return false;
        ++result.states;
        if (Dead(set, k, top)) return false;
        frames.push_back({set, k, L.edgeStart[set], static_cast<uint8_t>(top), false, 0});
        return true;
    };
    enter(0, 1, board.stock[0].rank);

    while (!frames.empty()) {
        Frame& frame = frames.back();
        int8_t move = -1;
        uint32_t childSet = frame.set;
        uint32_t childK = frame.k;
        int childTop = 0;
        const uint32_t end = L.edgeStart[frame.set + 1];
        while (frame.edge < end) {
            const Layout::Edge& edge = L.edges[frame.edge++];
            if (!DealBoard::Matches(slotRank[static_cast<size_t>(edge.slot)], frame.top)) continue;
            if (Redundant(frame, edge.slot)) continue;
            move = edge.slot;
            childSet = edge.child;
            childTop = slotRank[static_cast<size_t>(edge.slot)];
            break;
        }
        if (move < 0) {
            if (frame.drawTried || frame.k >= stockSize) {
                // Exhausted: the play that led here goes back on the board.
                frames.pop_back();
                if (!frames.empty() && frames.back().taken >= 0) ++boardLeft[static_cast<size_t>(slotRank[static_cast<size_t>(frames.back().taken)])];
                continue;
            }
            frame.drawTried = true;
            childK = frame.k + 1;
            childTop = board.stock[frame.k].rank;
        }
        frame.taken = move;
        if (move >= 0) {
            if (L.masks[childSet] == L.fullMask) {
                result.verdict = Verdict::CLEARABLE;
                break;
            }
            --boardLeft[static_cast<size_t>(childTop)];
        }
        if (!enter(childSet, childK, childTop) && move >= 0) ++boardLeft[static_cast<size_t>(childTop)];
    }
    if (result.verdict != Verdict::CLEARABLE) {
        result.verdict = Verdict::UNCLEARABLE;
        return result;
    }
    for (const Frame& step : frames) {
        Move out;
        if (step.taken < 0) {
            out.draw = true;
            out.cardId = board.stock[step.k].id;
            out.rank = board.stock[step.k].rank;
        } else {
            const auto& slot = board.slots[static_cast<size_t>(step.taken)];
            out.slot = step.taken;
            out.slotId = slot.id;
            out.cardId = slot.card.id;
            out.rank = slot.card.rank;
        }
        result.path.push_back(out);
    }
    return result;
}

// Marks the state; false when it was marked before.
bool ExactSolver::Visit(uint32_t set, uint32_t k, int top) {
    const uint64_t state = (uint64_t{set} * (stockSize + 1) + k) * RANK_CODES + static_cast<uint64_t>(top);
    uint64_t& word = visited[state >> 6];
    const uint64_t bit = Bit(static_cast<int>(state & 63));
    if (word & bit) return false;
    if (word == 0) touchedWords.push_back(static_cast<uint32_t>(state >> 6));
    word |= bit;
    return true;
}

// Every board card is played right after the card then on the waste: a
// board card of a neighbouring rank played just before it, or, for the first
// card of a run, the waste top or a stock card drawn for it. A run needs
// its own stock card (only the first run can start on the present top), so
// the runs still needed, at least the board cards less the most links among
// them, cannot exceed the undrawn stock plus one. And rank r alone needs at
// least count(r) - count(r - 1) - count(r + 1) run starts, each on a
// neighbouring stock card or the top. Wild cards fit anywhere and switch
// both off. What depends on the board alone is worked out once per set.
bool ExactSolver::Dead(uint32_t set, uint32_t k, int top) {
    const auto& stock = stockLeft[k];
    if (top == DealBoard::WILD || boardLeft[DealBoard::WILD] + stock[DealBoard::WILD] > 0) return false;
    SetNeeds& needs = setNeeds[set];
    if (needs.runs < 0) {
        int cards = 0;
        needs.starts = 0;
        for (int r = 1; r <= 13; ++r) {
            const int count = boardLeft[static_cast<size_t>(r)];
            cards += count;
            const int need = count - boardLeft[static_cast<size_t>(Below(r))] - boardLeft[static_cast<size_t>(Above(r))];
            if (need > 0) needs.starts |= static_cast<uint64_t>(std::min(need, 15)) << (4 * r);
        }
        needs.runs = static_cast<int16_t>(cards - MaxLinks(boardLeft));
    }
    if (needs.runs > static_cast<int>(stockSize - k) + 1) return true;
    for (uint64_t rest = needs.starts; rest; rest &= ~(uint64_t{15} << (std::countr_zero(rest) / 4 * 4))) {
        const int r = std::countr_zero(rest) / 4;
        const int need = static_cast<int>((needs.starts >> (4 * r)) & 15);
        const int a = Below(r);
        const int b = Above(r);
        const int outside = stock[static_cast<size_t>(a)] + stock[static_cast<size_t>(b)] + (top == a || top == b ? 1 : 0);
        if (need > outside) return true;
    }
    return false;
}

// True when an earlier play of this frame was a card of the same rank that,
// like this one, lies over no card left on the board.
bool ExactSolver::Redundant(const Frame& frame, int slot) const {
    const Layout& L = *layout;
    const uint64_t free = L.coverFree[frame.set];
    if (!(free & Bit(slot))) return false;
    const int rank = slotRank[static_cast<size_t>(slot)];
    for (uint32_t e = L.edgeStart[frame.set]; e + 1 < frame.edge; ++e) {
        const int other = L.edges[e].slot;
        if ((free & Bit(other)) && slotRank[static_cast<size_t>(other)] == rank) return true;
    }
    return false;
}

}  // namespace Lumo::Logic
