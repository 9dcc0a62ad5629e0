#pragma once
// The engine's single entry point. Every request answers through its
// callback before it returns, with a JSON document whose "ret" is 0 on
// success. The manager keeps the stage of the last deal and the undo log of
// the command protocol.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"
#include "engine/logic/BaseStage.h"
#include "engine/logic/Command.h"
#include "engine/logic/DealDocument.h"

namespace Lumo::Logic {

class LogicManager {
public:
    using OnResponse = std::function<void(const nlohmann::json&)>;
    // The deal's callback: the document's text, parsed only when asked (a
    // callback taking the JSON value receives the parsed document).
    using OnDeal = std::function<void(const DealAnswer&)>;

    // Answer "ret" of a play request made before any deal.
    static constexpr int32_t RET_NO_STAGE = -1;

    static LogicManager& Instance();
    // Forgets the stage and the undo log (tests).
    void Reset();

    // Deals a new stage and answers the deal document. A deal that cannot be
    // made (missing, empty or faulty stage list, negative stage, a stack
    // child without a card) answers at once with "ret" set to its DealStatus.
    // The document is written straight from the stage, never built as a JSON
    // value; a deal is never logged for undo.
    void RequestInit(GAME_MODE game_mode, int32_t cur_stage, int32_t diffcult, int32_t seed,
                     const OnDeal& onResponse, bool test_wild = false);
    // Replaces the stage, deals it and empties the undo log.
    DealStatus Init(GAME_MODE game_mode, int32_t cur_stage, int32_t diffcult, int32_t seed, bool test_wild);

    // The 1-based position of the first layout whose m_stage is mapID, for the
    // DAILY, LEVEL and WINNING lists; -1 otherwise.
    int32_t GetStageByMapID(int32_t mapID, GAME_MODE game_mode);

    // Serialises the answer, logs it for undo when it qualifies ("ret" 0 and
    // command 4, 6 or 7), and hands the parsed text to the callback.
    void Response(const nlohmann::json& table, const OnResponse& onResponse);

    int32_t Count() const { return static_cast<int32_t>(m_list_command.size()); }
    BaseStage* Stage() const { return m_stage.get(); }
    // The newest log entry; nullptr when the log is empty.
    const std::string* Last() const { return m_list_command.empty() ? nullptr : &m_list_command.back(); }
    void Remove(const std::string& str);

    bool CheckCardCard(const Data::DataCard* card1, const Data::DataCard* card2) const;
    // Answers a JSON string holding the empty text.
    void Requet(const nlohmann::json& json, const OnResponse& onResponse);

    // The command protocol on the stage of the last deal.
    void RequestInitPlayCard(const OnResponse& onResponse);
    void RequestInitHandCard(const OnResponse& onResponse);
    void RequestHandOpen(const OnResponse& onResponse);
    void RequestSlotTouch(int32_t slotid, const OnResponse& onResponse);
    void RequestAddHand(const OnResponse& onResponse);
    void RequestWildAdd(const OnResponse& onResponse);
    void RequestAIRun(const OnResponse& onResponse);
    void RequestUndo(const OnResponse& onResponse);

private:
    LogicManager() = default;

    // "PlayCard" and "HandCard" of the command protocol's answers (as in the
    // deal document); false when a stack's child slot holds no card.
    bool AddPlayCards(nlohmann::json& table) const;
    void AddHandCards(nlohmann::json& table) const;
    // Runs a playing operation of the stage and answers it with "UndoCount".
    void Play(Command command, const std::function<void(nlohmann::json&)>& operation, const OnResponse& onResponse);
    void AnswerFailure(int32_t ret, Command command, const OnResponse& onResponse);

    std::vector<std::string> m_list_command;  // undo log, oldest first
    std::string m_deal_text;                  // the last deal document; its capacity is reused
    std::unique_ptr<BaseStage> m_stage;
};

}  // namespace Lumo::Logic
