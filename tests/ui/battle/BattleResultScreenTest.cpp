// The battle result screen in the real game scene: the outcome booked while
// the screen is hidden, the gauge and the counter over the frames, the
// rewarded video, and the rematch handshake against a match side the test
// drives.

#include <algorithm>
#include <variant>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/season/BattleSeasonManager.h"
#include "app/ui/AnimEventListener.h"
#include "battle/PvpGameHooks.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "services/Vexa_AppHelper.h"
#include "ui/ScreenUtil.h"
#include "ui/ScreenBoxes.h"
#include "ui/ScreensFixture.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/BattleResultMatch.h"
#include "ui/battle/BattleResultScreens.h"
#include "ui/battle/Ctr_BattleResultUi.h"

using namespace ui_test;
using RematchState = Ctr_BattleResultUi::RematchState;
using Battle::PvP::BattleResult;

namespace {

// Stands in for the app's services, so that the connection, the ad stock and the outcome of a
// video are set by the test. It is a member of the fixture, and AppServices holds just a pointer
// to it, so that pointer has to be cleared before the fixture goes away.
class Services : public AppServices {
public:
    bool online = true;
    bool adReady = true;
    // Callbacks of the videos asked for, oldest first. Nothing answers them by itself: a test
    // calls an entry with true for a video watched to its end or false for one closed early. The
    // list is not emptied between results, so back() is the latest request.
    std::vector<std::function<void(bool)>> adAnswers;
    std::vector<std::string> ads;  // "event amount"
    std::string ev_uuid() const override { return "me"; }
    bool isInternetConnected() const override { return online; }
    bool isRewardAdsAble(int) const override { return adReady; }
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override { adAnswers.push_back(std::move(callBack)); }
    void Log_ads(const std::string& evtName, const std::string&, int, const std::string&, const std::string& amount,
                 const AppEventParams&) override {
        // Keeps the event name and the amount and drops the other arguments, so an expected entry
        // reads "ads_start 10".
        ads.push_back(evtName + " " + amount);
    }
};

// The match side of the screen, driven by hand. Calls from the screen are written to one list in
// the order they come, and the test plays the room by sending node changes and by answering the
// pending request.
class FakeMatch : public BattleResultMatch {
public:
    // Empty means there is no match info, and PvpInfo() then returns null. The pointer it returns
    // otherwise points into this optional, so a reset() or a new emplace() ends the life of what
    // it pointed to.
    std::optional<Battle::PvP::Info> info;
    bool rematchable = true;
    // Set while the screen is subscribed. After the unsubscribe it is null and Node() does
    // nothing, as a room would no longer reach the screen.
    RematchHandler handler;
    std::vector<std::string> calls;
    // The answer callback of the last rematch request, held back so that a test can check the
    // state before the answer. The tests call it with 0 for accepted and -1 for refused.
    std::function<void(int32_t)> pendingRequest;

