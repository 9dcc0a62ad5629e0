// Choosing and starting the next classic game: fixed seeds, the adaptive
// difficulty, daily-challenge days, the start values of the snapshot, and
// abandoning the game on the board.

#include "app/ui/CommonUi.h"
#include "tests/play/GameSceneFixture.h"

using namespace play_test;
using AppDefine::GameMode;
using DiffType = AppDataMgrConfigTypes::DifficultyChangeType;
using State = InGameMgr::GameState;
using platform::DateTime;
namespace Prefs = AppDefine::PlayerPrefsKey;

namespace {

// Each test starts from a game scene that SetUp has already booted. A test first writes the
// config, user data or preferences that the choice of the next game reads, then asks for a game
// and runs frames, because a deal takes several frames to reach play. Only after that does it read
// the snapshot through Playing().
class NewGameTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        Boot();
    }
    // True at once if a game is already in play. A test that replaces a running game may have to
    // wait for MAKING first, or the old board's PLAYING would satisfy it.
    bool UntilPlaying() {
        return RunUntil([&] { return Game().NowGameState() == State::PLAYING; });
    }
    void SetWins(int wins) { Data().Data_User.Cloud_Statistics.Cnt_TotalWon.SetNumber(wins); }
    // target says how many events lead to one change: -1 is each event, 0 is none. impact is what
    // a change adds to the difficulty. The assignment replaces an earlier rule of the same type,
    // so cases in a loop don't pile up.
    void SetRule(DiffType type, int target, int impact) {
        Data().NowConfigData.Dic_DiffInfo[type] = AppDataMgrConfigTypes::ConfigData::DifficultyInfo(type, target, impact);
    }
};

TEST_F(NewGameTest, FixedWinningSeedIsHandedOutOnceAndReplayKeepsIt) {
    Data().NowConfigData.Dic_WinningFixedSeed[5] = 777;
    Game().NewWinningDeal(5);
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().SeedNum, 777);
    EXPECT_TRUE(Playing().isWinningDeal);
    // This mark, one key per deal number, records that the fixed seed has been handed out. It is
    // why the second request for deal 5 further down no longer gets 777.
    EXPECT_EQ(platform::Preferences::GetInt("FIXED_SEED_WIN_5"), 1);

    // The mark is already 1 here, so a replay must keep the seed of the game on the board and not
    // look it up again.
    Game().Replay();
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().SeedNum, 777);
    EXPECT_EQ(Playing().NowLevel, 5);

    Game().NewWinningDeal(5);
    ASSERT_TRUE(UntilPlaying());
    EXPECT_FALSE(Playing().isWinningDeal);  // asked with seed 0, the engine drew one
}

TEST_F(NewGameTest, WinningDefaultModeSwapsTablesAndEngineLists) {
    // With this default the two kinds of game trade places: winning deal 3 takes its seed from
    // Dic_LevelFixedSeed and sets the FIXED_SEED_LV_ mark, where the test above used the winning
    // table and the FIXED_SEED_WIN_ mark.
    Data().NowConfigData.DefaultGameMode = GameMode::WinningDeal;
    Data().NowConfigData.Dic_LevelFixedSeed[3] = 4242;
    Game().NewWinningDeal(3);
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().SeedNum, 4242);
    EXPECT_EQ(platform::Preferences::GetInt("FIXED_SEED_LV_3"), 1);
    // The winning deal was dealt from the engine's level-challenge list.
    nlohmann::json expected;
    // Asks the engine directly for the same level, difficulty and seed, to compare with the board.
    // The checks below read expected without running a frame, so they rely on the callback having
    // run before this call returns.
    Lumo::Logic::LogicManager::Instance().RequestInit(Lumo::GAME_MODE::LEVEL, 3, Playing().NowDifficulty, 4242,
                                                       [&](const nlohmann::json& d) { expected = d; });
    EXPECT_EQ(Playing().MapID, expected.value("MapID", -1));
    EXPECT_EQ(Game().listPlayCards.size(), expected["PlayCard"].size());
}

TEST_F(NewGameTest, ChangeDifficultyStaysWithinOneToSix) {
    struct Case {
        int start, impact, expected;
    };
    // 6 + 1 = 7 is held at 6, 1 - 3 = -2 at 1, and 2 + 9 = 11 at 6. The other two sums, 5 and 3,
    // lie within the range and stay as they are.
    const Case cases[] = {{6, 1, 6}, {1, -3, 1}, {3, 2, 5}, {4, -1, 3}, {2, 9, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.impact));
        Data().Data_User.GameDifficulty.SetNumber(c.start);
        Game().ChangeDifficulty(DiffType::LOST, c.impact);
        EXPECT_EQ(Data().Data_User.GameDifficulty.Number(), c.expected);
    }
}

