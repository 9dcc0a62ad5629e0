// The command protocol's requests: each runs one stage operation on the stage
// of the last deal and answers it through Response.

#include "engine/logic/LogicManager.h"

#include "engine/logic/Command.h"

namespace Lumo::Logic {

using Json = nlohmann::json;

void LogicManager::RequestInitPlayCard(const OnResponse& onResponse) {
    if (!m_stage) return AnswerFailure(RET_NO_STAGE, Command::PLAYCARD_INIT, onResponse);
    Json table = {{"ret", 0}, {"Command", ToInt(Command::PLAYCARD_INIT)}};
    AddPlayCards(table);
    Response(table, onResponse);
}

void LogicManager::RequestInitHandCard(const OnResponse& onResponse) {
    if (!m_stage) return AnswerFailure(RET_NO_STAGE, Command::HANDCARD_INIT, onResponse);
    Json table = {{"ret", 0}, {"Command", ToInt(Command::HANDCARD_INIT)}};
    AddHandCards(table);
    Response(table, onResponse);
}

// The operation is expected to fill in "ret" and "Command" itself; `command` serves only the
// answer given when there is no stage. "UndoCount" is read before Response appends this answer to
// the log, so it counts the earlier entries: the first logged play after a deal reports 0,
// although Count() is 1 by the time the callback runs.
void LogicManager::Play(Command command, const std::function<void(Json&)>& operation, const OnResponse& onResponse) {
    if (!m_stage) return AnswerFailure(RET_NO_STAGE, command, onResponse);
    Json table = Json::object();
    operation(table);
    table["UndoCount"] = Count();
    Response(table, onResponse);
}

void LogicManager::RequestHandOpen(const OnResponse& onResponse) {
    Play(Command::HAND_OPEN, [this](Json& table) { m_stage->HandOpenHash(table); }, onResponse);
}

void LogicManager::RequestSlotTouch(int32_t slotid, const OnResponse& onResponse) {
    Play(Command::SLOT_TOUCH, [this, slotid](Json& table) { m_stage->SlotTouchHash(slotid, table); }, onResponse);
}

void LogicManager::RequestAddHand(const OnResponse& onResponse) {
    Play(Command::HAND_CARD_ADD, [this](Json& table) { m_stage->AddHand5(table); }, onResponse);
}

void LogicManager::RequestWildAdd(const OnResponse& onResponse) {
    Play(Command::TRASH_WILD_ADD, [this](Json& table) { m_stage->WildAddHash(table); }, onResponse);
}

// Without a stage this fails under the SLOT_TOUCH code, the same one RequestSlotTouch uses.
void LogicManager::RequestAIRun(const OnResponse& onResponse) {
    Play(Command::SLOT_TOUCH, [this](Json& table) { m_stage->AIRun(table); }, onResponse);
}

void LogicManager::RequestUndo(const OnResponse& onResponse) {
    // The log only ever holds answers of the current stage, so it is empty
    // before any deal too.
    if (m_list_command.empty() || !m_stage) {
        // With no "Command" and a nonzero "ret", this answer can't enter the log.
        Response({{"ret", 1}}, onResponse);
        return;
    }
    // The text must be moved out before pop_back destroys the entry, because it is needed twice
    // below: parsed for the stage and returned as "Json".
    const std::string text = std::move(m_list_command.back());
    m_list_command.pop_back();
    Json table = Json::object();
    // With exceptions turned off, unparsable text would reach the stage as a discarded value
    // instead of throwing.
    m_stage->Undo(table, Json::parse(text, nullptr, false));
    table["ret"] = 0;
    table["Command"] = ToInt(Command::UNDO);
    table["Json"] = text;
    // The undone entry is already gone here, so undoing with three entries logged reports 2.
    // Response doesn't log UNDO, so an undo can't itself be undone.
    table["UndoCount"] = Count();
    Response(table, onResponse);
}

}  // namespace Lumo::Logic