    const Battle::PvP::Info* PvpInfo() const override { return info ? &*info : nullptr; }
    bool IsRematchableUser() const override { return rematchable; }
    void SubscribeRematchChange(RematchHandler h) override { handler = std::move(h); }
    void UnsubscribeRematchChange() override { handler = nullptr; }
    void RequestRematchReq(std::function<void(int32_t)> onCode) override {
        calls.push_back("req");
        pendingRequest = std::move(onCode);
    }
    void AddRematchCount() override { calls.push_back("count+"); }
    void ClearRematchCount() override { calls.push_back("count0"); }
    void QuitPvp() override { calls.push_back("quit"); }
    // A new match is sought under the matching overlay, as the modes show it.
    void StartPVP(std::function<void(MatchResultCode)>) override {
        // The result callback is dropped, so the search stays open with no outcome until the test
        // hides the overlay.
        calls.push_back("startPvp");
        if (PvpMatchingOverlay* overlay = PvpHooks::Overlay()) overlay->ShowPvpLoading({});
    }
    void StartSurvival(std::function<void(MatchResultCode)>) override {
        calls.push_back("startSurvival");
        if (PvpMatchingOverlay* overlay = PvpHooks::Overlay()) overlay->ShowPvpLoading({});
    }
    void RematchPVP(const std::string& muid) override { calls.push_back("rematch " + muid); }
    void SetPvpStartType(int32_t type) override { calls.push_back("type " + std::to_string(type)); }
    // The room's rematch node changes.
    void Node(const std::string& state, const std::string& uid = "", const std::string& muid = "") {
        Battle::PvP::Info::RematchInfo node;
        node.state = state, node.uid = uid, node.muid = muid;
        if (handler) handler(node);
    }
};

class BattleResultScreenTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // Has to be registered before Boot(): the screen built by this callback is read from
        // "built" right after Boot() returns.
        AddInGameSceneBuilder([this](platform::Scene&, InGameMgr& game) { built = BattleResultScreens::Build(game, &match); });
        Boot(540, 960, [](AppDataMgr& data) { Configure(data); });
        AppServices::Set(&services);
        ui = built.result;
        ASSERT_NE(ui, nullptr);
        // Makes the game one of the running season. With another end time the screen takes the
        // season for ended and closes the rematch, as the last part of RematchTable shows.
        Playing().playBattleSeason = BattleSeasonManager::Instance().CurrentSeasonEndTimeString();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp(): the pointer to the services goes first and the
        // base fixture last. The boards and the leaderboard client are singletons, so what a test
        // leaves in them would otherwise reach the next one.
        AppServices::Set(nullptr);
        BattleRankBoards::Instance().Reset();
        LeaderboardClient::Instance() = LeaderboardClient();
        ScreensFixture::TearDown();
    }
    // Bands of 100 points per grade; PvP: win +20, lose -10, draw 0 (video),
    // flee -15; honour by rank.
    static void Configure(AppDataMgr& data) {
        auto& common = data.battleConfig.Common;
        // Each pair is a grade and the last point that belongs to it: 99 points are still grade 1,
        // 100 points are grade 2.
        common.gradeBP = {{1, 99}, {2, 199}, {3, 299}, {4, 399}};
        common.rewardHonorPoints = {{1, 100}, {3, 50}, {10, 20}, {50, 5}};
        // The rows are emptied before they are filled, so that each grade has exactly one row and
        // no row from the loaded configuration is found first.
        data.battleConfig.pvp.rewardBP.clear();
        for (int grade = 1; grade <= 4; ++grade) {
            Config::Battle::Pvp::RewardBP row;
            row.grade = grade, row.win = 20, row.lose = -10, row.draw = 0, row.flee = -15;
            // Just the loss and the draw get the video flag here. The win and the flee keep the
            // row's default, which the cases without a video rely on.
            row.loseRV = row.drawRV = true;
            data.battleConfig.pvp.rewardBP.push_back(row);
        }
    }
    void SetPoints(int points) { Data().Data_User.BattlePoint.SetNumber(points); }
    int Points() { return Data().Data_User.BattlePoint.Number(); }
    // Activates the screen and records each value the points text passes through.
    std::vector<std::string> ShowAndCount(int frames = 120) {
        ui->gameObject().SetActive(true);
        std::vector<std::string> seen{ui->txtBattlePoint->text()};
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (ui->txtBattlePoint->text() != seen.back()) seen.push_back(ui->txtBattlePoint->text());
        }
        return seen;
    }
    bool Shown(platform::GameObject* object) { return object && object->activeSelf(); }

    // The run's facade with its analytics service ready, so the events the
    // screen sends are kept by the service as they were sent; the test's
    // services stay the app's services.
    void RecordAnalytics() {
        Vexa_AppHelper& helper = Vexa_AppHelper::Instance();
        helper.Firebase_Init({});
        ASSERT_TRUE(RunUntil([&] { return helper.fbDependencyChecked(); }, 60));
        ASSERT_TRUE(helper.firebaseInitialized());
        // Set again after the start of the facade, so that calls made through AppServices reach
        // the test's object from here on.
        AppServices::Set(&services);
        // Drops what the start itself recorded, so that the list begins with the events of the
        // result.
        platform::analytics::Analytics::Instance().ClearRecords();
    }
    // The end-of-game events in the order sent, each with the battle state it
    // describes: "name tier=.. won=.. best=..".
    static std::vector<std::string> EndOfGameEvents() {
        // Parameters are stored as a variant, so the text is built from the type that is held: a
        // string as it is, both integer widths in decimal. "-" marks a parameter that was not sent
        // and "?" one of another type, so either shows up in a failed comparison.
        auto text = [](const platform::analytics::EventRecord& record, const char* key) -> std::string {
            const platform::analytics::EventParam* param = record.Find(key);
            if (!param) return "-";
            if (const auto* s = std::get_if<std::string>(&param->value)) return *s;
            if (const auto* i = std::get_if<int32_t>(&param->value)) return std::to_string(*i);
            if (const auto* l = std::get_if<int64_t>(&param->value)) return std::to_string(*l);
            return "?";
        };
        std::vector<std::string> events;
        for (const auto& record : platform::analytics::Analytics::Instance().records()) {
            // The service keeps other kinds of records in the same list; just the events are
            // compared.
            if (record.kind != "event") continue;
            if (record.name == "play_end_pvp") events.push_back(record.name + " clear=" + text(record, "game_clear_flag"));
            if (record.name == "play_stats_pvp")
                events.push_back(record.name + " tier=" + text(record, "cur_tier_pvp") +
                                 " won=" + text(record, "games_won_pvp") + " best=" + text(record, "best_score_pvp"));
        }
        return events;
    }

    Services services;
    FakeMatch match;
    BattleResultScreens built;
    // Points at the screen made by the builder in SetUp(); the fixture does not own it.
    Ctr_BattleResultUi* ui = nullptr;
};

