/*
 * Holds cards in a vector of unique_ptr, so moving a card between lists hands over its ownership,
 * while the look-ups lend raw pointers to cards the list still owns. ChooseCard deals from the
 * front and calls Create when the list is empty, which in turn calls Shuffle. Shuffle and
 * RandomPos draw from the one shared RandomSeed instance, so the order and number of these calls
 * decide the cards that follow.
 */
#include "engine/logic/CardList.h"

#include <algorithm>
#include <utility>

#include "engine/base/RandomSeed.h"

namespace Lumo::Logic {
namespace {

constexpr CARD_KIND kDeckSuits[] = {CARD_KIND::SPADE, CARD_KIND::DIAMOND, CARD_KIND::HEART, CARD_KIND::CLOVER};

// Each element is dereferenced, so the list must not contain an empty pointer.
template <typename Pred>
Data::DataCard* FirstWhere(const std::vector<CardPtr>& cards, Pred pred) {
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const CardPtr& card) { return pred(*card); });
    return it == cards.end() ? nullptr : it->get();
}

}  // namespace

void CardList::Add(CardPtr card) {
    m_data.push_back(std::move(card));
}

void CardList::Insert(int32_t index, CardPtr card) {
    // In a list of 10, index -3 inserts at the front and 99 appends at position 10.
    const auto at = std::clamp<int32_t>(index, 0, Count());
    m_data.insert(m_data.begin() + at, std::move(card));
}

CardPtr CardList::Remove(const Data::DataCard* card) {
    const auto it = std::find_if(m_data.begin(), m_data.end(), [card](const CardPtr& held) { return held.get() == card; });
    if (it == m_data.end()) return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the card.
    CardPtr taken = std::move(*it);
    m_data.erase(it);
    return taken;
}

void CardList::Create(int32_t deck_count, std::vector<CardPtr>& list_cards, bool test_wild) {
    for (int32_t deck = 0; deck < deck_count; ++deck) {
        for (CARD_KIND suit : kDeckSuits) {
            for (int32_t rank = 1; rank <= 13; ++rank) {
                list_cards.push_back(Data::DataCard::Create(test_wild ? CARD_KIND::WILD : suit, rank, 0, false, false));
            }
        }
    }
    // This shuffles m_data, whichever list received the cards. They are mixed in only when
    // list_cards is m_data, as in CreateDeck and ChooseCard; in another list they stay in suit and
    // rank order.
    Shuffle();
}

void CardList::Shuffle() {
    auto& random = Base::RandomSeed::Instance();
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
        // The last pass draws too, although only its own position is left. Skipping it would shift
        // every later draw from the shared generator.
        const int32_t j = random.Range(i, n);
        std::swap(m_data[static_cast<size_t>(i)], m_data[static_cast<size_t>(j)]);
    }
}

void CardList::ChooseCard(int32_t cnt, std::vector<CardPtr>& listData) {
    while (cnt > 0) {
        // The refill waits until another card is needed. Asking for 5 with 3 left moves those 3,
        // makes 52 new cards, moves 2 of them and leaves 50. A cnt of 0 or less moves nothing.
        if (m_data.empty()) Create(1, m_data, false);
        listData.push_back(std::move(m_data.front()));
        m_data.erase(m_data.begin());
        --cnt;
    }
}

int32_t CardList::RandomPos() const {
    if (m_data.empty()) return 0;
    return Base::RandomSeed::Instance().Range(0, Count());
}

Data::DataCard* CardList::Find(CARD_KIND kind, int32_t no) const {
    return FirstWhere(m_data, [&](const Data::DataCard& c) { return c.m_card_kind == kind && c.m_card_no == no; });
}

Data::DataCard* CardList::Find(int32_t seq_id) const {
    return FirstWhere(m_data, [&](const Data::DataCard& c) { return c.m_card_seq_id == seq_id; });
}

Data::DataCard* CardList::FindKind(int32_t kind) const {
    return FirstWhere(m_data, [&](const Data::DataCard& c) { return SharesSuit(c.m_card_kind, kind); });
}

Data::DataCard* CardList::FindNo(int32_t no) const {
    return FirstWhere(m_data, [&](const Data::DataCard& c) { return c.m_card_no == no; });
}

Data::DataCard* CardList::FindNoRandomRange(int32_t kind, int32_t no_min, int32_t no_max) const {
    // An upper bound of 0 means none (a slot of "hearts from 12" takes 12 or 13).
    if (no_max == 0) no_max = 14;
    // The bounds may come in either order: 12 and 5 accept ranks 5 to 12. The zero test has to
    // come first, or 12 and 0 would become 0 to 12 instead of 12 to 14.
    const int32_t lo = std::min(no_min, no_max);
    const int32_t hi = std::max(no_min, no_max);
    return FirstWhere(m_data, [&](const Data::DataCard& c) {
        const bool rankFits = c.m_card_no >= lo && c.m_card_no <= hi;
        return rankFits && (kind <= 0 || SharesSuit(c.m_card_kind, kind));
    });
}

void CardList::DataHash(nlohmann::json& table, std::string_view key) const {
    // The assignment replaces whatever the table held under this key.
    auto& cards = table[std::string(key)] = nlohmann::json::array();
    for (const auto& card : m_data) cards.push_back(card->DataHash());
}

}  // namespace Lumo::Logic
