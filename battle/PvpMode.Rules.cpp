// PvpMode's rules: the deal difficulty of a room, the AI opponent and its
// grade, the local winner when the room's result is late, and the rematch
// count. Also the app's own player and the registered hooks.

#include <algorithm>

#include "app/config/BattleConfig.h"
#include "app/data/AppDataMgr.h"
#include "app/define/GamePlayingData.h"
#include "app/season/BattleSeasonManager.h"
#include "app/util/GameUtils.h"
#include "battle/PvpActionStream.h"
#include "battle/PvpGameHooks.h"
#include "battle/PvpMode.h"
#include "engine/data/DataStageInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "services/Vexa_AppHelper.h"

using State = PvpMode::State;
using Battle::PvP::PlayerSync;

// A room whose owner is not named yet belongs to nobody; without the empty test, a blank own id
// would match it.
bool PvpMode::IsRoomOwner() const {
    if (!info) return false;
    const std::string& owner = info->pvpSync.roomData.owner;
    return !owner.empty() && owner == m_player->BattleUUID();
}

// The first row for the grade decides. A row with min 2 and max 4 draws from Range(2, 5), giving
// 2, 3 or 4; a row whose max is not above its min always gives min. A grade without a row gets 1.
int32_t PvpMode::GetPvpDifficulty(int32_t userGrade) const {
    for (const auto& row : m_player->PvpConfig().stageDifficult) {
        if (row.grade != userGrade) continue;
        if (row.max <= row.min) return row.min;
        return platform::Random::Range(row.min, row.max + 1);  // both ends included
    }
    return 1;
}

// The draw r runs from 0 to 99. On days 2 and 3 the AI has grade 1 in 70 of 100 cases and grade 2
// in the rest. From day 4 on the shares are 40 for grade 1, 10 for grade 2 and 50 for grade 3. Dev
// mode ignores the day and draws 1 to 3 evenly.
int32_t PvpMode::GetPvpAIGrade(int32_t day) const {
    if (m_player->DevMode()) return platform::Random::Range(1, 4);
    if (day <= 1) return 1;
    const int r = platform::Random::Range(0, 100);
    if (day <= 3) return r < 70 ? 1 : 2;
    if (r < 40) return 1;
    return r < 50 ? 2 : 3;
}

// Fills the room record locally with what the server would have sent, so the game reads an AI
// match from the same fields as a match against a person. Needs `info` to be set.
void PvpMode::ReadyForVsAI() {
    auto& room = info->pvpSync.roomData;
    const int32_t grade = m_player->BattleGrade();
    room.grade = grade;
    if (const Lumo::Data::DataStageInfo* stage = m_player->RandomBattleStage()) {
        room.stage = stage->m_stage;
        room.difficult = GetPvpDifficulty(grade);
        // The seed is picked for the difficulty, so the difficulty has to be drawn first.
        room.seed = stage->GetRandomSeedByDifficult(room.difficult);
    } else {
        LUMO_LOG_ERROR("[PVP][FALLBACK_AI] no battle stage for the AI game");
    }
    const int32_t day = m_player->TodaysCountInBattleSeason();
    info->isVersusAI = true;
    info->aiUID = m_player->CreateAIName();
    info->aiGrade = GetPvpAIGrade(day);
    // A streak of two or more moves the AI one step the other way.
    const int32_t streak = Game() ? Game()->PvpWinState() : 0;
    info->aiDifficulty = grade;
    // At grade 3, two wins in a row give 4 and two losses give 2. The limits keep grade 5 at 5
    // after wins and grade 1 at 1 after losses.
    if (streak >= 2) info->aiDifficulty = std::min(grade + 1, 5);
    else if (streak <= -2) info->aiDifficulty = std::max(grade - 1, 1);
    info->aiCleared = false;
    // Cleared whole, so that nothing of a person met in the room earlier, such as the state, stays
    // with the AI.
    room.otherData = {};
    room.otherData.uid = info->aiUID;
    room.otherData.name = info->aiUID;
    room.otherData.grade = info->aiGrade;
    // Comes last, because it hands `info` to the game.
    StartPvp();
}