TEST_F(BattleResultScreenTest, ALossAtThreePointsStopsAtZeroAndTheVideoGivesTheWholeLossBack) {
    SetPoints(3);
    ui->SetPvpResult(static_cast<int32_t>(BattleResult::LOSE), false);
    // Booked while hidden.
    EXPECT_FALSE(ui->gameObject().activeSelf());
    EXPECT_EQ(Points(), 0);
    // The texts carry the full -10 of the row although just 3 points could be taken. The video
    // pays back by this figure, not by the points really lost.
    EXPECT_EQ(ui->txtChangePoint->text(), "-10");
    EXPECT_EQ(ui->txtEarnPoint->text(), "Points Earned: <color='#e7012e'>-10</color>");
    EXPECT_TRUE(Shown(ui->Btn_RV));
    EXPECT_EQ(ui->TxtRv->text(), "Get Back");

    // The points are already 0, yet the counter starts from the 3 held before the battle and steps
    // down one at a time.
    EXPECT_EQ(ShowAndCount(), (std::vector<std::string>{"3", "2", "1", "0"}));

    // Leaves out the events of the earlier calls, so the list checked below starts at the click.
    services.ads.clear();
    ui->OnClickRV();
    ASSERT_EQ(services.adAnswers.size(), 1u);
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);  // the video ends the rematch offer
    // A copy of the callback, so it can be called twice whatever happens to the list in between.
    auto answer = services.adAnswers[0];
    answer(true);
    answer(true);  // the ad service answers twice: booked once
    // 0 after the loss plus the 10 of the video. The player ends above the 3 points held before
    // the battle, and the earned points read -10 + 10 = 0.
    EXPECT_EQ(Points(), 10);
    EXPECT_FALSE(Shown(ui->Btn_RV));
    EXPECT_EQ(ui->txtEarnPoint->text(), "Points Earned: <color='#ffe100'>0</color>");
    EXPECT_EQ(services.ads, (std::vector<std::string>{"ads_imps 10", "ads_start 10", "ads_end 10"}));
}

