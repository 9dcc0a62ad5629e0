/*
 * Keeps a deal's play cards and waste as two lists of shared cards, so a move between them hands
 * over the same object.
 */
#include "battle/SurvivalGameBoard.h"

#include <algorithm>

namespace Battle::Survival {

void SurvivalGameBoard::Initialize(const AppDefine::InitResult& stageRawData) {
    playCards.clear();
    wasteCards.clear();
    for (const auto& raw : stageRawData.PlayCard)
        playCards.push_back(std::make_shared<AppDefine::CardData>(AppDefine::CardData::Parse(raw, 0)));
    beginPlayCardCount = static_cast<int32_t>(playCards.size());
}

void SurvivalGameBoard::AddCardToPlay(const std::shared_ptr<AppDefine::CardData>& card) {
    // Cards are compared by pointer, not by id: another object with the same id would be added as
    // well. A card found in neither list simply joins the play cards.
    std::erase(wasteCards, card);
    if (std::find(playCards.begin(), playCards.end(), card) == playCards.end()) playCards.push_back(card);
}

bool SurvivalGameBoard::OnTouchPlayCard(int32_t cardID) {
    auto it = std::find_if(playCards.begin(), playCards.end(), [&](const auto& card) { return card->id == cardID; });
    if (it == playCards.end()) return false;
    wasteCards.insert(wasteCards.begin(), *it);
    playCards.erase(it);
    return true;
}

void SurvivalGameBoard::ClearBoard() {
    playCards.clear();
    wasteCards.clear();
}

}  // namespace Battle::Survival
