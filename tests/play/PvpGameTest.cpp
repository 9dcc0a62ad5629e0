// A PvP game in the real game scene, headless, against a stand-in match: the
// start deals both boards, the own moves go out relative to the deal, the
// opponent's come back one per frame, and every end of play (clear, clock,
// pause, the AI) finishes the game once with the right result.

#include "play/GameBoard.h"
#include "play/InGameMgr.Battle.h"

#include <map>

#include "app/ui/CommonUi.h"
#include "app/util/GameUtils.h"
#include "backend/battle/PvpReplay.h"
#include "battle/PvpGameHooks.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "platform/scene/Object.h"
#include "platform/ui/Text.h"
#include "play/BattleResultScreen.h"
#include "engine/data/StageListLoader.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using Battle::PvP::BattleResult;
using State = InGameMgr::GameState;
using Alarm = InGameMgr::AlarmState;

namespace {

class FakeMatch : public IPvpMatch {
public:
    std::shared_ptr<Battle::PvP::Info> PvpInfo() override { return info; }
    void OnGameClearByPlayer() override { ++clears; }
    void OnGameOverByTimeout() override { ++timeouts; }
    void OnAppPauseTimeout() override { ++pauseTimeouts; }
    void QuitPvp() override { ++quits; }
    void PvpSyncToServer(const AiCardActionInfo& action) override { sent.push_back(action); }
    void PrepareRematch(const std::string&, std::function<void()>) override {}

    std::shared_ptr<Battle::PvP::Info> info = std::make_shared<Battle::PvP::Info>();
    int clears = 0, timeouts = 0, pauseTimeouts = 0, quits = 0;
    std::vector<AiCardActionInfo> sent;
};

class OnlineServices : public AppServices {
public:
    bool isInternetConnected() const override { return online; }
    int GetCloudVariable(const std::string& name) const override {
        auto it = cloud.find(name);
        return it == cloud.end() ? 0 : it->second;
    }
    void SetCloudVariable(const std::string& name, int value) override { cloud[name] = value; }
    bool online = true;
    std::map<std::string, int> cloud;
};

class RecordingResult : public platform::Component, public IBattleResultScreen {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetPvpResult(int32_t result, bool withAI) override {
        results.push_back(static_cast<BattleResult>(result));
        againstAI = withAI;
        winnerRemainSec = AppDataMgr::Instance().Data_Playing->pvpWinnerRemainSec;  // the clear time's source
    }
    void SetSurvivalResult(int32_t, int32_t, int32_t) override {}
    std::vector<BattleResult> results;
    bool againstAI = false;
    float winnerRemainSec = -1;
};

class RecordingHud : public platform::Component, public IGameMainUi {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void RefreshUi() override {}
    void RefreshTopUi() override {}
    void RefreshPlayInfoUi() override {}
    void RefreshTierUI() override {}
    void RefreshThemeNotiIcon() override {}
    void ChangeGameBgSkin() override {}
    void SetActiveUndoButton(bool) override {}
    void SetActiveBattleGrade(bool) override {}
    void SetActivePvpBoard(bool show) override { pvpBoard = show; }
    void FadeOutTopBar(float, float) override {}
    platform::Transform* ScorePivot() override { return nullptr; }
    platform::Transform* StockAnchor() override { return nullptr; }
    platform::Transform* WasteAnchor() override { return nullptr; }
    void RefreshPvpRemainTime(float remainSec) override { shownSeconds = remainSec; }
    void ShowPvpDisconnected(bool show) override { disconnected = show; }
    void SetInteractableBattleUndo(bool usable) override { undoUsable = usable; }
    void SetBattleUndoPrice(int price) override { undoPrice = price; }

    bool pvpBoard = false, disconnected = false, undoUsable = false;
    float shownSeconds = -1;
    int undoPrice = -1;
};

// A start notice that waits for its end to be told, or for being closed from outside.
class HeldNotice : public platform::Component, public IPvpStartNotice {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void Show(const std::string& name, int, const std::string& otherName, int, std::function<void()> onFinish) override {
        shownNames = name + " vs " + otherName;
        finish = std::move(onFinish);
        gameObject().SetActive(true);
    }
    std::string shownNames;
    std::function<void()> finish;
};

class RecordingBanner : public platform::Component, public IBattleOverPopup {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void ShowPopup(const std::string& spriteName) override { sprites->push_back(name + ":" + spriteName); }
    std::string name;
    std::vector<std::string>* sprites = nullptr;
};

class PvpGameTest : public GameSceneFixture {
protected:
    static constexpr int kUndoStep = 30;