TEST_F(BattleResultScreenTest, VideoOffersByResultAndMode) {
    struct Case {
        const char* name;
        // The values passed on are 1 for a win, 0 for a draw, -1 for a loss and -2 for a flee. 99
        // is a marker of this table and never reaches the screen.
        int result;  // PvP result, or 99 for a Survival 4th place worth 0
        bool video;
        const char* label;
    };
    const Case cases[] = {
        {"pvp win without the row's flag", 1, false, ""},
        {"pvp draw worth 0 offers +5", 0, true, "+5"},
        {"pvp loss offers the points back", -1, true, "Get Back"},
        {"pvp flee without the row's flag", -2, false, ""},
        {"survival always offers it", 99, true, "+5"},
    };
    // One screen takes all the results in turn, so a case also checks that a new result replaces
    // the button left by the one before it. The win at the start and the flee after a loss have to
    // end with the button hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints(50);
        if (c.result == 99) ui->SetSurvivalResult(4, 0, 1);
        else ui->SetPvpResult(c.result, true);
        EXPECT_EQ(Shown(ui->Btn_RV), c.video);
        if (c.video) {
            // The label is compared just where the button is offered; the empty labels in the
            // table stand for cases where it is not read.
            EXPECT_EQ(ui->TxtRv->text(), c.label);
        }
    }
    // The +5 video of a 0-point result: every ad event carries 5.
    SetPoints(50);
    ui->SetPvpResult(0, true);
    ui->gameObject().SetActive(true);
    services.ads.clear();
    ui->OnClickRV();
    services.adAnswers.back()(true);
    // 50 points, 0 for the draw and 5 for the video.
    EXPECT_EQ(Points(), 55);
    EXPECT_EQ(services.ads, (std::vector<std::string>{"ads_imps 5", "ads_start 5", "ads_end 5"}));

    // A video closed before its end pays nothing beyond the battle's own
    // points, and the offer stays.
    SetPoints(50);
    ui->SetPvpResult(-1, true);
    EXPECT_EQ(Points(), 40);
    services.ads.clear();
    ui->OnClickRV();
    // A false answer leaves the 40 points, the text and the button untouched. "ads_end" is missing
    // from the events below because it goes with a video seen to its end.
    services.adAnswers.back()(false);
    EXPECT_EQ(Points(), 40);
    EXPECT_TRUE(Shown(ui->Btn_RV));
    EXPECT_EQ(ui->txtEarnPoint->text(), "Points Earned: <color='#e7012e'>-10</color>");
    EXPECT_EQ(services.ads, (std::vector<std::string>{"ads_imps 10", "ads_start 10"}));
}

TEST_F(BattleResultScreenTest, StatisticsAndResultLines) {
    // A reference to the live user data, so each check sees what the last result booked. The
    // counts run on through the whole test and are not set back between the results.
    auto& stats = Data().Data_User.Statistics;
    // A draw is a battle loss and ends the win streak.
    ui->SetPvpResult(1, true);
    EXPECT_EQ(stats.Cnt_Battle_CurrentWinStreak.Number(), 1);
    Playing().pvpRemainSec = 0;  // the 60 s ran out: both scores
    // The clear time is taken from the seconds the winner had left: 60 - 12.5 = 47.5, shown with
    // two decimals. The same value is stored as whole seconds with the fraction cut off, so
    // playingTime is 47.
    Playing().score = 1234, Playing().pvpOtherScore = 987, Playing().pvpWinnerRemainSec = 12.5f;
    ui->SetPvpResult(0, true);
    EXPECT_EQ(stats.Cnt_Battle_TotalLose.Number(), 1);
    EXPECT_EQ(stats.Cnt_Battle_CurrentWinStreak.Number(), 0);
    EXPECT_EQ(ui->txtResult1->text(), "Clear Time : 47.50");
    EXPECT_EQ(ui->txtResult2->text(), "My Score : 1,234");
    EXPECT_EQ(ui->txtResult3->text(), "Opponent's Score : 987");
    EXPECT_EQ(Playing().playingTime, 47);

    Playing().pvpRemainSec = 20;  // cleared before the 60 s: only the clearing side's score
    ui->SetPvpResult(1, true);
    // The scores set above are still in place; which of them is shown depends on the result. A win
    // shows the player's own and a dash for the opponent, the loss below shows the reverse.
    EXPECT_EQ(ui->txtResult2->text(), "My Score : 1,234");
    EXPECT_EQ(ui->txtResult3->text(), "Opponent's Score : -");
    ui->SetPvpResult(-1, true);
    EXPECT_EQ(ui->txtResult2->text(), "My Score : -");
    EXPECT_EQ(ui->txtResult3->text(), "Opponent's Score : 987");

    ui->SetPvpResult(-2, false);
    EXPECT_EQ(ui->txtResult1->text(), "Clear Time : -");
    EXPECT_EQ(ui->txtResult2->text(), "My Score : -");
    EXPECT_EQ(ui->txtResult3->text(), "Opponent's Score : -");
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);

    // Survival takes its time from playingTime, which the PvP results above have written, so it is
    // set anew here.
    Playing().playingTime = 95, Playing().survivalTotalPlayer = 8;
    ui->SetSurvivalResult(2, 30, 2);
    EXPECT_EQ(ui->txtResult1->text(), "Play Time : 95.00");
    EXPECT_EQ(ui->txtResult2->text(), "Players : 8");
    EXPECT_EQ(ui->txtResult3->text(), "Rank : 2");
    // Survival has no rematch offer, so its state is the one that hides the whole group instead of
    // CLOSE.
    EXPECT_EQ(ui->rematchState, RematchState::HIDE_ALL);
    EXPECT_TRUE(Shown(ui->Obj_Win));
}