TEST_F(NewGameTest, DifficultyRulesCountOnlyPastTheWinLock) {
    struct Case {
        const char* name;
        // Locked events aren't counted either, so the counter stays 0 at seven wins. With target
        // 3, the third of four events raises 3 to 4 and restarts the counter, and the fourth
        // leaves it at 1. With target 0 the counter still runs to 4 but the difficulty stays 3.
        int wins, target, events, expectedDifficulty, expectedCounter;
    };
    // Lock 7, difficulty 3, impact +1.
    const Case cases[] = {
        {"seven wins: locked", 7, -1, 2, 3, 0},
        {"eight wins, every event", 8, -1, 2, 5, 0},
        {"every third event", 8, 3, 4, 4, 1},
        {"target 0 switches off", 8, 0, 4, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().NowConfigData.DiffLockWonCount = 7;
        Data().Data_User.GameDifficulty.SetNumber(3);
        // The counter is a preference and outlives a case. Without this reset the 1 left by the
        // third case would make the last one end at 5, not 4.
        platform::Preferences::SetInt(Prefs::DIFF_RECONNECT_COUNT, 0);
        SetWins(c.wins);
        SetRule(DiffType::RECONNECT, c.target, 1);
        for (int i = 0; i < c.events; ++i) Game().ApplyDifficultyRule(DiffType::RECONNECT);
        EXPECT_EQ(Data().Data_User.GameDifficulty.Number(), c.expectedDifficulty);
        EXPECT_EQ(platform::Preferences::GetInt(Prefs::DIFF_RECONNECT_COUNT), c.expectedCounter);
    }
}

TEST_F(NewGameTest, HardLevelsPlayTwoStepsHarder) {
    struct Case {
        int level, user, expected;
    };
    // Levels 10, 20 and 30 add two to the user's difficulty, still capped at 6: 3 becomes 5, while
    // 5 + 2 = 7 and 6 + 2 = 8 both end at 6. Level 21 plays at the user's own 3.
    const Case cases[] = {{20, 3, 5}, {21, 3, 3}, {30, 5, 6}, {10, 6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Data().Data_User.GameDifficulty.SetNumber(c.user);
        Game().NewLevelChallenge(c.level);
        ASSERT_TRUE(UntilPlaying());
        EXPECT_EQ(Playing().NowDifficulty, c.expected);
    }
}

TEST_F(NewGameTest, DailyDayNumbers) {
    struct Case {
        DateTime date;
        int day;
    };
    // Day 1 is 2017-01-01, so 2018-01-01 is 365 + 1 = 366. For 2024-05-20, the seven years 2017 to
    // 2023 hold 2556 days with the leap day of 2020, and May 20 is day 141 of the leap year 2024:
    // 2556 + 141 = 2697.
    const Case cases[] = {{DateTime(2017, 1, 1), 1}, {DateTime(2017, 1, 31), 31}, {DateTime(2018, 1, 1), 366},
                          {DateTime(2024, 5, 20), 2697}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.ToString("yyyy-MM-dd"));
        EXPECT_EQ(Game().DailyDayNumber(c.date), c.day);
    }
}

TEST_F(NewGameTest, NextDailyChallengeDay) {
    // Today is 2024-05-20 (noon UTC, the same date in every time zone near it);
    // the playable window starts on 2024-04-01.
    platform::Clock::SetTestNow(DateTime(2024, 5, 20, 12, 0, 0, platform::DateTimeKind::Utc).ToUnixMillis());
    // Records every day from `from` to `to`, both included, as played, apart from those in
    // `except`. It clears the records first, so no case sees the days of the one before.
    auto playDays = [&](DateTime from, DateTime to, std::vector<DateTime> except = {}) {
        auto& records = Data().Data_User.Data_DailyChallenge;
        records.clear();
        for (DateTime d = from; d <= to; d = d.AddDays(1)) {
            bool skip = false;
            for (const DateTime& e : except) skip |= e.Date() == d.Date();
            if (skip) continue;
            AppDefine::DailyChallengeData record;
            record.Challenge_Date = d;
            records.push_back(record);
        }
    };
    struct Case {
        const char* name;
        DateTime from, to;
        std::vector<DateTime> unplayed;
        DateTime d;
        bool allClear;
        DateTime expected;
    };
    const DateTime w(2024, 4, 1), t(2024, 5, 20);
    // An unplayed day wins over stepping back, whether it lies after D or before it. With all days
    // played the answer is the day before D, and from the window's first day it wraps round to
    // today. A D outside the window still gives a day inside it.
    const Case cases[] = {
        {"the next unplayed day after D", w, t, {DateTime(2024, 5, 11)}, DateTime(2024, 5, 10), false,
         DateTime(2024, 5, 11)},
        {"an unplayed day before D", w, t, {DateTime(2024, 4, 7)}, DateTime(2024, 5, 10), false, DateTime(2024, 4, 7)},
        {"all played, D today", w, t, {}, t, false, DateTime(2024, 5, 19)},
        {"all played, stepping back", w, t, {}, DateTime(2024, 5, 3), true, DateTime(2024, 5, 2)},
        {"all played, at the window's first day", w, t, {}, w, true, t},
        {"D before the window", DateTime(2024, 4, 1), DateTime(2024, 4, 5), {}, DateTime(2024, 1, 15), false,
         DateTime(2024, 4, 6)},
        {"D after today", w, t, {DateTime(2024, 5, 1)}, DateTime(2024, 6, 9), false, DateTime(2024, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playDays(c.from, c.to, c.unplayed);
        Game().NowDailyTime = c.d;
        Game().IsAllClearDailyChallenge = c.allClear;
        EXPECT_EQ(Game().GetNextDailyChallengeDay().Date(), c.expected.Date());
    }
}

TEST_F(NewGameTest, NewGameInAWinningDealTakesTheNextDealNumber) {
    // The stored number is the next deal to hand out, not the last one played. The game on the
    // board is deal 2, so getting 7 shows that the number comes from here and not from 2 + 1;
    // handing it out moves the store on to 8.
    Data().Data_User.WinningDealLevel.SetNumber(7);
    StartWinningDeal(2, 1);
    Game().NewGame();
    // The old deal is still in play when NewGame is called. Seeing MAKING first proves that the
    // PLAYING awaited next belongs to the new deal.
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::MAKING; }));
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().NowLevel, 7);
    EXPECT_EQ(Data().Data_User.WinningDealLevel.Number(), 8);
    EXPECT_FALSE(Playing().isWinningDeal);
}

