/*
 * Deals a game from a stage list and holds the rule for which cards may follow each other. Init
 * empties the card lists, picks a layout and a seed, builds the deck in m_DummyCard, then fills
 * the slots and last the stock from it; what remains stays there as the undealt rest. The
 * generator has to be seeded before the deck is made, or a seed would not repeat its deal.
 * m_layout points into the loaded list, which m_stageList keeps alive.
 */
#include "engine/logic/BaseStage.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/RandomSeed.h"
#include "engine/data/StageListLoader.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace Lumo::Logic {

BaseStage::BaseStage(GAME_MODE game_mode, int32_t cur_stage) : m_game_mode(game_mode), m_cur_stage(cur_stage) {}

std::unique_ptr<BaseStage> BaseStage::NEW(GAME_MODE game_mode, int32_t stage) {
    return std::make_unique<BaseStage>(game_mode, stage);
}

DealStatus BaseStage::Init(int32_t diffcult, int32_t seed, bool test_wild) {
    m_slots.Init();
    m_DummyCard.Init();
    m_DeckCard.Init();
    m_HandCard.Init();
    m_TrashCard.Init();

    // The lists are already emptied at this point, so a refused deal leaves no cards from an
    // earlier one.
    if (m_cur_stage < 0) {
        LUMO_LOG_ERROR(platform::Format("No deal: stage number {0} is negative", m_cur_stage));
        return DealStatus::NEGATIVE_STAGE;
    }
    auto loaded = Data::StageListLoader::Instance().Load(m_game_mode);
    if (!loaded) {
        LUMO_LOG_ERROR(platform::Format("No deal: the stage list of mode {0} is unavailable", ToInt(m_game_mode)));
        return DealStatus::STAGE_LIST_UNAVAILABLE;
    }
    const auto& stages = loaded.list->m_listStage;
    const auto count = static_cast<int32_t>(stages.size());
    if (count == 0) {
        LUMO_LOG_ERROR(platform::Format("No deal: {0} holds no layout", Data::StageListLoader::ResourceName(m_game_mode)));
        return DealStatus::STAGE_LIST_EMPTY;
    }

    // Stage numbers beyond the list start again at its first layout.
    int32_t position = 0;
    if (m_cur_stage != 0) {
        // With 10 layouts, stage 10 gives 9 % 10 + 1 = 10 and stage 23 gives 22 % 10 + 1 = 3.
        position = (m_cur_stage - 1) % count + 1;
    } else {
        position = platform::Random::Range(0, count) + 1;
        // Stored so that another Init on this object deals the same layout instead of picking
        // again.
        m_cur_stage = position;
    }
    // Only the shared pointer moves, not the list, so the stages reference stays valid for the
    // next line.
    m_stageList = std::move(loaded.list);
    m_layout = &stages[static_cast<size_t>(position - 1)];
    m_map_idx = m_layout->m_stage;

    if (diffcult == 0) diffcult = platform::Random::Range(0, 6) + 1;
    PickSeed(diffcult, seed);

    auto& random = Base::RandomSeed::Instance();
    random.Init(seed);
    // Read back after Init, so the seed in use is kept even when 0 was passed in.
    m_seed_init = random.Seed();

    m_deck_count = m_layout->m_deck_count;
    m_hand_count = m_layout->m_hand_count;
    for (const auto& slot : m_layout->m_listSlot) m_slots.AddSlot(slot);
    m_DummyCard.CreateDeck(m_deck_count, test_wild);
    PlayCardInit();
    if (m_layout->m_listHand.empty()) HandCardInit();
    else PredefinedHandInit(m_layout->m_listHand);
    return DealStatus::OK;
}

// A known seed keeps its value and only gives its win rate; seed 0 takes a
// seed from the difficulty's list (or stays 0, and Init makes one).
void BaseStage::PickSeed(int32_t diffcult, int32_t& seed) {
    const Data::DataStageInfo& layout = *m_layout;
    const std::vector<Data::SeedInfo>* chosen = layout.DifficultSeeds(diffcult);
    // A difficulty without its own list falls back to the layout's general seeds.
    if (!chosen) chosen = &layout.m_seeds;

    if (seed != 0) {
        // The chosen list is searched first, then those of difficulties 1 to 6. A seed found in
        // none of them is still used and leaves a win rate of 0.
        if (TryGetWinRate(*chosen, seed, m_seed_win)) return;
        for (int32_t d = 1; d <= 6; ++d) {
            if (TryGetWinRate(*layout.DifficultSeeds(d), seed, m_seed_win)) return;
        }
        return;
    }
    if (chosen->empty()) return;
    const auto& entry = (*chosen)[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(chosen->size())))];
    seed = entry.m_seed;
    m_seed_win = entry.m_win_rate;
}