// PvP sends its end-of-game events about the battle as it was played, before
// its points and statistics are booked; Survival sends them once its points
// are booked. A win from 90 points crosses from bronze (to 99) into silver.
TEST_F(BattleResultScreenTest, EndOfGameEventsComeBeforeTheBookingInPvpAndAfterItInSurvival) {
    RecordAnalytics();
    auto& stats = Data().Data_User.Statistics;
    // The points and the best score are set to the same 90, so that a booked win of 20 raises both
    // to 110 and any event sent after the booking shows it.
    SetPoints(90);
    stats.Cnt_Battle_BestScore.SetNumber(90);
    Playing().playCards.clear();  // the board was cleared
    ui->SetPvpResult(static_cast<int32_t>(BattleResult::WIN), true);
    EXPECT_EQ(Points(), 110);
    // The points are 110 by now, but the event still holds bronze, no win and a best of 90: it was
    // made up before the win was booked.
    EXPECT_EQ(EndOfGameEvents(),
              (std::vector<std::string>{"play_end_pvp clear=y", "play_stats_pvp tier=bronze won=0 best=90"}));

    // The records and the points are set back, so the second half starts from the same 90. The
    // expected silver and 110 can then come just from the 20 points booked before the events were
    // sent.
    platform::analytics::Analytics::Instance().ClearRecords();
    SetPoints(90);
    stats.Cnt_Battle_BestScore.SetNumber(90);
    ui->SetSurvivalResult(1, 20, 2);
    EXPECT_EQ(Points(), 110);
    EXPECT_EQ(EndOfGameEvents(),
              (std::vector<std::string>{"play_end_pvp clear=y", "play_stats_pvp tier=silver won=2 best=110"}));
}