TEST_F(NewGameTest, NewGameInALevelChallengeReplaysTheLevelWithANewSeed) {
    Game().NewLevelChallenge(4);
    ASSERT_TRUE(UntilPlaying());
    Game().NewGame();
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::MAKING; }));
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().NowGameMode, GameMode::LevelChallenge);
    // Unlike a winning deal, a level challenge doesn't move on to another number here: level 4 is
    // dealt again.
    EXPECT_EQ(Playing().NowLevel, 4);
    EXPECT_FALSE(Playing().isWinningDeal);
}

TEST_F(NewGameTest, StartValuesOfTheSnapshot) {
    // Dirties the counter on purpose, so that the 0 expected below shows that the start resets it.
    Playing().countUseUndo = 4;
    StartWinningDeal(3, 2);
    const AppDefine::GamePlayingData& p = Playing();
    EXPECT_EQ(p.NowGameMode, GameMode::WinningDeal);
    EXPECT_EQ(p.NowLevel, 3);
    EXPECT_EQ(p.remainUndo, 3);
    EXPECT_EQ(p.countUseUndo, 0);
    EXPECT_EQ(p.moveCount, 0);
    EXPECT_FALSE(p.cardMoved);
    EXPECT_EQ(p.PlayKey.size(), 36u);
    // Must be an ASSERT: front() on an empty history would be undefined behaviour. The history
    // opens with one run, which holds the number of the card turned onto the waste.
    ASSERT_EQ(p.cardRunHistory.size(), 1u);
    EXPECT_EQ(p.cardRunHistory.front(), std::vector<int32_t>{Game().listWasteCards.front()->data->number});
    // Every dealt card's index left the not-used list.
    EXPECT_EQ(p.notUsedCardIndices.size(), 52u - 28u - 24u);
    EXPECT_EQ(Game().NowScore.Number(), 0);
    EXPECT_EQ(Game().NowTime, 0);
    EXPECT_EQ(platform::Preferences::GetInt("EvtStartType_Winning"), 1);
}

