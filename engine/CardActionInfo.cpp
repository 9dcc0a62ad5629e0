/*
 * Flattens a search node's action and its think time into a record; rank and id stay 0 unless a
 * card was played.
 */
#include "engine/CardActionInfo.h"

#include "engine/DecisionNode.h"

AiCardActionInfo AiCardActionInfo::Parse(const AIAction& aiAction, float delay) {
    AiCardActionInfo info;
    info.type = static_cast<int32_t>(aiAction.actionType);
    if (aiAction.actionType == ActionType::PLAY_CARD_TOUCH && aiAction.targetCard) {
        info.cardNum = aiAction.targetCard->CardNo;
        info.cardID = aiAction.targetCard->CardID;
    }
    info.idleSec = delay;
    return info;
}
