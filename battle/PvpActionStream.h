#pragma once
// The own action stream of a PvP game: each action joins a send queue, and
// a write carries the whole stream (every action so far, the score, the
// seconds and cards left), replacing the node. At most one write is in
// flight; actions made meanwhile go out with the next one. A write that
// fails during play is made again after a short pause, so the last move is
// not lost when no further move follows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/PvpInfo.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/scene/Component.h"

class PvpActionStream : public platform::ComponentOf<PvpActionStream> {
public:
    static constexpr float kRetrySeconds = 0.5f;

    struct Snapshot {
        int32_t score = 0;
        float remainSec = 60;
        int32_t remainCard = 52;
        int32_t lowestCardId = 1;  // the deal's lowest card id: card ids go out relative to it
    };

    // Play starts: a fresh stream at `path`, an empty queue.
    void Begin(platform::cloud::DatabaseClient* db, std::string path);
    // Play ends: failed writes are no longer made again.
    void End();
    // One own action, with the game as it stands after it.
    void Push(AiCardActionInfo action, const Snapshot& now);

    const Battle::PvP::PlayerSync& myActions() const { return m_myActions; }
    bool syncInProgress() const { return m_syncInProgress; }
    bool hasQueued() const { return !m_syncQueue.empty(); }
    int writesStarted() const { return m_writes; }

private:
    void SyncToFireBase();

    platform::cloud::DatabaseClient* m_db = nullptr;
    std::string m_path;
    bool m_playing = false;
    Battle::PvP::PlayerSync m_myActions;
    std::vector<AiCardActionInfo> m_syncQueue;
    Snapshot m_now;
    bool m_syncInProgress = false;
    int m_writes = 0;
    uint64_t m_generation = 0;  // a write of an earlier game is not acted on
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