    void SetUp() override {
        GameSceneFixture::SetUp();
        AppServices::Set(&services);
        AddInGameSceneBuilder([this](platform::Scene& scene, InGameMgr& game) {
            hud = &scene.CreateGameObject("Hud").AddComponent<RecordingHud>();
            game.Ui_MainMenu = hud;
            result = &scene.CreateGameObject("BattleResult").AddComponent<RecordingResult>();
            result->gameObject().SetActive(false);
            game.UI_BattleResult = &result->gameObject();
            for (auto [slot, bannerName] : {std::pair{&game.UI_BattleOverWin, "win"}, std::pair{&game.UI_BattleOverLose, "lose"}}) {
                auto& banner = scene.CreateGameObject(bannerName).AddComponent<RecordingBanner>();
                banner.gameObject().SetActive(false);
                banner.name = bannerName;
                banner.sprites = &bannerSprites;
                *slot = &banner;
            }
        });
        Boot();
        InGameMgr::SetPvpMatch(&match);  // in place of the scene's link to the match layer
    }
    void TearDown() override {
        InGameMgr::SetPvpMatch(nullptr);
        GameSceneFixture::TearDown();
        AppServices::Set(nullptr);
    }

    // A room as the match flow leaves it when play starts.
    // settle false returns on the frame play starts, before the AI's first move.
    // `heardStartAgo` >= 0: the room's "play" reached this device that many seconds before the game.
    void StartPvp(bool versusAI, bool settle = true, float heardStartAgo = -1) {
        auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
        ASSERT_TRUE(loaded.list && !loaded.list->m_listStage.empty());
        const Lumo::Data::DataStageInfo& stage = loaded.list->m_listStage.front();
        auto& room = match.info->pvpSync.roomData;
        room.stage = stage.m_stage;
        room.difficult = 1;
        room.seed = stage.GetRandomSeedByDifficult(1);
        room.otherData.uid = versusAI ? "USER_AI00" : "other-player";
        room.otherData.name = "Rival";
        match.info->isVersusAI = versusAI;
        match.info->aiUID = "USER_AI00";
        match.info->aiDifficulty = 1;
        match.info->undoPrice = undoStep;
        Data().battleConfig.pvp.undo = undoStep;
        if (heardStartAgo >= 0) match.info->playStartedAt = platform::Time::realtimeSinceStartup() - heardStartAgo;
        Game().PlayPVP();
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; })) << "the game never started";
        AppServices::Set(&services);  // the start's analytics installed the facade in its place
        if (settle) Frames(20);
    }
    GameBoard& Board() { return *Game().pvpGameBoard; }
    // The opponent's stream as the match flow reads it.
    void OpponentActs(std::vector<AiCardActionInfo> actions) {
        auto& stream = match.info->pvpSync.otherActions;
        if (!stream) stream.emplace();
        for (auto& a : actions) stream->actions.push_back(a);
    }
    static AiCardActionInfo Play(int id) {
        AiCardActionInfo a;
        a.type = 2;
        a.cardID = id;
        return a;
    }
    static AiCardActionInfo Draw() {
        AiCardActionInfo a;
        a.type = 1;
        return a;
    }
    // A card the opponent may play now (open, matching its waste), or 0.
    int OpponentPlayableId() {
        for (CardCtr* card : Board().info.playCards)
            if (!Board().IsCovered(*card) && GameBoard::IsMatch(*Board().info.wasteCards.front()->data, *card->data))
                return card->data->id;
        return 0;
    }
    // A pause of `millis`, during which the device's clock may be set `wallJump` ahead or back.
    void Pause(int64_t millis, int64_t wallJump = 0) {
        engine->SendApplicationPause(true);
        platform::Clock::AdvanceTestNow(millis);
        platform::Clock::SetTestNow(platform::Clock::UtcNowUnixMillis() + wallJump);
        engine->SendApplicationPause(false);
    }
    bool FinishedWith(BattleResult expected) {
        return RunUntil([&] { return !result->results.empty() && !Game().handlePvpFinish.IsRunning(); }, 600) &&
               result->results.size() == 1 &&
               result->results.front() == expected;
    }

    // Plays a card as a tap would, drawing from the stock while none fits;
    // false when the stock ran dry first.
    bool PlayOwnCard() {
        for (int draws = 0; draws < 30; ++draws) {
            for (CardCtr* card : Game().listPlayCards)
                if (Game().IsMatchWithWaste(card)) {
                    TapCard(*card, 30);
                    return true;
                }
            if (Game().listStockCards.empty()) return false;
            TapCard(*Game().listStockCards.front(), 30);
        }
        return false;
    }

    int undoStep = kUndoStep;
    std::vector<std::string> bannerSprites;
    OnlineServices services;
    FakeMatch match;
    RecordingHud* hud = nullptr;
    RecordingResult* result = nullptr;
};