// Gives each empty slot whose condition passes the test a matching card from the dummy. A slot
// that finds none stays empty, and a later pass may try it again.
template <typename Pass>
void BaseStage::FillSlots(Pass accepts) {
    for (SlotInfo& info : m_slots.Slots()) {
        if (info.card) continue;
        const int32_t kind = info.OriginCardKind();
        const int32_t min = info.OriginCardMin();
        const int32_t max = info.OriginCardMax();
        if (!accepts(kind, min, max)) continue;
        Data::DataCard* found = m_DummyCard.FindNoRandomRange(kind, min, max);
        if (!found) continue;
        CardPtr card = m_DummyCard.Remove(found);
        card->m_isCardFront = !info.origin->m_back;
        card->m_touch_enable = info.origin->m_touch_enable;
        info.card = std::move(card);
    }
}

void BaseStage::PlayCardInit() {
    // Exact cards first so that a looser condition cannot take the only card
    // an exact slot accepts; free slots last.
    FillSlots([](int32_t kind, int32_t min, int32_t max) { return kind >= 1 && min >= 1 && min == max; });
    // Takes what is only partly fixed: a suit without a rank, or a rank range such as 3 to 7.
    FillSlots([](int32_t kind, int32_t min, int32_t max) { return kind >= 1 || min >= 1 || max >= 1; });
    FillSlots([](int32_t, int32_t, int32_t) { return true; });
}

void BaseStage::HandCardInit() {
    // The cap keeps First from being asked for a card once the dummy has run out.
    const int32_t count = std::min(m_hand_count, m_DummyCard.Count());
    for (int32_t i = 0; i < count; ++i) m_HandCard.Add(m_DummyCard.Remove(m_DummyCard.First()));
}

// Every card goes in at position 0 and the top is the last position, so the
// first predefined entry is drawn first and the filler cards come after all
// predefined ones.
void BaseStage::PredefinedHandInit(const std::vector<Data::CARD>& listHand) {
    for (const Data::CARD& entry : listHand) {
        // Entries A, B and one filler f give the stock f, B, A, from which A is drawn first.
        if (Data::DataCard* card = m_DummyCard.FindNo(entry.no)) m_HandCard.Insert(0, m_DummyCard.Remove(card));
    }
    // Negative when the predefined list is longer than the hand count; the loop then adds nothing.
    const int32_t fillers = m_hand_count - static_cast<int32_t>(listHand.size());
    for (int32_t i = 0; i < fillers && m_DummyCard.Count() > 0; ++i) {
        m_HandCard.Insert(0, m_DummyCard.Remove(m_DummyCard.First()));
    }
}

// Writes 0 to winRate on a miss, so an earlier value does not survive a failed search.
bool BaseStage::TryGetWinRate(const std::vector<Data::SeedInfo>& listData, int32_t seed, int32_t& winRate) {
    const auto it = std::find_if(listData.begin(), listData.end(),
                                 [seed](const Data::SeedInfo& info) { return info.m_seed == seed; });
    winRate = it == listData.end() ? 0 : it->m_win_rate;
    return it != listData.end();
}

bool BaseStage::CheckCardCard(const Data::DataCard* card1, const Data::DataCard* card2) {
    if (!card1 || !card2) return false;
    // Wilds are settled before the ranks are compared, because their numbers are no ranks: the
    // wilds made in play carry 0 or 1.
    if (card1->m_card_kind == CARD_KIND::WILD || card2->m_card_kind == CARD_KIND::WILD) return true;
    const int32_t a = card1->m_card_no;
    const int32_t b = card2->m_card_no;
    if (std::abs(a - b) == 1) return true;
    // The difference between King and Ace is 12, so the test above misses this pair.
    return (a == 13 && b == 1) || (a == 1 && b == 13);
}

}  // namespace Lumo::Logic
