#pragma once
// A legal action stream for a deal, played the way a hurried person plays:
// any uncovered card that fits the waste, else a stock card, until neither.
// As in the game, the deal's own first turn of the stock is not in it.

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data/StageListLoader.h"
#include "engine/logic/BaseStage.h"
#include "platform/storage/Resources.h"

namespace backend_test {

// The deals come from the game's own stage lists, as on the server.
inline void UseGameStageLists() {
    Lumo::Data::StageListLoader::Instance().SetTextSource(
        [](std::string_view name) { return platform::Resources::LoadText(name); });
}

struct Played {
    nlohmann::json actions = nlohmann::json::array();
    int remainCard = 0;
    int plays = 0;
};

inline Played PlayGreedy(int32_t stage, int32_t difficult, int32_t seed, int maxActions = 1000) {
    using Lumo::Logic::BaseStage;
    auto board = BaseStage::NEW(Lumo::GAME_MODE::BATTLE, stage);
    Played played;
    if (board->Init(difficult, seed, false) != Lumo::Logic::DealStatus::OK) return played;
    int32_t lowest = std::numeric_limits<int32_t>::max();
    for (const auto& slot : board->m_slots.Slots())
        if (slot.card) lowest = std::min(lowest, slot.card->m_card_seq_id);
    for (const auto& card : board->m_HandCard.Cards()) lowest = std::min(lowest, card->m_card_seq_id);
    // The deal turns the first stock card; the stream starts after it.
    if (board->m_HandCard.Count() > 0) {
        nlohmann::json opening = nlohmann::json::object();
        board->HandOpenHash(opening);
    }
    for (int n = 0; n < maxActions; ++n) {
        nlohmann::json answer = nlohmann::json::object();
        bool moved = false;
        for (const auto& slot : board->m_slots.Slots()) {
            if (!slot.card || !slot.card->m_touch_enable ||
                !BaseStage::CheckCardCard(slot.card.get(), board->m_TrashCard.Last()))
                continue;
            const int32_t id = slot.card->m_card_seq_id, rank = slot.card->m_card_no;
            board->SlotTouchHash(slot.slot.m_id, answer);
            played.actions.push_back({{"type", 2}, {"cardNum", rank}, {"cardID", id - lowest + 1}, {"idleSec", 0.0}});
            ++played.plays;
            moved = true;
            break;
        }
        if (!moved) {
            if (board->m_HandCard.Count() == 0) break;
            const int32_t rank = board->m_HandCard.Last()->m_card_no;
            board->HandOpenHash(answer);
            played.actions.push_back({{"type", 1}, {"cardNum", rank}, {"cardID", 0}, {"idleSec", 0.0}});
        }
    }
    for (const auto& slot : board->m_slots.Slots()) played.remainCard += slot.card ? 1 : 0;
    return played;
}

}  // namespace backend_test