TEST_F(PvpGameTest, TheStartDealsBothBoardsTheSameLayoutWithTheOpponentsIdsFromOne) {
    StartPvp(false);
    const AppDefine::GamePlayingData& playing = Playing();
    EXPECT_EQ(playing.NowGameMode, AppDefine::GameMode::Battle_PVP);
    EXPECT_EQ(playing.remainUndo, 999);
    EXPECT_TRUE(hud->pvpBoard);
    EXPECT_EQ(hud->undoPrice, kUndoStep);
    ASSERT_EQ(Board().GetRemainPlayCardCount(), static_cast<int>(Game().listPlayCards.size()));
    EXPECT_EQ(Board().info.stockCards.size(), Game().listStockCards.size());
    EXPECT_EQ(Board().info.wasteCards.size(), 1u);
    for (CardCtr* own : Game().listPlayCards) {
        const int relative = InGameMgr::StreamCardID(own->data->id, playing.LowestCardID);
        const auto it = std::find_if(Board().info.playCards.begin(), Board().info.playCards.end(),
                                     [&](CardCtr* c) { return c->data->id == relative; });
        ASSERT_NE(it, Board().info.playCards.end()) << own->data->id;
        EXPECT_EQ((*it)->data->number, own->data->number);
        EXPECT_EQ((*it)->data->startSlotID, own->data->startSlotID);
    }
}

TEST(PvpStreamCardID, CountsFromTheDealsLowestCard) {
    struct Case {
        int cardID, lowest, sent;
    };
    for (const Case& c : {Case{60, 53, 8}, Case{53, 53, 1}, Case{1, 1, 1}, Case{104, 53, 52}}) {
        SCOPED_TRACE(c.cardID);
        EXPECT_EQ(InGameMgr::StreamCardID(c.cardID, c.lowest), c.sent);
    }
}

TEST_F(PvpGameTest, OwnMovesGoOutRelativeToTheDealAndPlayTheSameCardOnTheOtherBoard) {
    StartWinningDeal(1, 1);  // an earlier deal of the run: the battle's cards are numbered above its own
    StartPvp(false);
    const int lowest = Playing().LowestCardID;
    ASSERT_GT(lowest, 1);
    TapCard(*Game().listStockCards.front(), 30);
    ASSERT_EQ(match.sent.size(), 1u);
    EXPECT_EQ(match.sent[0].type, 1);
    EXPECT_EQ(match.sent[0].cardID, Game().listWasteCards.front()->data->id) << "the match rebases it";

    CardCtr* playable = nullptr;
    for (CardCtr* card : Game().listPlayCards)
        if (Game().IsMatchWithWaste(card)) playable = card;
    if (!playable) GTEST_SKIP() << "no play after the first draw on this deal";
    const int number = playable->data->number;
    TapCard(*playable, 30);
    ASSERT_EQ(match.sent.size(), 2u);
    EXPECT_EQ(match.sent[1].type, 2);
    EXPECT_EQ(match.sent[1].cardNum, number);
    // The same moves as the match sends them, replayed on an opponent board, play that very card.
    for (auto& sent : match.sent) sent.cardID = InGameMgr::StreamCardID(sent.cardID, lowest);
    OpponentActs({match.sent[0], match.sent[1]});
    Frames(3);
    EXPECT_EQ(Game().indexHandledAction, 2);
    EXPECT_EQ(Board().info.wasteCards.front()->data->number, number);
}

TEST_F(PvpGameTest, OpponentActionsReplayOnePerFrameAndOnlyAcceptedPlaysScore) {
    StartPvp(false);
    const int before = Board().GetRemainPlayCardCount();
    int id = OpponentPlayableId();
    for (int draws = 0; id == 0 && draws < 10; ++draws) {
        ASSERT_TRUE(Board().OnTouchStock());
        id = OpponentPlayableId();
    }
    ASSERT_NE(id, 0);
    int covered = 0;
    for (CardCtr* card : Board().info.playCards)
        if (Board().IsCovered(*card)) covered = card->data->id;
    ASSERT_NE(covered, 0);

    OpponentActs({Play(covered), Play(id), Play(id)});
    Frames(1);
    EXPECT_EQ(Game().indexHandledAction, 1);
    EXPECT_EQ(Playing().pvpOtherScore, 0) << "a refused play scores nothing";
    Frames(1);
    EXPECT_EQ(Game().indexHandledAction, 2);
    EXPECT_EQ(Playing().pvpOtherScore, 10);
    EXPECT_EQ(Board().GetRemainPlayCardCount(), before - 1);
    Frames(1);
    EXPECT_EQ(Playing().pvpOtherScore, 10) << "the card is gone: its second play is refused";
}