Battle::PvP::BattleResult PvpMode::OutcomeVersusPerson(const PlayerSync& mine, const PlayerSync& theirs) {
    using Battle::PvP::BattleResult;
    auto byScore = [&] {
        return mine.score > theirs.score ? BattleResult::WIN : mine.score < theirs.score ? BattleResult::LOSE
                                                                                         : BattleResult::DRAW;
    };
    if (mine.remainCard == 0 && theirs.remainCard > 0) return BattleResult::WIN;
    if (mine.remainCard > 0 && theirs.remainCard == 0) return BattleResult::LOSE;
    if (mine.remainCard == 0 && theirs.remainCard == 0) {
        if (mine.remainSec > theirs.remainSec) return BattleResult::WIN;
        if (mine.remainSec < theirs.remainSec) return BattleResult::LOSE;
    }
    return byScore();
}

// Unlike a match against a person, seconds left play no part: if both or neither cleared the
// board, the score alone decides.
Battle::PvP::BattleResult PvpMode::OutcomeVersusAI(bool playerCleared, bool aiCleared, int32_t score,
                                                   int32_t aiScore) {
    using Battle::PvP::BattleResult;
    if (playerCleared && !aiCleared) return BattleResult::WIN;
    if (!playerCleared && aiCleared) return BattleResult::LOSE;
    return score > aiScore ? BattleResult::WIN : score < aiScore ? BattleResult::LOSE : BattleResult::DRAW;
}

// Decides the match on this device when the wait for the room's result runs out or the result
// report fails. It writes the verdict into the room record, where the game looks for the server's.
void PvpMode::SelectWinnerByLocalData() {
    using Battle::PvP::BattleResult;
    if (!info) return;
    AppDefine::GamePlayingData* playing = m_player->Playing();
    const PlayerSync& mine = info->pvpSync.myActions;
    const std::optional<PlayerSync>& theirs = info->pvpSync.otherActions;

    // Only what this device saw is trusted of the opponent: its cards left
    // and its score from our replay of its stream, its seconds within the clock.
    PlayerSync them;
    BattleResult outcome = BattleResult::WIN;
    // An opponent whose stream never arrived loses. It is given 80 percent of the own score,
    // rounded down: 1001 gives 800.
    if (!theirs) {
        LUMO_LOG_ERROR(">>>>>>>>>>>>>>>>>>>ERROR<<<<<<<<<<<<<<<<<<<<<");
        if (playing) playing->pvpOtherScore = static_cast<int32_t>(mine.score * 0.8);
    } else {
        // The count first: the game replays what of the stream it had not shown yet, score included.
        const PvpGame* game = Game();
        const int32_t replayed = game ? game->OpponentRemainPlayCardCount() : -1;
        them.score = playing ? playing->pvpOtherScore : 0;
        // A negative count means there is no opponent board to go by; the stream's own count then
        // stands in, held within 0 to 52.
        them.remainCard = replayed >= 0 ? replayed : std::clamp(theirs->remainCard, 0, 52);
        them.remainSec = std::clamp(theirs->remainSec, 0.0f, 60.0f);
        outcome = OutcomeVersusPerson(mine, them);
    }
    // The outcome was judged by the stream's score, so the game's record takes the same number.
    if (playing) playing->score = mine.score;
    if (outcome == BattleResult::WIN) {
        SetLocalWinner(m_player->BattleUUID(), mine);
        if (playing) playing->pvpWinnerRemainSec = mine.remainSec;
    } else if (outcome == BattleResult::LOSE) {
        SetLocalWinner(info->pvpSync.roomData.otherData.uid, them);
        if (playing) playing->pvpWinnerRemainSec = them.remainSec;
    } else {
        // The word "draw" stands where a winner's id would be.
        info->pvpSync.roomData.winner.uid = "draw";
    }
    // The winner must be written before this, because entering RESULT calls PvpFinish, which reads
    // it.
    ChangeState(State::RESULT);
}

void PvpMode::SetLocalWinner(const std::string& uid, const PlayerSync& winnerResult) {
    auto& winner = info->pvpSync.roomData.winner;
    winner.uid = uid;
    winner.score = winnerResult.score;
    winner.remainSec = winnerResult.remainSec;
    winner.remainCard = winnerResult.remainCard;
}

