#pragma once
// An ordered list of cards: the undealt remainder, the stock or the waste.
// Position 0 is the front; for the stock and the waste the last card is the
// top. Every look-up takes the first match in list order.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataCard.h"

namespace Lumo::Logic {

using CardPtr = std::unique_ptr<Data::DataCard>;

class CardList {
public:
    int32_t Count() const { return static_cast<int32_t>(m_data.size()); }
    const std::vector<CardPtr>& Cards() const { return m_data; }
    Data::DataCard* First() const { return m_data.empty() ? nullptr : m_data.front().get(); }
    Data::DataCard* Last() const { return m_data.empty() ? nullptr : m_data.back().get(); }

    void Init() { m_data.clear(); }
    void Add(CardPtr card);
    // Inserts before position index (clamped to the list).
    void Insert(int32_t index, CardPtr card);
    // Takes the card out of the list; empty when the list does not hold it.
    CardPtr Remove(const Data::DataCard* card);

    // Appends deck_count new decks (spade, diamond, heart, club; Ace to King;
    // all wild with test_wild) to list_cards, then shuffles this list.
    void Create(int32_t deck_count, std::vector<CardPtr>& list_cards, bool test_wild);
    void CreateDeck(int32_t deck_count, bool test_wild) { Create(deck_count, m_data, test_wild); }
    // Swaps each position i with RandomSeed.Range(i, n): exactly n draws.
    void Shuffle();
    // Moves cnt cards from the front to the end of listData, making and
    // shuffling a new deck whenever this list runs out.
    void ChooseCard(int32_t cnt, std::vector<CardPtr>& listData);
    // A position for a card inserted at random: 0 for an empty list (no draw).
    int32_t RandomPos() const;

    Data::DataCard* Find(CARD_KIND kind, int32_t no) const;   // exact suit and rank
    Data::DataCard* Find(int32_t seq_id) const;               // by card id
    Data::DataCard* FindKind(int32_t kind) const;             // suit shares a bit with kind
    Data::DataCard* FindNo(int32_t no) const;                 // rank, any suit
    // The first card meeting a slot condition: suit sharing a bit with kind
    // (any suit when kind <= 0), rank between the two bounds (0 as the upper
    // bound means none). Draws nothing from the generator.
    Data::DataCard* FindNoRandomRange(int32_t kind, int32_t no_min, int32_t no_max) const;

    // table[key] = the card objects in list order.
    void DataHash(nlohmann::json& table, std::string_view key) const;

private:
    std::vector<CardPtr> m_data;
};

}  // namespace Lumo::Logic
