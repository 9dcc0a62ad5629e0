/*
 * Estimates how often an imperfect player clears a deal by playing it many times. WinRate derives
 * one seed per play from the deal's contents and the play's index, and Play runs a single game
 * with it. In each turn the player takes a matching card, chosen at random or by a bounded search
 * through the cards it can see, and draws only when nothing matches. Emptying the board wins;
 * having neither a play nor a draw loses. All changing state is local to a play, so the same deal
 * and policy give the same result.
 */
#include "engine/logic/ModelPlayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace Lumo::Logic {
namespace {

uint64_t Bit(int i) { return uint64_t{1} << i; }
int Below(int rank) { return rank == 1 ? 13 : rank - 1; }
int Above(int rank) { return rank == 13 ? 1 : rank + 1; }

// This is the SplitMix64 step. Each operation can be inverted modulo 2^64, so different inputs
// never give the same output, and the unsigned overflow is intended.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A small seeded generator of its own: plays must not depend on any shared source.
class PlayRandom {
public:
    explicit PlayRandom(uint64_t seed) : state(seed) {}
    uint64_t Next() { return Mix(state += 0x9e3779b97f4a7c15ull); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Needs n above 0 and gives 0 to n - 1: with n = 5, a Unit of 0.5 gives 2.
    int Below(int n) { return static_cast<int>(Unit() * n); }

private:
    uint64_t state;
};

// One game in progress, with what the player knows of it.
struct Game {
    const DealBoard& board;
    std::vector<uint64_t> covers;
    uint64_t full = 0;
    uint64_t removed = 0;
    uint64_t touchable = 0;  // playable once uncovered; turned face up
    uint64_t faceUp = 0;
    uint32_t drawn = 0;
    int top = DealBoard::NO_CARD;
    std::array<int, 15> unseen{};  // cards of each rank the player has not seen yet

    explicit Game(const DealBoard& deal) : board(deal) {
        const size_t n = board.slots.size();
        // Shifting a 64-bit value by 64 is undefined, so a board of 64 slots needs its own case.
        // Three slots give 7.
        full = n == 64 ? ~uint64_t{0} : Bit(static_cast<int>(n)) - 1;
        removed = ~board.PresentMask() & full;
        touchable = board.TouchMask();
        size_t cards = board.stock.size();
        for (size_t i = 0; i < n; ++i) {
            covers.push_back(board.slots[i].covers);
            if (!board.slots[i].present) continue;
            ++cards;
            if (board.slots[i].faceUp) faceUp |= Bit(static_cast<int>(i));
        }
        // The player assumes whole decks, rounded up: 60 cards count as 2 decks, so 8 of each rank
        // start out unseen.
        const int decks = std::max<int>(1, static_cast<int>((cards + 51) / 52));
        for (int r = 1; r <= 13; ++r) unseen[static_cast<size_t>(r)] = 4 * decks;
        for (size_t i = 0; i < n; ++i) {
            if (faceUp & Bit(static_cast<int>(i))) See(board.slots[i].card.rank);
        }
        Draw();  // the game's opening draw
    }

    void See(int rank) {
        // Wild cards aren't counted, and the count stops at 0 because a deal may hold more of a
        // rank than the assumed decks do.
        if (rank >= 1 && rank <= 13 && unseen[static_cast<size_t>(rank)] > 0) --unseen[static_cast<size_t>(rank)];
    }

    // Takes the emptied slots as an argument so that RunSearch can ask about positions that
    // haven't been played.
    uint64_t Uncovered(uint64_t gone) const {
        uint64_t out = 0;
        for (uint64_t rest = ~gone & full; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            if ((covers[static_cast<size_t>(i)] & ~gone) == 0) out |= Bit(i);
        }
        return out;
    }

    bool CanDraw() const { return drawn < board.stock.size(); }

    void Draw() {
        if (!CanDraw()) return;
        top = board.stock[drawn++].rank;
        See(top);
    }

    void PlaySlot(int i) {
        removed |= Bit(i);
        top = board.slots[static_cast<size_t>(i)].card.rank;
        // Every card left uncovered turns playable and face up.
        const uint64_t opened = Uncovered(removed) & ~touchable;
        touchable |= opened;
        // Cards that were already face up were counted earlier, so only those turned over now are
        // passed to See.
        for (uint64_t rest = opened & ~faceUp; rest; rest &= rest - 1) {
            See(board.slots[static_cast<size_t>(std::countr_zero(rest))].card.rank);
        }
        faceUp |= opened;
    }

    uint64_t Playable() const {
        uint64_t out = 0;
        for (uint64_t rest = touchable & ~removed & full; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            if (DealBoard::Matches(board.slots[static_cast<size_t>(i)].card.rank, top)) out |= Bit(i);
        }
        return out;
    }

