#pragma once
// A bare card-list model of one Survival board. The Survival flow does not
// drive it (the game scene's own board plays the stages); it keeps the play
// cards and the waste of a deal document.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/define/CardData.h"
#include "app/define/InitResult.h"

namespace Battle::Survival {

class SurvivalGameBoard {
public:
    std::vector<std::shared_ptr<AppDefine::CardData>> playCards;
    std::vector<std::shared_ptr<AppDefine::CardData>> wasteCards;  // the front is the top
    int32_t beginPlayCardCount = 0;

    // Empties both lists and takes every play card of the deal.
    void Initialize(const AppDefine::InitResult& stageRawData);
    // A waste card back onto the board, never twice.
    void AddCardToPlay(const std::shared_ptr<AppDefine::CardData>& card);
    // The play card with that id to the top of the waste; false when none.
    bool OnTouchPlayCard(int32_t cardID);
    bool OnTouchStock() { return true; }
    void ClearBoard();
    void DealPlayCards() {}
    void DealStockPile() {}
    void DealWaste() {}
};

}  // namespace Battle::Survival