TEST_F(BattleResultScreenTest, TheGaugeInItsSixCases) {
    struct Case {
        const char* name;
        int from, change;
        // Parts of the bar within the final grade. From 20 to 50 the main bar ends at 0.5; from 90
        // to 120 the player is 20 points into the band of 100 to 199, so it ends at 0.2.
        float main, gain, loss;  // after the animation
        const char* sound;       // played once, or null
        const char* gradeSound;
    };
    const Case cases[] = {
        {"same grade up", 20, 30, 0.5f, 0.5f, 0, "KEY_BATTLE_RESULT_GAUGE_UP", nullptr},
        {"same grade down", 50, -30, 0.2f, 0, 0.2f, "KEY_BATTLE_RESULT_GAUGE_DOWN", nullptr},
        {"same grade, no change", 50, 0, 0.5f, 0, 0, nullptr, nullptr},
        {"grade up", 90, 30, 0.2f, 0.2f, 0, "KEY_BATTLE_RESULT_GAUGE_UP", "KEY_BATTLE_RESULT_RANK_UP"},
        {"grade down", 110, -30, 0.8f, 0, 0.8f, "KEY_BATTLE_RESULT_GAUGE_DOWN", "KEY_BATTLE_RESULT_RANK_DOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints(c.from);
        ui->SetSurvivalResult(3, c.change, 1);
        // Played() counts over the whole run, so the count is taken as a base. It is read after
        // the result is set and before the screen is shown, so the sound has to come from the
        // showing.
        const int before = c.sound ? Played(c.sound) : 0;
        const int gradeBefore = c.gradeSound ? Played(c.gradeSound) : 0;
        ui->gameObject().SetActive(true);
        // 8 s is enough for the longest case, where the bar runs to the end of one band, waits for
        // the grade animation and then runs in the next band.
        Frames(60 * 8);
        EXPECT_NEAR(ui->Img_PointGauge->fillAmount(), c.main, 0.01f);
        EXPECT_NEAR(ui->Img_PlusPointGuage->fillAmount(), c.gain, 0.01f);
        EXPECT_NEAR(ui->Img_MinusPointGauge->fillAmount(), c.loss, 0.01f);
        if (c.sound) {
            EXPECT_EQ(Played(c.sound), before + 1);
        }
        if (c.gradeSound) {
            EXPECT_EQ(Played(c.gradeSound), gradeBefore + 1);
        }
        // Hidden again so that the next case has a real activation; the animation starts from
        // that.
        ui->gameObject().SetActive(false);
    }
    // Grade changed, no points changed (the video of a 0-point Survival
    // result does change them; the gauge of the showing stays as it was).
    SetPoints(150);
    ui->SetSurvivalResult(5, 0, 1);
    // A change of 0 cannot cross a grade by itself, so the old grade is set by hand: 150 points
    // are grade 2. The odd 0.33 matches no position of these points, so any write to the gauge
    // would be seen.
    ui->prevGrade = 1;
    ui->Img_PointGauge->SetFillAmount(0.33f);
    ui->gameObject().SetActive(true);
    Frames(60);
    EXPECT_NEAR(ui->Img_PointGauge->fillAmount(), 0.33f, 0.001f);
}

TEST_F(BattleResultScreenTest, AGradeRiseFillsTheBarWaitsForTheGradeAnimationThenFillsTheNewBand) {
    SetPoints(90);
    ui->SetSurvivalResult(1, 30, 1);
    std::vector<int> events;
    ui->gameObject().SetActive(true);
    // The handler in place is kept and called from the new one. Without the relay the screen would
    // not hear of the event and the icon would not switch.
    auto relay = ui->AnimEvtListener->NotifyOnAnimEvt;
    ui->AnimEvtListener->NotifyOnAnimEvt = [&events, relay](int id) {
        events.push_back(id);
        relay(id);
    };
    // Delay 0.5 s, then 0.1 of the bar at 0.2 a second: full after about 1 s.
    ASSERT_TRUE(RunUntil([&] { return ui->Img_PointGauge->fillAmount() >= 0.999f; }, 90));
    // No event yet with the bar full: the grade animation begins after the first fill, not beside
    // it.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(RunUntil([&] { return ui->gradeUpAnimFinished; }, 60));
    EXPECT_EQ(events, (std::vector<int>{0}));  // the icon switches at event 0
    EXPECT_GE(ui->Img_PointGauge->fillAmount(), 0.999f) << "the bar waits for the animation";
    Frames(2);
    // Two frames after the end of the animation the bar has left its full state and started low in
    // the silver band. It then climbs to 0.2 for 120 points; 0.199 leaves room for float rounding.
    EXPECT_LT(ui->Img_PointGauge->fillAmount(), 0.25f);
    ASSERT_TRUE(RunUntil([&] { return ui->Img_PointGauge->fillAmount() >= 0.199f; }, 120));
}

TEST_F(BattleResultScreenTest, AGradeAnimationThatNeverEndsDoesNotHoldTheGauge) {
    // Taken away before the result is shown, so the wait has no animation to end it and has to run
    // into its time limit.
    ui->Ani_GradeUp = nullptr;  // nothing will report the end
    SetPoints(90);
    ui->SetSurvivalResult(1, 30, 1);
    ui->gameObject().SetActive(true);
    Frames(60 * 2);
    // After 2 s the first fill, about 1 s long, is over and the gauge is in its wait.
    EXPECT_FALSE(ui->gradeUpAnimFinished);
    // The time limit plus 2 s for the second fill, which needs about 1 s for 0.2 of the bar.
    Frames(static_cast<int>(60 * (Ctr_BattleResultUi::kGradeAnimTimeoutSeconds + 2)));
    EXPECT_NEAR(ui->Img_PointGauge->fillAmount(), 0.2f, 0.01f);
}

TEST_F(BattleResultScreenTest, RematchStatesOfOneShowing) {
    match.info.emplace();
    // The state the room is in when the result is set; together with a human opponent (false
    // below) it makes the offer start as OPEN.
    match.info->pvpSync.roomData.rematch.state = "open";
    SetPoints(50);
    ui->SetPvpResult(1, false);
    EXPECT_EQ(ui->rematchState, RematchState::OPEN);
    ui->gameObject().SetActive(true);
    EXPECT_TRUE(Shown(ui->Btn_Rematch));

    const int recv = Played("KEY_BATTLE_RESULT_REMATCH_RECV");
    match.Node("req", "other");
    EXPECT_EQ(ui->rematchState, RematchState::RECV);
    EXPECT_TRUE(Shown(ui->Btn_RematchRequested));
    EXPECT_FALSE(Shown(ui->Btn_Rematch));
    match.Node("req", "other");  // delivered twice: handled once
    EXPECT_EQ(Played("KEY_BATTLE_RESULT_REMATCH_RECV"), recv + 1);

    ui->OnClickRematchAccept();
    // Accepting goes out as the same request that the player's own rematch click would send. Its
    // answer is never given in this test; the "success" node alone moves the player on.
    EXPECT_EQ(match.calls.back(), "req");
    match.Node("success", "other", "room-2");
    match.Node("success", "other", "room-2");
    // The second "success" must not join the room or raise the rematch count again, as a room may
    // deliver a node twice. The screen closes itself as the new match starts.
    EXPECT_EQ(std::count(match.calls.begin(), match.calls.end(), "rematch room-2"), 1);
    EXPECT_EQ(std::count(match.calls.begin(), match.calls.end(), "count+"), 1);
    EXPECT_FALSE(ui->gameObject().activeSelf());
}

TEST_F(BattleResultScreenTest, RematchTable) {
    struct Case {
        const char* name;
        std::function<void(FakeMatch&, Ctr_BattleResultUi&)> act;
        RematchState expected;
    };
    // Starts a fresh showing against a human opponent. emplace() replaces the old info, so a state
    // from the case before is not carried over.
    auto showPerson = [this] {
        match.info.emplace();
        match.info->pvpSync.roomData.rematch.state = "open";
        ui->SetPvpResult(1, false);
        ui->gameObject().SetActive(true);
    };
    // "me" is the id the services report, so a "req" node with it is the player's own request,
    // while another id counts as the opponent's. After "close" neither "open" nor a request brings
    // the offer back.
    const Case cases[] = {
        {"own request", [](FakeMatch& m, Ctr_BattleResultUi&) { m.Node("req", "me"); }, RematchState::SENT},
        {"closed by the node", [](FakeMatch& m, Ctr_BattleResultUi&) { m.Node("close"); }, RematchState::CLOSE},
        {"close is final", [](FakeMatch& m, Ctr_BattleResultUi&) { m.Node("close"), m.Node("open"), m.Node("req", "x"); },
         RematchState::CLOSE},
        {"click sends", [](FakeMatch&, Ctr_BattleResultUi& u) { u.OnClickRematch(); }, RematchState::SENT},
        {"refused request", [](FakeMatch& m, Ctr_BattleResultUi& u) { u.OnClickRematch(), m.pendingRequest(-1); },
         RematchState::CLOSE},
        {"accepted answer keeps waiting", [](FakeMatch& m, Ctr_BattleResultUi& u) { u.OnClickRematch(), m.pendingRequest(0); },
         RematchState::SENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPerson();
        c.act(match, *ui);
        EXPECT_EQ(ui->rematchState, c.expected);
        ui->gameObject().SetActive(false);
    }

    // The 10 s window runs out; a "success" after it is refused.
    showPerson();
    // The window turned into frames at 60 a second, with two more so that rounding does not leave
    // it just short.
    Frames(static_cast<int>(60 * Ctr_BattleResultUi::kRematchWindowSeconds) + 2);
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);
    match.calls.clear();
    match.Node("success", "other", "late-room");
    // No call at all: the late room is neither joined nor counted, and the screen stays open. The
    // logged text says that 10 seconds have passed.
    EXPECT_TRUE(match.calls.empty());
    EXPECT_TRUE(ui->gameObject().activeSelf());
    EXPECT_TRUE(log.HasError("10초 경과"));
    ui->gameObject().SetActive(false);

    // Against an AI the offer closes after 1 s; without match info at once.
    ui->SetPvpResult(1, true);
    ui->gameObject().SetActive(true);
    EXPECT_EQ(ui->rematchState, RematchState::OPEN);
    // 62 frames are just over 1 s. The match info from above is still there, so the early close
    // comes from the AI flag.
    Frames(62);
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);
    ui->gameObject().SetActive(false);
    match.info.reset();
    ui->SetPvpResult(1, false);
    ui->gameObject().SetActive(true);
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);
    ui->gameObject().SetActive(false);

    // A season that ended during the game closes the rematch from the start.
    match.info.emplace();
    Playing().playBattleSeason = "2001/01/01 12:00:00";
    ui->SetPvpResult(1, false);
    EXPECT_EQ(ui->rematchState, RematchState::CLOSE);
    EXPECT_TRUE(log.HasError("IsInLastBattleSeason"));
}