    // Counts the unseen cards that could follow this rank; an Ace looks at King and 2. A wild card
    // has no neighbouring ranks to look up and gets a fixed value.
    int Outs(int rank) const {
        if (rank == DealBoard::WILD) return 8;
        return unseen[static_cast<size_t>(Below(rank))] + unseen[static_cast<size_t>(Above(rank))];
    }
};

// The best run through face-up cards that starts by playing slot `first`.
class RunSearch {
public:
    RunSearch(const Game& game, const ModelPlayer::Policy& policy) : game(game), policy(policy) {}

    int Best(int first) {
        // The budget is refilled for each starting slot, so the choices compared in one turn get
        // equal effort.
        budget = policy.lookaheadNodes;
        return Step(game.removed, game.touchable, first, 0, 0);
    }

private:
    // The masks and counters are passed by value, so returning from a branch restores the
    // position. The budget is a member shared by the whole search, so early branches may use up
    // what later ones would need.
    int Step(uint64_t gone, uint64_t known, int slot, int length, int reveals) {
        --budget;
        const int rank = game.board.slots[static_cast<size_t>(slot)].card.rank;
        gone |= Bit(slot);
        const uint64_t opened = game.Uncovered(gone) & ~known;
        // Face-down cards turned over count; their ranks are not known yet.
        reveals += std::popcount(opened & ~game.faceUp);
        // Only face-up cards may extend the run; using a card that is still hidden would give the
        // player knowledge of its rank.
        known |= opened & game.faceUp;
        ++length;
        // This is the value of stopping here, so a longer run wins only if it scores higher. With
        // weights of 10 per card and 5 per reveal, three cards, one reveal and 6 outs give 41.
        int best = policy.runWeight * length + policy.revealWeight * reveals + game.Outs(rank);
        for (uint64_t rest = known & ~gone & game.full; rest && budget > 0; rest &= rest - 1) {
            const int next = std::countr_zero(rest);
            if (!DealBoard::Matches(game.board.slots[static_cast<size_t>(next)].card.rank, rank)) continue;
            best = std::max(best, Step(gone, known, next, length, reveals));
        }
        return best;
    }

    const Game& game;
    const ModelPlayer::Policy& policy;
    int budget = 0;
};

}  // namespace

bool ModelPlayer::Play(const DealBoard& board, uint64_t playSeed) const {
    Game game(board);
    PlayRandom random(playSeed);
    // Holds a reference to the game, so each search starts from the position after the latest
    // play.
    RunSearch runs(game, policy);
    int choices[DealBoard::MAX_SLOTS];
    while (game.removed != game.full) {
        const uint64_t playable = game.Playable();
        if (!playable) {
            if (!game.CanDraw()) return false;
            game.Draw();
            continue;
        }
        int count = 0;
        for (uint64_t rest = playable; rest; rest &= rest - 1) choices[count++] = std::countr_zero(rest);
        int pick = choices[0];
        // A single choice uses no random number. Changing when numbers are drawn would change
        // every later decision of the same seed.
        if (count > 1 && random.Unit() < policy.randomPick) {
            pick = choices[random.Below(count)];
        } else if (count > 1) {
            double best = -1.0;
            for (int c = 0; c < count; ++c) {
                const double score = runs.Best(choices[c]) + policy.noise * random.Unit();
                // Only a strictly higher score replaces the pick, so on a tie the lowest slot
                // number stays.
                if (score > best) {
                    best = score;
                    pick = choices[c];
                }
            }
        }
        game.PlaySlot(pick);
    }
    return true;
}

// Each value is mixed into the key so far, so the order of slots and stock cards matters. Card ids
// play no part.
uint64_t ModelPlayer::DealKey(const DealBoard& board) {
    uint64_t key = Mix(board.slots.size() * 131 + board.stock.size());
    for (const auto& slot : board.slots) {
        key = Mix(key ^ slot.covers);
        // The rank moves up one bit to leave room for the face-up flag: rank 5 face up gives 11.
        // An empty slot counts as rank 0.
        key = Mix(key ^ (static_cast<uint64_t>(slot.present ? slot.card.rank : 0) << 1 | (slot.faceUp ? 1u : 0u)));
    }
    for (const auto& card : board.stock) key = Mix(key ^ static_cast<uint64_t>(card.rank));
    return key;
}

int32_t ModelPlayer::WinRate(const DealBoard& board, int32_t plays) const {
    if (plays <= 0) return 0;
    const uint64_t dealKey = DealKey(board);
    int32_t wins = 0;
    for (int32_t i = 0; i < plays; ++i) {
        // The seed depends on the index and not on `plays`, so the first 100 plays of a run of 200
        // are the same as a run of 100.
        if (Play(board, Mix(dealKey ^ Mix(static_cast<uint64_t>(i))))) ++wins;
    }
    // Rounds to the nearest whole percent in integers: 2 wins of 3 give (400 + 3) / 6 = 67.
    return static_cast<int32_t>((200 * static_cast<int64_t>(wins) + plays) / (2 * plays));
}

}  // namespace Lumo::Logic
