/*
 * Keeps one stage and a log of the serialised answers that can be undone, and turns requests into
 * JSON answers. A deal goes through Init and is then written as text into a reused buffer, while
 * the other answers go through Response, which serialises, logs and delivers them in that order.
 * The log belongs to the stage, so replacing or resetting the stage empties it too. The card
 * writers read the stage without checking it, so their callers must first make sure that one
 * exists.
 */
#include "engine/logic/LogicManager.h"

#include <algorithm>

#include "engine/data/StageListLoader.h"
#include "engine/logic/Command.h"
#include "engine/util/JsonWrapper.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace Lumo::Logic {

using Json = nlohmann::json;

// The instance is built on the first call, and the language guarantees that this happens once even
// with several threads. The members themselves take no lock.
LogicManager& LogicManager::Instance() {
    static LogicManager instance;
    return instance;
}

void LogicManager::Reset() {
    m_stage.reset();
    m_list_command.clear();
}

DealStatus LogicManager::Init(GAME_MODE game_mode, int32_t cur_stage, int32_t diffcult, int32_t seed, bool test_wild) {
    // The assignment destroys the previous stage, so pointers obtained from Stage() before this
    // call are no longer valid. The new stage stays in place even when its deal fails; only Reset
    // leaves the manager without one.
    m_stage = BaseStage::NEW(game_mode, cur_stage);
    const DealStatus status = m_stage->Init(diffcult, seed, test_wild);
    // The old log belongs to the replaced stage, whether or not this deal succeeded.
    m_list_command.clear();
    return status;
}

void LogicManager::RequestInit(GAME_MODE game_mode, int32_t cur_stage, int32_t diffcult, int32_t seed,
                               const OnDeal& onResponse, bool test_wild) {
    const DealStatus status = Init(game_mode, cur_stage, diffcult, seed, test_wild);
    if (status != DealStatus::OK) {
        DealDocument::WriteFailure(static_cast<int32_t>(status), m_deal_text);
    } else if (!DealDocument::Write(*m_stage, m_deal_text)) {
        DealDocument::WriteFailure(static_cast<int32_t>(DealStatus::CHILD_SLOT_EMPTY), m_deal_text);
    }
    if (onResponse) onResponse(DealAnswer(m_deal_text));
}

// Lists the cards slot by slot. A card in a child slot is left out of the top level and appears
// under its parent's "Child" instead, so that it isn't reported twice.
bool LogicManager::AddPlayCards(Json& table) const {
    bool complete = true;
    Json cards = Json::array();
    const SlotList& slots = m_stage->m_slots;
    for (const SlotInfo& info : slots.Slots()) {
        if (info.origin->m_child || !info.card) continue;
        Json entry = info.card->DataHash();
        entry["SlotID"] = info.slot.m_id;
        if (!info.origin->m_child_slot.empty()) {
            Json children = Json::array();
            for (int32_t childId : info.origin->m_child_slot) {
                const SlotInfo* child = slots.FindSlot(childId);
                if (!child || !child->card) {
                    LUMO_LOG_ERROR(platform::Format("Slot {0} holds a card but its child slot {1} holds none",
                                                    info.slot.m_id, childId));
                    // A missing child is logged and skipped but doesn't stop the listing. The
                    // table still receives the other cards, and the false result tells the caller
                    // that a stack is incomplete.
                    complete = false;
                    continue;
                }
                children.push_back(child->card->DataHash());
            }
            entry["Child"] = std::move(children);
        }
        cards.push_back(std::move(entry));
    }
    table["PlayCard"] = std::move(cards);
    return complete;
}

void LogicManager::AddHandCards(Json& table) const {
    Json cards = Json::array();
    const auto& stock = m_stage->m_HandCard.Cards();
    for (size_t i = 0; i < stock.size(); ++i) {
        Json entry = stock[i]->DataHash();
        // The position is the card's index in the stage's hand, starting at 0, so it holds only
        // until that hand changes.
        entry["HandPos"] = static_cast<int32_t>(i);
        cards.push_back(std::move(entry));
    }
    table["HandCard"] = std::move(cards);
}

void LogicManager::AnswerFailure(int32_t ret, Command command, const OnResponse& onResponse) {
    Response({{"ret", ret}, {"Command", ToInt(command)}}, onResponse);
}

int32_t LogicManager::GetStageByMapID(int32_t mapID, GAME_MODE game_mode) {
    if (game_mode != GAME_MODE::DAILY && game_mode != GAME_MODE::LEVEL && game_mode != GAME_MODE::WINNING) return -1;
    const auto loaded = Data::StageListLoader::Instance().Load(game_mode);
    if (!loaded) return -1;
    const auto& stages = loaded.list->m_listStage;
    for (size_t i = 0; i < stages.size(); ++i) {
        // The scan stops at the first match, so a later duplicate of the same map id is not found.
        // A match at index 4 gives stage 5.
        if (stages[i].m_stage == mapID) return static_cast<int32_t>(i + 1);
    }
    return -1;
}

// A missing "ret" or "Command" reads as -1, which keeps the answer out of the log. The entry is
// pushed before the callback runs, so a callback that asks for Count() or Last() already sees it.
void LogicManager::Response(const Json& table, const OnResponse& onResponse) {
    const std::string text = table.dump();
    const int32_t command = JsonWrapper::GetInt(table, "Command", -1);
    const bool undoable = command == ToInt(Command::HAND_OPEN) || command == ToInt(Command::TRASH_WILD_ADD) ||
                          command == ToInt(Command::SLOT_TOUCH);
    if (JsonWrapper::GetInt(table, "ret", -1) == 0 && undoable) m_list_command.push_back(text);
    // The callback sees what a reader of the logged text would see.
    if (onResponse) onResponse(Json::parse(text));
}

// Needs the exact serialised text, and searches from the oldest entry, so of several equal entries
// the oldest goes. The others keep their order; text that isn't in the log changes nothing.
void LogicManager::Remove(const std::string& str) {
    const auto it = std::find(m_list_command.begin(), m_list_command.end(), str);
    if (it != m_list_command.end()) m_list_command.erase(it);
}

bool LogicManager::CheckCardCard(const Data::DataCard* card1, const Data::DataCard* card2) const {
    return BaseStage::CheckCardCard(card1, card2);
}

// The argument is ignored, and neither the stage nor the log is touched.
void LogicManager::Requet(const Json& /*json*/, const OnResponse& onResponse) {
    if (onResponse) onResponse(Json(""));
}

}  // namespace Lumo::Logic