// New Battle seeks the match under the matching overlay, drawn over the
// result screen that stays open beneath it: where the overlay's panel lies
// the picture is the overlay's, not the result's.
TEST_F(BattleResultScreenTest, NewBattleShowsTheMatchingOverlayOverTheResult) {
    auto* overlay = dynamic_cast<Ctr_BattleLoadingUI*>(PvpHooks::Overlay());
    ASSERT_NE(overlay, nullptr);
    // The same size as the booted screen, so that positions of the layout can be used as pixels of
    // the picture.
    auto picture = platform::render::SdlRenderer::CreateOffscreen(540, 960);
    ASSERT_NE(picture, nullptr);
    // Draws one frame as the scene stands and reads the given points. The boxes count y from the
    // bottom and the picture from the top, so the row is turned over: y = 0 is read from row 959.
    auto pixelsAt = [&](const std::vector<std::pair<int, int>>& points) {
        platform::DrawPass(*picture).DrawFrame();
        std::vector<platform::render::Color32> got;
        for (auto [x, y] : points) got.push_back(picture->ReadPixel(x, 960 - 1 - y));
        return got;
    };
    for (const bool survival : {false, true}) {
        SCOPED_TRACE(survival ? "Survival" : "PvP");
        if (survival) ui->SetSurvivalResult(3, 10, 1);
        else ui->SetPvpResult(static_cast<int32_t>(BattleResult::LOSE), false);
        // Used here just to show the screen and let it run for half a second; the recorded texts
        // are not needed.
        ShowAndCount(30);
        // Points of the overlay's panel: its middle and its corners, inset.
        const Box panel = RectBox(overlay->transform().GetChild(0).gameObject(), "overlay panel");
        std::vector<std::pair<int, int>> points;
        for (float fx : {0.1f, 0.5f, 0.9f})
            for (float fy : {0.1f, 0.5f, 0.9f})
                points.push_back({static_cast<int>(panel.x0 + (panel.x1 - panel.x0) * fx),
                                  static_cast<int>(panel.y0 + (panel.y1 - panel.y0) * fy)});
        // Three pictures are compared: the result alone, both together, and the overlay alone.
        // Both equal to the overlay alone shows that nothing of the result comes through; both
        // unlike the result alone shows that the overlay was really drawn.
        const auto resultAlone = pixelsAt(points);

        match.calls.clear();
        ui->OnClickReplay();
        ASSERT_TRUE(RunUntil([&] { return overlay->gameObject().activeInHierarchy(); }, 120)) << "no matching overlay";
        EXPECT_EQ(match.calls.back(), survival ? "startSurvival" : "startPvp");
        EXPECT_TRUE(ui->gameObject().activeSelf()) << "the result stays open under the overlay";
        Frames(2);
        const auto both = pixelsAt(points);
        // Hides the result and leaves the overlay up, which gives the third picture.
        ui->gameObject().SetActive(false);
        const auto overlayAlone = pixelsAt(points);
        EXPECT_EQ(both, overlayAlone) << "the overlay is drawn over the result";
        EXPECT_NE(both, resultAlone);
        // The overlay has to be gone before the Survival round, or the picture of the result alone
        // would contain it.
        overlay->Hide();
        Frames(2);
    }
}

TEST_F(BattleResultScreenTest, CloseEndsTheMatchAndGoesBackToTheMenu) {
    ui->SetSurvivalResult(3, 10, 1);
    ui->gameObject().SetActive(true);
    ui->OnClickClose();
    EXPECT_FALSE(ui->gameObject().activeSelf());
    // The whole list is compared, so the order counts as well: the rematch count is cleared first,
    // then the match is left, and nothing else is called.
    EXPECT_EQ(match.calls, (std::vector<std::string>{"count0", "quit"}));
    // The menu popup gets half a second to open, as it need not be there in the frame of the
    // click.
    Frames(30);
    EXPECT_TRUE(screens::IsOpen(Game().Obj_PanGamesPopupUi));
}

}  // namespace
