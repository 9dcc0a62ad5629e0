/*
 * Moves own actions from a queue into a growing record and writes that record whole to the
 * database. Push queues an action and tries to send; the write's callback sends what queued up
 * meanwhile, or arms the retry after a failure. Begin must come first, since nothing is sent
 * without a database client.
 */
#include "battle/PvpActionStream.h"

#include "platform/core/Log.h"

void PvpActionStream::Begin(platform::cloud::DatabaseClient* db, std::string path) {
    m_db = db;
    m_path = std::move(path);
    m_playing = true;
    m_myActions = {};
    m_syncQueue.clear();
    m_syncInProgress = false;
    ++m_generation;
    CancelInvoke("retry");
}

void PvpActionStream::End() {
    m_playing = false;
    CancelInvoke("retry");
}

void PvpActionStream::Push(AiCardActionInfo action, const Snapshot& now) {
    // Ids go out counted from 1: with a lowest id of 53, card 60 is sent as 8.
    action.cardID = action.cardID - now.lowestCardId + 1;
    m_now = now;
    m_syncQueue.push_back(action);
    SyncToFireBase();
}

void PvpActionStream::SyncToFireBase() {
    if (!m_db || m_syncInProgress) return;
    // The actions join the record before the write, so a retry resends them even when the queue is
    // empty.
    for (const auto& action : m_syncQueue) m_myActions.actions.push_back(action);
    m_syncQueue.clear();
    m_myActions.score = m_now.score;
    m_myActions.remainSec = m_now.remainSec;
    m_myActions.remainCard = m_now.remainCard;
    m_syncInProgress = true;
    ++m_writes;
    const uint64_t generation = m_generation;
    m_db->SetRawJsonValue(m_path, m_myActions.ToJson(), [this, alive = std::weak_ptr<int>(m_alive), generation](const platform::cloud::Error& error) {
        // The alive test comes first, because the generation is a member and cannot be read once
        // the object is gone.
        if (alive.expired() || generation != m_generation) return;
        m_syncInProgress = false;
        if (error && m_playing) {
            LUMO_LOG_ERROR("[PVP] action stream write failed: " + error.message);
            if (!m_syncQueue.empty()) return SyncToFireBase();
            Invoke("retry", [this] { SyncToFireBase(); }, kRetrySeconds);
            return;
        }
        if (!m_syncQueue.empty()) SyncToFireBase();
    });
}