// One stream, undos in it, judged twice: by this device's replay of the
// opponent and by the server, which replays the sender's stream on the
// room's deal and takes the sender's own score up to what the stream can
// earn. Both must read the same cards left and the same score. The cases are
// games one after the other in one run of the game.
TEST_F(PvpGameTest, TheOpponentsReplayScoresAStreamAsTheServerJudgesIt) {
    undoStep = 10;
    struct Case {
        const char* name;
        const char* moves;  // p: play a card (drawing while none fits), d: draw, u: a paid undo
    };
    const Case cases[] = {
        {"plays", "ppp"},
        {"a play undone", "pppu"},
        {"a run after an undone play", "pppupp"},
        {"a draw undone", "ppdup"},
        {"two undos in a row", "ppppuu"},
        {"an undo that takes the score to 0", "pup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        match = FakeMatch{};
        StartPvp(false);
        if (HasFatalFailure()) return;
        for (const char* m = c.moves; *m; ++m) {
            if (*m == 'p') { ASSERT_TRUE(PlayOwnCard()) << "no card to play"; }
            if (*m == 'd' && !Game().listStockCards.empty()) TapCard(*Game().listStockCards.front(), 30);
            if (*m == 'u') {
                Game().OnClickPVPUndo();
                Frames(20);
            }
        }
        const int claim = Playing().score;
        std::vector<AiCardActionInfo> stream = match.sent;
        nlohmann::json actions = nlohmann::json::array();
        int undos = 0;
        for (auto& a : stream) {
            a.cardID = InGameMgr::StreamCardID(a.cardID, Playing().LowestCardID);
            actions.push_back({{"type", a.type}, {"cardID", a.cardID}, {"cardNum", a.cardNum}});
            undos += a.type == 3;
        }
        if (std::string(c.moves).find('u') != std::string::npos) { EXPECT_GT(undos, 0) << "no undo was paid"; }

        const auto& room = match.info->pvpSync.roomData;
        const backend::battle::PvpReplayResult judged =
            backend::battle::ReplayPvpStream(room.stage, room.difficult, room.seed, actions);
        ASSERT_TRUE(judged.legal) << judged.fault;
        const int64_t serverScore = std::min<int64_t>(claim, judged.scoreCap);

        OpponentActs(stream);
        ASSERT_TRUE(RunUntil([&] { return Game().indexHandledAction == static_cast<int>(stream.size()); }, 200));
        EXPECT_EQ(Playing().pvpOtherScore, serverScore) << "own score " << claim;
        EXPECT_EQ(Board().GetRemainPlayCardCount(), judged.remainCard);
        EXPECT_EQ(static_cast<int>(Game().listPlayCards.size()), judged.remainCard);
        Game().StopPvpPlay();
    }
}

TEST_F(PvpGameTest, AlarmBitsSoundWhileEitherCauseHolds) {
    StartPvp(false);
    InGameMgr& game = Game();
    struct Step {
        const char* name;
        std::function<void()> act;
        Alarm expected;
    };
    const Step steps[] = {
        {"starts off", [] {}, Alarm::OFF},
        {"time", [&] { game.PlayPvpAlarm(Alarm::TIME); }, Alarm::TIME},
        {"time and card", [&] { game.PlayPvpAlarm(Alarm::CARD); }, Alarm::ALL},
        {"card cleared, time goes on", [&] { game.StopPvpAlarm(Alarm::CARD); }, Alarm::TIME},
        {"stopping a cause not set", [&] { game.StopPvpAlarm(Alarm::CARD); }, Alarm::TIME},
        {"all off", [&] { game.StopPvpAlarm(Alarm::ALL); }, Alarm::OFF},
        {"stopping while off", [&] { game.StopPvpAlarm(Alarm::TIME); }, Alarm::OFF},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(game.pvpAlramState, s.expected);
    }
    // The clock sets its cause when it crosses 10 s.
    Playing().pvpRemainSec = 10.05f;
    Frames(1);
    EXPECT_EQ(game.pvpAlramState, Alarm::OFF);
    Frames(5);
    EXPECT_EQ(game.pvpAlramState, Alarm::TIME);
    EXPECT_NEAR(hud->shownSeconds, Playing().pvpRemainSec, 1e-4f);
}

TEST_F(PvpGameTest, APauseOfTenSecondsKeepsTheGameAndLongerLosesItAsAFlight) {
    struct Case {
        int64_t millis, wallJump;
        bool lost;
    };
    // A clock set ahead or back during the pause changes nothing: the pause is as long as it lasted.
    for (const Case& c : {Case{10'000, 0, false}, Case{10'100, 0, true}, Case{2'000, 3'600'000, false},
                          Case{11'000, -3'600'000, true}}) {
        SCOPED_TRACE(testing::Message() << c.millis << " with the clock set by " << c.wallJump);
        result->results.clear();
        match.info = std::make_shared<Battle::PvP::Info>();
        match.pauseTimeouts = 0;
        StartPvp(false);
        if (HasFatalFailure()) return;
        const float before = Playing().pvpRemainSec;
        Pause(c.millis, c.wallJump);
        EXPECT_NEAR(Playing().pvpRemainSec, before - static_cast<float>(c.millis) / 1000.0f, 1e-3f);
        EXPECT_EQ(match.pauseTimeouts, c.lost ? 1 : 0);
        EXPECT_EQ(match.info->loseByOffline, c.lost);
        EXPECT_EQ(match.info->rematchDisabled, c.lost);
        if (c.lost) {
            EXPECT_TRUE(FinishedWith(BattleResult::FLEE));
            EXPECT_EQ(match.info->pvpSync.roomData.winner.uid, "other-player");
        } else {
            EXPECT_EQ(Game().NowGameState(), State::PLAYING);
            Game().StopPvpPlay();
        }
    }
}

TEST_F(PvpGameTest, OfflineForMoreThanTenSecondsLosesAsAFlight) {
    StartPvp(false);
    services.online = false;
    Frames(30);
    EXPECT_TRUE(hud->disconnected);
    EXPECT_EQ(Game().NowGameState(), State::PLAYING);
    services.online = true;
    Frames(2);
    EXPECT_FALSE(hud->disconnected) << "back online: the marker goes and the count starts again";
    services.online = false;
    Frames(590);
    EXPECT_EQ(Game().NowGameState(), State::PLAYING) << "under 10 s offline play goes on";
    Frames(20);
    EXPECT_EQ(match.pauseTimeouts, 1);
    EXPECT_TRUE(FinishedWith(BattleResult::FLEE));
}

// Against a person the clock counts from the room's start as the device heard it, however long
// its own start took: two devices that heard it together show the same seconds. Against the AI
// there is no room: the clock starts at 60 with play.
TEST_F(PvpGameTest, TheClockCountsFromTheRoomsStartAsTheDeviceHeardIt) {
    struct Case {
        const char* name;
        bool versusAI;
        float heardAgo;  // seconds before the game's start task; -1: not heard (AI)
    };
    for (const Case& c : {Case{"heard as the game starts", false, 0}, Case{"heard 3 s before", false, 3},
                          Case{"against the AI", true, -1}}) {
        SCOPED_TRACE(c.name);
        match.info = std::make_shared<Battle::PvP::Info>();
        const float before = platform::Time::realtimeSinceStartup();
        StartPvp(c.versusAI, false, c.heardAgo);
        if (HasFatalFailure()) return;
        const float started = c.versusAI ? platform::Time::realtimeSinceStartup() : before - c.heardAgo;
        ASSERT_GT(platform::Time::realtimeSinceStartup() - before, 1) << "the start's deal takes its time";
        Frames(30);
        const float expected = 60 - (platform::Time::realtimeSinceStartup() - started);
        EXPECT_NEAR(hud->shownSeconds, expected, 0.05f);
        EXPECT_NEAR(Playing().pvpRemainSec, expected, 0.05f);
        Game().StopPvpPlay();
        Game().StopPvpAI();
    }
}

// The two clocks end together: a game over from the other side that comes within half a
// second of our own clock's end is our time-up as well, and the result reads both scores;
// earlier it cuts our game short, and so does the opponent's leaving, which keeps our seconds.
TEST_F(PvpGameTest, AGameOverFromTheOtherSideAtTheClocksEndIsOurTimeUpToo) {
    struct Case {
        const char* name;
        float left;
        bool opponentLeft;
        float after;
    };
    for (const Case& c : {Case{"0.3 s left", 0.3f, false, 0}, Case{"5 s left", 5, false, 5},
                          Case{"0.3 s left, the opponent gone", 0.3f, true, 0.3f}}) {
        SCOPED_TRACE(c.name);
        match.info = std::make_shared<Battle::PvP::Info>();
        StartPvp(false, true, 0);
        if (HasFatalFailure()) return;
        Playing().pvpRemainSec = c.left;
        match.info->opponentLeft = c.opponentLeft;
        PvpHooks::Game()->OnRecvGameOver();
        EXPECT_EQ(Game().NowGameState(), State::PVP_FINISH_WAIT);
        EXPECT_NEAR(Playing().pvpRemainSec, c.after, 1e-4f);
        if (c.after == 0) {
            EXPECT_EQ(hud->shownSeconds, 0);
        }
        Frames(10);
        EXPECT_NEAR(Playing().pvpRemainSec, c.after, 1e-4f) << "the clock stopped";
    }
}

// The match tells the game its opponent left: the player reads so at once.
TEST_F(PvpGameTest, TheOneLeftReadsThatItsOpponentLeft) {
    StartPvp(false);
    CommonUi& common = *CommonUi::Instance();
    EXPECT_FALSE(common.Pan_MiddleToastPopup->activeSelf());
    PvpHooks::Game()->OnOpponentLeft();
    EXPECT_TRUE(common.Pan_MiddleToastPopup->activeSelf());
    EXPECT_EQ(common.lbl_MiddleToastMsg->text(), "Your opponent left the game.");
}

TEST_F(PvpGameTest, UndoCostsOneStepMoreEachTimeAndIsRefusedBelowItsPrice) {
    StartPvp(false);
    TapCard(*Game().listStockCards.front(), 30);
    TapCard(*Game().listStockCards.front(), 30);
    TapCard(*Game().listStockCards.front(), 30);
    Playing().score = 100;
    Game().RefreshPvpUndoBtn();
    EXPECT_TRUE(hud->undoUsable);

    struct Step {
        int scoreAfter, nextPrice;
        bool usable;
    };
    for (const Step& s : {Step{70, 60, true}, Step{10, 90, false}}) {
        Game().OnClickPVPUndo();
        Frames(20);
        EXPECT_EQ(Playing().score, s.scoreAfter);
        EXPECT_EQ(match.info->undoPrice, s.nextPrice);
        EXPECT_EQ(hud->undoPrice, s.nextPrice);
        EXPECT_EQ(hud->undoUsable, s.usable);
    }
    const size_t waste = Game().listWasteCards.size();
    Game().OnClickPVPUndo();
    EXPECT_EQ(Playing().score, 10) << "below the price the undo buys nothing";
    EXPECT_EQ(Game().listWasteCards.size(), waste);
    int undos = 0;
    for (const auto& a : match.sent) undos += a.type == 3;
    EXPECT_EQ(undos, 2) << "each paid undo goes to the opponent";
}

TEST_F(PvpGameTest, AClearAndATimeOutInOneFrameFinishTheGameOnce) {
    struct Case {
        const char* name;
        bool clearFirst;
    };
    for (const Case& c : {Case{"clear, then clock", true}, Case{"clock, then clear", false}}) {
        SCOPED_TRACE(c.name);
        match = FakeMatch{};
        StartPvp(false);
        if (HasFatalFailure()) return;
        if (c.clearFirst) {
            Game().OnPvpStageClear();
            Game().OnPvpTimeout();
        } else {
            Game().OnPvpTimeout();
            Game().OnPvpStageClear();
        }
        EXPECT_EQ(match.clears + match.timeouts, 1);
        EXPECT_EQ(match.clears, c.clearFirst ? 1 : 0);
        EXPECT_EQ(Game().NowGameState(), State::PVP_FINISH_WAIT);
        // The room's result then finishes it, with the winner's seconds left
        // as the server gives them (the result screen's clear time).
        match.info->pvpSync.roomData.winner.uid = GameUtils::GetBattleUUID();
        match.info->pvpSync.roomData.winner.remainSec = 17.25f;
        result->results.clear();
        Game().PvpFinish();
        Game().PvpFinish();
        EXPECT_TRUE(FinishedWith(BattleResult::WIN));
        EXPECT_FALSE(result->againstAI);
        EXPECT_FLOAT_EQ(result->winnerRemainSec, 17.25f);
    }
}

TEST_F(PvpGameTest, AnAiPathThatDoesNotClearStopsTheAiAndPlayRunsToTheClock) {
    StartPvp(true, false);
    Game().StopPvpAI();
    struct Case {
        const char* name;
        size_t moves;
    };
    for (const Case& c : {Case{"an empty path", 0}, Case{"a path cut short", 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<AiCardActionInfo> path = match.info->aiSolution;
        path.resize(std::min(path.size(), c.moves));
        for (auto& move : path) move.idleSec = 0.1f;
        match.info->aiSolution = path;
        Game().handlePvpAI = Game().StartTask(Game().DoPvpAIPlay());
        Frames(60);
        EXPECT_FALSE(Game().handlePvpAI.IsRunning());
        EXPECT_FALSE(match.info->aiCleared);
        EXPECT_EQ(Game().NowGameState(), State::PLAYING);
        EXPECT_GT(Board().GetRemainPlayCardCount(), 0);
    }
    // Neither side cleared when the clock ends: the scores decide.
    Playing().score = Playing().pvpOtherScore;
    Playing().pvpRemainSec = 0.01f;
    EXPECT_TRUE(FinishedWith(BattleResult::DRAW));
    EXPECT_TRUE(result->againstAI);
}

TEST_F(PvpGameTest, TheAiReplaysItsWholePathAndWinsAgainstABoardStillInPlay) {
    StartPvp(true, false);
    ASSERT_FALSE(match.info->aiSolution.empty());
    Game().StopPvpAI();
    for (auto& move : match.info->aiSolution) move.idleSec = 0.02f;
    Game().handlePvpAI = Game().StartTask(Game().DoPvpAIPlay());
    if (!RunUntil([&] { return !Game().handlePvpAI.IsRunning(); }, 1200)) FAIL() << "the AI never ended";
    if (Board().GetRemainPlayCardCount() != 0) GTEST_SKIP() << "the solver found no clearing path on this deal";
    EXPECT_TRUE(match.info->aiCleared);
    EXPECT_TRUE(FinishedWith(BattleResult::LOSE));
    EXPECT_EQ(match.info->pvpSync.roomData.winner.uid, "USER_AI00");
}

// The AI's whole path replayed move by move on the opponent board: each
// played card earns its place in the run times 10, never more than 50, and
// the card alarm sounds from 3 cards left (3 included) and not above.
TEST_F(PvpGameTest, TheOpponentsRunsScoreUpToFiftyAndTheCardAlarmSoundsFromThreeCards) {
    StartPvp(true, false);
    Game().StopPvpAI();
    const std::vector<AiCardActionInfo> path = match.info->aiSolution;
    int run = 0, longest = 0;
    bool sawThree = false, sawFour = false;
    for (size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i);
        const int before = Playing().pvpOtherScore;
        Game().DoAIAction(path[i], static_cast<int>(i));
        if (path[i].type == 1) {
            run = 0;
            EXPECT_EQ(Playing().pvpOtherScore, before);
        } else {
            ++run;
            longest = std::max(longest, run);
            EXPECT_EQ(Playing().pvpOtherScore - before, std::min(10 * run, 50)) << "the " << run << "th of a run";
        }
        const int left = Board().GetRemainPlayCardCount();
        const bool card = (static_cast<int32_t>(Game().pvpAlramState) & static_cast<int32_t>(Alarm::CARD)) != 0;
        EXPECT_EQ(card, left <= 3) << left << " cards left";
        sawThree = sawThree || left == 3;
        sawFour = sawFour || left == 4;
    }
    if (Board().GetRemainPlayCardCount() != 0) GTEST_SKIP() << "the solver found no clearing path on this deal";
    EXPECT_TRUE(sawThree && sawFour);
    if (longest < 6) GTEST_SKIP() << "no run reaches the cap on this deal";
}

TEST_F(PvpGameTest, OnlyTheWinThatStartsAStreakAddsToTheBattleTotal) {
    struct Round {
        BattleResult result;
        int score, streakAfter, totalAfter;
    };
    AppServices::Set(&services);
    const Round rounds[] = {
        {BattleResult::WIN, 100, 1, 100},  {BattleResult::WIN, 200, 2, 100},  {BattleResult::WIN, 300, 3, 100},
        {BattleResult::LOSE, 50, -1, 100}, {BattleResult::LOSE, 50, -2, 100}, {BattleResult::WIN, 40, 1, 140},
        {BattleResult::DRAW, 70, 0, 140},  {BattleResult::WIN, 30, 1, 170},   {BattleResult::FLEE, 10, 0, 170},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(static_cast<int>(r.result));
        Playing().score = r.score;
        Game().handlePvpFinish = Game().StartTask(Game().DoPvpFinished(r.result));
        Frames(5);
        EXPECT_EQ(Game().pvpWinState, r.streakAfter);
        EXPECT_EQ(services.GetCloudVariable("BattleTotalScore"), r.totalAfter);
    }
}

TEST_F(PvpGameTest, AFailedDealLeavesTheRoomAndReturnsToTheMenu) {
    // The battle layouts can't be read: the engine answers the deal with a failure.
    Lumo::Data::StageListLoader::Instance().Reset();
    Lumo::Data::StageListLoader::Instance().SetTextSource([](std::string_view) { return std::string(); });
    Lumo::Logic::LogicManager::Instance().Reset();
    auto& room = match.info->pvpSync.roomData;
    room.stage = 1;
    room.seed = 1;
    room.difficult = 1;
    Game().PlayPVP();
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::IDLE; }, 300))
        << static_cast<int>(Game().NowGameState()) << " " << static_cast<int>(Game().stageCreationState);
    EXPECT_EQ(match.quits, 1);
    EXPECT_FALSE(hud->pvpBoard);
    EXPECT_EQ(Board().GetRemainPlayCardCount(), 0);
    EXPECT_TRUE(standIns.gamesMenu->activeSelf());
}

// However the game was left, by a quit (the app paused, which saves the snapshot, then gone) or
// killed in play with nothing saved since its start, the next start ends it as a flight.
TEST_F(PvpGameTest, AGameInterruptedEndsAsAFlightAtTheNextStartHoweverItWasLeft) {
    struct Case {
        const char* name;
        bool pausedFirst;
    };
    for (const Case& c : {Case{"quit", true}, Case{"killed", false}}) {
        SCOPED_TRACE(c.name);
        StartPvp(false);
        TapCard(*Game().listStockCards.front(), 30);
        if (c.pausedFirst) engine->SendApplicationPause(true);  // the snapshot is saved; the app is then killed
        Shutdown();
        PrepareFolder(dir.path());
        AddInGameSceneBuilder([this](platform::Scene& scene, InGameMgr& game) {
            result = &scene.CreateGameObject("BattleResult").AddComponent<RecordingResult>();
            result->gameObject().SetActive(false);
            game.UI_BattleResult = &result->gameObject();
        });
        Boot();
        ASSERT_TRUE(FinishedWith(BattleResult::FLEE));
        EXPECT_FALSE(result->againstAI) << "no match after a restart: counted as against a person";
        EXPECT_TRUE(result->gameObject().activeSelf());
        EXPECT_EQ(Game().pvpWinState, 0);
        EXPECT_TRUE(Game().listPlayCards.empty());
        // The next case starts afresh on the same data folder, with the test's HUD and banners.
        Shutdown();
        match.info = std::make_shared<Battle::PvP::Info>();
        SetUp();
    }
}

TEST_F(PvpGameTest, EachResultShowsItsBannerPicture) {
    AppServices::Set(&services);
    struct Case {
        BattleResult result;
        const char* banner;
    };
    for (const Case& c : {Case{BattleResult::WIN, "win:img_battle_result_win"},
                          Case{BattleResult::LOSE, "lose:img_battle_result_lose"},
                          Case{BattleResult::FLEE, "lose:img_battle_result_lose"},
                          Case{BattleResult::DRAW, "lose:img_battle_result_draw"}}) {
        SCOPED_TRACE(c.banner);
        bannerSprites.clear();
        Game().handlePvpFinish = Game().StartTask(Game().DoPvpFinished(c.result));
        ASSERT_TRUE(RunUntil([&] { return !Game().handlePvpFinish.IsRunning(); }, 60));
        EXPECT_EQ(bannerSprites, std::vector<std::string>{c.banner});
        EXPECT_TRUE(result->gameObject().activeSelf()) << "the result screen follows the banner";
        result->gameObject().SetActive(false);
    }
}

TEST_F(PvpGameTest, AStartNoticeClosedFromOutsideLetsTheGameStart) {
    HeldNotice& notice = platform::CreateGameObject("PvpStartNotice").AddComponent<HeldNotice>();
    notice.gameObject().SetActive(false);
    Game().uiPvpStartNotice = &notice;
    match.info->pvpSync.roomData.otherData.name = "Rival";
    auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
    ASSERT_TRUE(loaded.list && !loaded.list->m_listStage.empty());
    auto& room = match.info->pvpSync.roomData;
    room.stage = loaded.list->m_listStage.front().m_stage;
    room.seed = loaded.list->m_listStage.front().GetRandomSeedByDifficult(1);
    room.difficult = 1;
    Game().PlayPVP();
    ASSERT_TRUE(RunUntil([&] { return notice.gameObject().activeSelf(); }, 300));
    EXPECT_NE(notice.shownNames.find(" vs Rival"), std::string::npos);
    Frames(120);
    EXPECT_EQ(Game().NowGameState(), State::MAKING) << "the deal waits for the notice";
    notice.gameObject().SetActive(false);  // closed by something else, its callback never told
    EXPECT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; }, 600));
}

}  // namespace