// Outside RESULT, or without a match, it returns and OnResult is not called. A rematch already
// closed is answered at once with code -1 and no server call. Otherwise OnResult gets the parsed
// answer, or nothing when the answer text is empty.
void PvpMode::RequestRematchReq(std::function<void(std::optional<FirebaseFuncResult>)> OnResult) {
    if (m_currentState != State::RESULT || !info) return;
    if (info->pvpSync.roomData.rematch.state == "close") {
        FirebaseFuncResult closed;
        closed.code = -1;
        if (OnResult) OnResult(closed);
        return;
    }
    Call("pvp-callRematchReq", {{"uid", m_player->BattleUUID()}, {"muid", info->muid}},
         [OnResult = std::move(OnResult)](const std::string& text) {
             if (OnResult) OnResult(text.empty() ? std::nullopt : FirebaseFuncResult::Parse(text));
         });
}

// The limit holds for the last counted opponent only; a different one may always be played again.
bool PvpMode::IsRematchableUser() const {
    if (!info) return false;
    if (info->pvpSync.roomData.otherData.uid != prevRematchOtherUID) return true;
    return prevRematchCount < kRematchLimit;
}

// A new opponent starts at 1, since the rematch being counted is already the first. Rematches
// against A, A, B, A give 1, 2, 1, 1, because only the latest opponent is remembered.
void PvpMode::AddRematchCount() {
    if (!info) return;
    const std::string& other = info->pvpSync.roomData.otherData.uid;
    if (other == prevRematchOtherUID) {
        ++prevRematchCount;
        return;
    }
    prevRematchOtherUID = other;
    prevRematchCount = 1;
}

void PvpMode::ClearRematchCount() {
    prevRematchCount = 0;
    prevRematchOtherUID.clear();
}

// ---- the app's player

namespace {

// Looks the app's singletons up again on each call, so it can be built before they exist. Where
// one may be absent, the answer is a fallback: grade 1, no dev mode, an empty config or null.
// Callers therefore test the pointers they get from Functions, Playing and RandomBattleStage.
class AppPvpPlayer : public PvpPlayer {
public:
    std::string BattleUUID() const override { return GameUtils::GetBattleUUID(); }
    std::string BattleNickName() const override { return GameUtils::GetBattleNickName(); }
    int32_t BattleGrade() const override {
        return AppDataMgr::isExist() ? AppDataMgr::Instance().NowUserBattleGrade() : 1;
    }
    std::string CreateAIName() const override { return GameUtils::CreateAIName(); }
    bool DevMode() const override {
        const Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
        return helper && helper->DevMode();
    }
    platform::cloud::FunctionsClient* Functions() const override {
        Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
        return helper ? helper->firebaseFuncs() : nullptr;
    }
    const Config::Battle::Pvp& PvpConfig() const override {
        // Static, because the method returns a reference that must outlive the call.
        static const Config::Battle::Pvp none;
        return AppDataMgr::isExist() ? AppDataMgr::Instance().battleConfig.pvp : none;
    }
    int32_t TodaysCountInBattleSeason() const override {
        return BattleSeasonManager::Instance().GetTodaysCountInBattleSeason();
    }
    AppDefine::GamePlayingData* Playing() const override {
        // The pointer is borrowed from AppDataMgr, which keeps ownership.
        return AppDataMgr::isExist() ? AppDataMgr::Instance().Data_Playing.get() : nullptr;
    }
    const Lumo::Data::DataStageInfo* RandomBattleStage() const override {
        MatchManager* manager = MatchManager::InstanceOrNull();
        return manager ? manager->GetRandomBattleStage() : nullptr;
    }
};

// Returns a reference to the static pointer, so one function serves both the setter and the
// getter. Being local, it is ready on first use, whatever order other statics are set up in.
PvpGame*& RegisteredGame() {
    static PvpGame* game = nullptr;
    return game;
}
PvpMatchingOverlay*& RegisteredOverlay() {
    static PvpMatchingOverlay* overlay = nullptr;
    return overlay;
}

}  // namespace

std::unique_ptr<PvpPlayer> PvpPlayer::FromApp() { return std::make_unique<AppPvpPlayer>(); }

namespace PvpHooks {

// Stores the bare pointer without owning it. A later call replaces it and null withdraws it, so
// the game scene must do that before its object dies.
void SetGame(PvpGame* game) { RegisteredGame() = game; }
PvpGame* Game() { return RegisteredGame(); }
void SetOverlay(PvpMatchingOverlay* overlay) { RegisteredOverlay() = overlay; }
PvpMatchingOverlay* Overlay() { return RegisteredOverlay(); }

}  // namespace PvpHooks