TEST_F(NewGameTest, AbandoningCountsALossOnlyAfterAMove) {
    struct Case {
        const char* name;
        bool tap;
        int lost;
    };
    const Case cases[] = {{"no card tapped", false, 0}, {"a card drawn", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The losses add up over the cases, so only the difference counts. The second round's
        // first deal also abandons the untouched deal 2 of the round before, which adds nothing
        // because no card was tapped there.
        const int lostBefore = Data().Data_User.Statistics.Cnt_TotalLost.Number();
        platform::Preferences::SetInt(Prefs::DIFF_WIN_STREAK, 2);
        StartWinningDeal(1, 1);
        if (c.tap) TapCard(*Game().listStockCards.front());
        // Starting another deal over the first is what abandons it. After a draw this costs one
        // loss and sets the win streak from 2 to 0; without a move both stay as they were.
        StartWinningDeal(2, 1);
        EXPECT_EQ(Data().Data_User.Statistics.Cnt_TotalLost.Number() - lostBefore, c.lost);
        EXPECT_EQ(platform::Preferences::GetInt(Prefs::DIFF_WIN_STREAK), c.tap ? 0 : 2);
    }
}

TEST_F(NewGameTest, AFailedDealNeverEntersPlayingAndReturnsToTheMenu) {
    StartWinningDeal(1, 1);
    Game().NewLevelChallenge(-4);  // no such layout: the engine answers a failure code
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::IDLE; }));
    // Frames beyond the first IDLE, so that a late step of the failed start would still show up as
    // a change of state.
    Frames(30);
    EXPECT_EQ(Game().NowGameState(), State::IDLE);
    EXPECT_EQ(Game().NowGameMode, GameMode::None);
    EXPECT_EQ(Playing().NowGameMode, GameMode::None);
    EXPECT_TRUE(Game().listPlayCards.empty() && Game().listStockCards.empty() && Game().listWasteCards.empty());
    ASSERT_TRUE(CommonUi::Instance());
    EXPECT_TRUE(CommonUi::Instance()->isShowMgsPopup());
    EXPECT_TRUE(standIns.gamesMenu->activeSelf());
    // The logged text is Korean for "an error occurred while creating the stage".
    EXPECT_TRUE(log.HasError("스테이지 생성중 에러 발생!"));
}

TEST_F(NewGameTest, ADealWithAnEmptyStockNeverEntersPlayingAndSaysWhy) {
    // Winning-deal layouts the engine deals short: the deal comes, but its
    // start would turn the front of an empty stock onto the waste.
    using Shape = nlohmann::json;
    struct Case { const char* name; std::function<void(Shape&)> change; const char* log; };
    // The log fragment gives cards dealt against slots. 28 cards on 28 slots leave none for the
    // stock, a hand count of -5 ends like 0, and 52 cards can't even fill 60 slots.
    const Case cases[] = {
        {"no stock card", [](Shape& shape) { shape["m_hand_count"] = 0; }, "(28 cards on 28 slots)"},
        {"hand count -5", [](Shape& shape) { shape["m_hand_count"] = -5; }, "(28 cards on 28 slots)"},
        {"deck count 0", [](Shape& shape) { shape["m_deck_count"] = 0; }, "(0 cards on 28 slots)"},
        {"60 slots for a 52-card deck",
         [](Shape& shape) {
             auto& slots = shape["m_listSlot"];
             // Pads the layout to 60 slots with copies of the last one. Each copy gets an id of
             // its own, from 1000 up, and loses its links and its condition, so it neither covers
             // nor opens another slot.
             for (int id = 1000; slots.size() < 60; ++id) {
                 Shape slot = slots.back();
                 slot["m_id"] = id;
                 slot["m_open_slot"] = Shape::array();
                 slot["m_child_slot"] = Shape::array();
                 slot.erase("m_ConditionCard");
                 slots.push_back(std::move(slot));
             }
         },
         "(52 cards on 60 slots)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wraps the normal resource loader. Other names, and a text that can't be loaded, pass
        // through unchanged; in the winning-deal list every shape is altered, so the deal comes
        // out short whichever layout is picked.
        auto source = [&](std::string_view name) -> std::optional<std::string> {
            auto text = platform::Resources::LoadText(name);
            if (!text || name != "Data/WinningStageList") return text;
            auto list = nlohmann::json::parse(*text);
            for (auto& [id, shape] : list["shapes"].items()) c.change(shape);
            return list.dump();
        };
        Lumo::Data::StageListLoader::Instance().SetTextSource(source);
        // Drops the errors of earlier cases, so that the messages checked below must come from
        // this one.
        log.errors.clear();
        Game().useLevelSelect = true;
        Game().stageWinningDeal = 1;
        Game().seedLevelSelect = 1;
        Game().NewWinningDeal(1);
        ASSERT_TRUE(RunUntil([&] { return Game().stageCreationState != InGameMgr::StageCreationState::IN_PROGRES; }));
        bool playing = false;
        // Looks at the state after each single frame: a short visit to PLAYING would be missed by
        // a check at the end alone.
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            playing = playing || Game().NowGameState() == State::PLAYING;
        }
        EXPECT_FALSE(playing);
        EXPECT_EQ(Game().NowGameState(), State::IDLE);
        EXPECT_TRUE(Game().listStockCards.empty() && Game().listWasteCards.empty());
        EXPECT_TRUE(standIns.gamesMenu->activeSelf());
        EXPECT_TRUE(log.HasError("left no card for the stock")) << log.All();
        EXPECT_TRUE(log.HasError(c.log)) << log.All();
        // Closes the message popup if one is up, so the next case doesn't start under it.
        if (CommonUi* ui = CommonUi::Instance(); ui && ui->isShowMgsPopup()) ui->HideMsgPopup();
    }
}

TEST_F(NewGameTest, ABoardWithAMissingSlotFailsTheBuild) {
    StartWinningDeal(1, 1);
    AppDefine::InitResult doc = Game().stageRawData;
    doc.PlayCard[5].SlotID = 999;
    Game().ClearGame();
    // Hands the altered deal straight to the result handler, without the engine. The outcome is
    // read on the next line, with no frame run in between.
    Game().OnResultLogicInit(records::ToJsonText(doc));
    EXPECT_EQ(Game().stageCreationState, InGameMgr::StageCreationState::FAIL);
    EXPECT_TRUE(log.HasError("999"));

    doc = Game().stageRawData;
    // Here every slot id exists, but two cards share one and another slot is left without a card,
    // which must fail the build too. Card 5 is the one changed before, so a 999 left from the
    // first attempt is overwritten.
    doc.PlayCard[5].SlotID = doc.PlayCard[4].SlotID;
    Game().ClearGame();
    Game().OnResultLogicInit(records::ToJsonText(doc));
    EXPECT_EQ(Game().stageCreationState, InGameMgr::StageCreationState::FAIL);
}

TEST_F(NewGameTest, NotUsedCardIdsRefillAndComeOutOnceEach) {
    // An empty list forces the first call to refill it.
    Playing().notUsedCardIndices.clear();
    std::vector<int> seen;
    for (int i = 0; i < 52; ++i) seen.push_back(Game().GetNotUsedCardID());
    // The ids may come in any order. Once sorted, 52 values equal to 0 to 51 leave no room for a
    // repeat or a gap.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 52; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

TEST_F(NewGameTest, TutorialRefusesDrawsItDoesNotPointAt) {
    // SetUp has already booted the game, so it is shut down and started again with Boot(false).
    // The tutorial then comes up without the test asking for a game.
    Shutdown();
    PrepareFolder(dir.path());
    Boot(false);
    ASSERT_TRUE(UntilPlaying());
    EXPECT_EQ(Playing().NowGameMode, GameMode::Tutorial);
    Frames(40);  // the tutorial hint comes 0.5 s after play starts
    ASSERT_TRUE(Game().prevHintCard);
    // A hint on the stock would make the draw below a permitted move, and there would be no
    // refusal to test.
    if (Game().prevHintCard == Game().listStockCards.front()) GTEST_SKIP() << "the hint points at the stock";
    CardCtr* top = Game().listStockCards.front();
    TapCard(*top);
    EXPECT_EQ(Game().listStockCards.front(), top);
    EXPECT_EQ(Playing().moveCount, 0);
    // The refusal is silent: no card on the board plays its wrong-tap animation.
    for (CardCtr* card : Game().listPlayCards) EXPECT_FALSE(card->isPlayingMissClick);

    // The pointed card plays, and the hint moves on.
    CardCtr* pointed = Game().prevHintCard;
    TapCard(*pointed);
    EXPECT_EQ(Game().listWasteCards.front(), pointed);
    EXPECT_EQ(Playing().moveCount, 1);
    EXPECT_NE(Game().prevHintCard, pointed);
}

}  // namespace
