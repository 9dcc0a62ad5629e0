// The season result popup and the battle rankings in the real game scene,
// against a leaderboard client whose answers the test gives: the season
// grant from the own entry, the close lock, the texts of both screens and the
// season-end reload.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/BattleRankBoards.h"
#include "services/LeaderboardClient.h"
#include "ui/ScreenUtil.h"
#include "ui/ScreensFixture.h"
#include "ui/battle/BattleResultScreens.h"
#include "ui/battle/Ctr_BattleRankItems.h"
#include "ui/battle/Ctr_BattleRankingUi.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_BattleSeasonResultPopup.h"

using namespace ui_test;
using Json = nlohmann::json;

namespace {

// Plays the leaderboard server by hand. The fixture hands the client a sender that stores requests
// in sent; a test looks one up by a piece of its tag with Request and runs its callback through
// Answer, so it decides when a reply arrives and whether it fails. Tags with /lb-prev/ ask for the
// finished season and tags with /lb/ for the running one; board 17 is the weekly board and 18 the
// honour board. Tests that show a screen call StartSeason first, since the season manager is set
// up by the first weekly reply. The singletons involved outlive a test, so SetUp and TearDown both
// reset them.
constexpr int64_t kSeasonStart = 1'709'510'400'000;  // 2024-03-04 00:00 UTC
// Exactly 7 * 86,400,000 ms after kSeasonStart, the same span StartSeason subtracts from its end
// to get the start it reports.
constexpr int64_t kSeasonEnd = 1'710'115'200'000;    // 2024-03-11 00:00 UTC
// Part of a preference name, so it has to match the season manager's key character for character.
// It carries the start day of the season that StartSeason sets up by default; a test that passes
// another end cannot rely on it.
constexpr const char* kPrevSeasonKey = "2024/03/04 12:00:00";

// The user id "me" is what ties the player to a board row: Row("me", ...) is the own row, and the
// ids made by Others never match it.
class Services : public AppServices {
public:
    bool online = true;
    std::string ev_uuid() const override { return "me"; }
    bool isInternetConnected() const override { return online; }
};

// The payload is a JSON text inside the JSON row, hence the dump(). Without a name the nickname
// becomes "N" plus the id, so "b" is shown as "Nb". The tier is 2 in each row, so a medal that
// differs between rows must come from the score.
Json Row(const std::string& uid, int rank, int score, const std::string& name = "") {
    return Json{{"uid", uid}, {"rank", rank}, {"score", score},
                {"payload", Json{{"nickname", name.empty() ? "N" + uid : name}, {"tier", 2}}.dump()}};
}
// Result code 0 marks success. Accepted(nullptr) is therefore a successful reply that holds no
// entry, unlike Answer with ok set to false, which is a failed request.
Json Accepted(Json value) { return Json{{"resultCode", 0}, {"value", std::move(value)}}; }
// Ranks run from 1 to count while scores fall from 1999, so the list is ordered as a board would
// be: Others(6) ends at 1994, above the 1,234 points a test appends as rank 7.
Json Others(int count) {
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) rows.push_back(Row("other-" + std::to_string(i), i, 2000 - i));
    return rows;
}

class BattleSeasonScreensTest : public ScreensFixture {
protected:
    // The order matters. The sender and the scene builder are in place before Boot, because the
    // scene makes its first weekly request as it starts and the builder fills built while the
    // scene is made. The screen pointers are read only after that. A failed assertion here keeps
    // the test body from running with null screens.
    void SetUp() override {
        ScreensFixture::SetUp();
        BattleRankBoards::Instance().Reset();  // no board request left in flight by an earlier test
        LeaderboardClient& client = LeaderboardClient::Instance();
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        client.SetConfig([] { return LeaderboardClient::Config{"https://lb.test", "k", "s"}; });
        client.SetIdentity([] { return LeaderboardClient::Identity{"", "Me", 1, "me", ""}; });
        AppServices::Set(&services);
        AddInGameSceneBuilder([this](platform::Scene&, InGameMgr& game) { built = BattleResultScreens::Build(game); });
        Boot(540, 960, [](AppDataMgr& data) {
            // Each pair is a grade and its highest score: 150 falls in the second row and earns
            // silver, 350 in the fourth and earns platinum. A score past the last bound, such as
            // 1,234, still counts as platinum.
            data.battleConfig.Common.gradeBP = {{1, 99}, {2, 199}, {3, 299}, {4, 399}};
            // Each pair is the last rank of a band and its honour points: rank 1 gets 100, ranks 2
            // and 3 get 50, ranks 4 to 10 get 20. Ranks beyond 50 still get the last band's 5,
            // which the tests with ranks 77 and 123 depend on.
            data.battleConfig.Common.rewardHonorPoints = {{1, 100}, {3, 50}, {10, 20}, {50, 5}};
        });
        AppServices::Set(&services);  // the scene's start-up installs its own
        popup = built.seasonResult;
        ranking = built.ranking;
        ASSERT_TRUE(popup && ranking);
    }
    // AppServices points at a member of this fixture and the client's sender captures this. Both
    // are replaced here, since they would otherwise dangle once the fixture is destroyed and the
    // next test starts.
    void TearDown() override {
        AppServices::Set(nullptr);
        BattleRankBoards::Instance().Reset();
        LeaderboardClient::Instance() = LeaderboardClient();
        ScreensFixture::TearDown();
    }
    // The scene's first weekly request starts the season clock.
    void StartSeason(int64_t end = kSeasonEnd) {
        auto week = Request("/lb/17/board/list");
        ASSERT_TRUE(week);
        Answer(*week, true,
               Accepted({{"ranks", Json::array()}, {"startDt", std::to_string(end - 7 * 86'400'000LL)},
                         {"endDt", std::to_string(end)}}));
        // If the own entry is asked for too, it is answered as empty. Left open, it would be the
        // first match when a later test looks for its own weekly request.
        if (auto own = Request("/lb/17/board/me")) Answer(*own, true, Accepted(nullptr));
        ASSERT_TRUE(BattleSeasonManager::Instance().Initialized());
    }
    // Marks the season as played. The tests that expect the result popup to be due set this first,
    // after StartSeason.
    void PlayedPrevSeason() { platform::Preferences::SetInt(std::string("BATTLE_PLAY_") + kPrevSeasonKey, 1); }
    // Returns the oldest unanswered request whose tag contains part, or nothing. "/lb/17" does not
    // match "/lb-prev/17", so the two seasons stay apart. The result is an index because sent may
    // reallocate as it grows.
    std::optional<size_t> Request(const std::string& part) {
        for (size_t i = 0; i < sent.size(); ++i)
            if (!answered.count(i) && sent[i].tag.find(part) != std::string::npos) return i;
        return std::nullopt;
    }
    // The callback may send a follow-up request, which appends to sent and can move its elements.
    // The callback is therefore copied out before it runs, and the request is marked answered
    // first so that it cannot be found again.
    void Answer(size_t i, bool ok, const Json& reply) {
        answered.insert(i);
        auto callBack = sent[i].callBack;
        callBack(ok, reply);
    }
    // Counts answered requests as well, so an unchanged count proves that nothing was asked again.
    int Requests(const std::string& part) {
        int n = 0;
        for (const auto& request : sent)
            if (request.tag.find(part) != std::string::npos) ++n;
        return n;
    }
    const AppDefine::StatisticsData& Stats() { return Data().Data_User.Cloud_Statistics; }
    std::string Own() {
        return popup->Txt_MyWeeklyRank->text() + " " + popup->Txt_MyWeeklyValue->text() + " " +
               popup->Txt_MyWeeklyReward->text();
    }

    Services services;
    BattleResultScreens built;
    Ctr_BattleSeasonResultPopup* popup = nullptr;
    Ctr_BattleRankingUi* ranking = nullptr;
    std::vector<Vexa::NetRequestUrlData> sent;
    // Indexes into sent. Nothing is erased from sent during a test, so an index keeps naming the
    // same request.
    std::set<size_t> answered;
};

// The own row is in the list, so the list reply alone settles the reward: rank 7 lies in the band
// up to 10 and gives 20 honour points. The grant must reach both statistics sets, the rewarded
// flag and the pending honour upload together.
TEST_F(BattleSeasonScreensTest, RankSevenWith1234PointsGetsAPlatinumMedalAndTheHonourOfRankSeven) {
    StartSeason();
    PlayedPrevSeason();
    ASSERT_TRUE(BattleSeasonManager::Instance().NeedToShowSeasonResultPopup());
    popup->ShowPopup(true);
    auto list = Request("/lb-prev/17/board/list");
    ASSERT_TRUE(list);
    // Close is refused until the answer.
    popup->OnClickClose();
    EXPECT_TRUE(popup->gameObject().activeSelf());

    Json rows = Others(6);
    rows.push_back(Row("me", 7, 1234));
    Answer(*list, true, Accepted({{"ranks", rows}}));
    EXPECT_EQ(Own(), "7 1,234 +20");
    EXPECT_EQ(Stats().Cnt_Earn_Platinum.Number(), 1);
    EXPECT_EQ(Stats().Cnt_HonorPoint.Number(), 20);
    EXPECT_EQ(Data().Data_User.Statistics.Cnt_HonorPoint.Number(), 20);
    EXPECT_TRUE(BattleSeasonManager::Instance().IsRewardedPrevSeason());
    ASSERT_TRUE(Data().Data_BattleRankForUpload.pendingHornorRankData);
    EXPECT_EQ(Data().Data_BattleRankForUpload.pendingHornorRankData->value, 20);
    EXPECT_EQ(popup->ShownRows().size(), 7u);
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());

    // A second showing for the same season asks nothing and grants nothing.
    popup->ShowPopup(true);
    EXPECT_EQ(Requests("/lb-prev/17/board/list"), 1);
    EXPECT_EQ(Stats().Cnt_HonorPoint.Number(), 20);
    // This showing was also opened as by season end, yet it closes at once, because the lock lasts
    // only while an answer is awaited.
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

// Fifty rows without the player make the popup ask for the own entry as a second step, and the
// close lock spans both requests. Rank 77 is past the last band and gives 5; 150 points lie
// between 100 and 199 and give silver.
TEST_F(BattleSeasonScreensTest, APlayerOutsideTheTop50IsRewardedFromTheOwnEntry) {
    StartSeason();
    PlayedPrevSeason();
    popup->ShowPopup(true);
    Answer(*Request("/lb-prev/17/board/list"), true, Accepted({{"ranks", Others(50)}}));
    // The list alone does not decide: the own entry is awaited, and so is the grant.
    EXPECT_FALSE(BattleSeasonManager::Instance().IsRewardedPrevSeason());
    popup->OnClickClose();
    EXPECT_TRUE(popup->gameObject().activeSelf());
    auto own = Request("/lb-prev/17/board/me");
    ASSERT_TRUE(own);
    Answer(*own, true, Accepted({{"rank", 77}, {"score", 150}}));
    EXPECT_EQ(Own(), "77 150 +5");
    EXPECT_EQ(Stats().Cnt_Earn_Silver.Number(), 1);
    EXPECT_EQ(Stats().Cnt_HonorPoint.Number(), 5);
    EXPECT_TRUE(BattleSeasonManager::Instance().IsRewardedPrevSeason());
    // The own entry fills the own line but adds no row to the list.
    EXPECT_EQ(popup->ShownRows().size(), 50u);
}

TEST_F(BattleSeasonScreensTest, AFailedOwnEntryLeavesTheRewardPendingAndThePopupClosable) {
    StartSeason();
    PlayedPrevSeason();
    popup->ShowPopup(true);
    Answer(*Request("/lb-prev/17/board/list"), true, Accepted({{"ranks", Others(50)}}));
    Answer(*Request("/lb-prev/17/board/me"), false, Json());
    // A failed reply must not be read as a score of 0, which would earn a bronze medal.
    EXPECT_EQ(Stats().Cnt_Earn_Bronze.Number() + Stats().Cnt_Earn_Silver.Number(), 0);
    EXPECT_FALSE(BattleSeasonManager::Instance().IsRewardedPrevSeason());
    // The season stays unrewarded, so the popup is still due and the grant can be made at a later
    // showing.
    EXPECT_TRUE(BattleSeasonManager::Instance().NeedToShowSeasonResultPopup());
    EXPECT_TRUE(screens::IsOpen(Game().UI_CheckNetworkPopup));  // the no-network notice
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(BattleSeasonScreensTest, ARequestThatNeverAnswersTimesOutAndThePopupBecomesClosable) {
    StartSeason();
    PlayedPrevSeason();
    popup->ShowPopup(true);
    ASSERT_TRUE(Request("/lb-prev/17/board/list"));
    // Ten seconds at 60 frames each are still within the time limit, so the lock must hold. The
    // second run of frames lasts the whole limit by itself and so passes it for certain.
    Frames(60 * 10);
    popup->OnClickClose();
    EXPECT_TRUE(popup->gameObject().activeSelf());
    Frames(static_cast<int>(60 * Ctr_BattleSeasonResultPopup::kRequestTimeoutSeconds));
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_FALSE(BattleSeasonManager::Instance().IsRewardedPrevSeason());
}

TEST_F(BattleSeasonScreensTest, TheFlagAlreadySetGrantsNothingAndTwoRowsFillTwoPodiumPlaces) {
    StartSeason();
    PlayedPrevSeason();
    BattleSeasonManager::Instance().SavePrevSeasonRewarded();
    popup->ShowPopup(false);
    popup->OnClickClose();  // not by season end: closable at once
    EXPECT_FALSE(popup->gameObject().activeSelf());
    popup->ShowPopup(true);
    // The nickname carries markup on purpose. Player names are drawn with rich text off, so the
    // tags must appear as plain characters and not colour the name.
    Json rows = Json::array({Row("me", 1, 350, "<color=red>Boss</color>"), Row("b", 2, 120)});
    Answer(*Request("/lb-prev/17/board/list"), true, Accepted({{"ranks", rows}}));
    EXPECT_EQ(Stats().Cnt_Earn_Platinum.Number(), 0);
    EXPECT_EQ(Stats().Cnt_HonorPoint.Number(), 0);
    EXPECT_EQ(popup->listTop3[0]->txtName->text(), "<color=red>Boss</color>");
    EXPECT_FALSE(popup->listTop3[0]->txtName->supportRichText);
    EXPECT_EQ(popup->listTop3[1]->txtScore->text(), "120");
    // With two rows the third podium place has to be blanked, not left with whatever text it held.
    EXPECT_EQ(popup->listTop3[2]->txtName->text(), "");
    EXPECT_EQ(popup->ShownRows().size(), 2u);
}

// The previous season's reward was granted in an earlier run: the season
// end's popup shows the board and the own place, and grants nothing again.
TEST_F(BattleSeasonScreensTest, ARewardGrantedInAnEarlierRunIsNotGrantedAgain) {
    StartSeason();
    PlayedPrevSeason();
    BattleSeasonManager::Instance().SavePrevSeasonRewarded();
    popup->ShowPopup(true);
    Json rows = Others(6);
    rows.push_back(Row("me", 7, 1234));
    Answer(*Request("/lb-prev/17/board/list"), true, Accepted({{"ranks", rows}}));
    // The reward text follows from the rank and is shown even though nothing is granted; the
    // statistics and the empty pending upload tell the difference.
    EXPECT_EQ(Own(), "7 1,234 +20");
    EXPECT_EQ(Stats().Cnt_Earn_Platinum.Number(), 0);
    EXPECT_EQ(Stats().Cnt_HonorPoint.Number(), 0);
    EXPECT_FALSE(Data().Data_BattleRankForUpload.pendingHornorRankData);
    popup->OnClickClose();
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(BattleSeasonScreensTest, RankingTexts) {
    // Hours are not split into days: one second short of a week is 167:59:59, and 3 days and 4
    // hours read as 76 hours.
    EXPECT_EQ(Ctr_BattleRankingUi::CountdownText("Resets In", 7 * 86'400 - 1),
              "Resets In : <color='#8fea00'>167:59:59</color>");
    EXPECT_EQ(Ctr_BattleRankingUi::CountdownText("R", ((3 * 24 + 4) * 60 + 5) * 60 + 6), "R : <color='#8fea00'>76:05:06</color>");
    EXPECT_EQ(Ctr_BattleRankingUi::PointsText(1234), "1,234");
    // Weekly points are padded to two digits, while the honour value of 0 further down stays a
    // single "0".
    EXPECT_EQ(Ctr_BattleRankingUi::PointsText(5), "05");
    // Rank 0 means no rank and shows dashes. The cases sit on both sides of the limit: 50 is still
    // a number, 51 is the first to become "50+".
    const struct {
        int rank;
        const char* text;
    } honour[] = {{0, "--"}, {50, "50"}, {51, "50+"}, {123, "50+"}};
    for (const auto& c : honour) EXPECT_EQ(Ctr_BattleRankingUi::OwnHonorRankText(c.rank), c.text) << c.rank;
    EXPECT_EQ(Ctr_BattleRankingUi::OwnHonorValueText(0), "0");
}

TEST_F(BattleSeasonScreensTest, TheRankingsShowBothBoardsWithTheOwnRows) {
    StartSeason();
    // Activating the screen is what makes it ask, and it asks for both boards at once although one
    // page is visible at a time.
    ranking->gameObject().SetActive(true);
    auto week = Request("/lb/17/board/list");
    auto honor = Request("/lb/18/board/list");
    ASSERT_TRUE(week && honor);
    Json rows = Json::array({Row("a", 1, 350, "<b>A</b>"), Row("b", 2, 0)});
    Answer(*week, true, Accepted({{"ranks", rows}, {"startDt", std::to_string(kSeasonStart)}, {"endDt", std::to_string(kSeasonEnd)}}));
    Answer(*Request("/lb/17/board/me"), true, Accepted({{"rank", 123}, {"score", 5}}));
    auto weekly = ranking->WeeklyRows();
    ASSERT_EQ(weekly.size(), 2u);
    EXPECT_EQ(weekly[0]->Txt_Name->text(), "<b>A</b>");
    EXPECT_FALSE(weekly[0]->Txt_Name->supportRichText);
    EXPECT_TRUE(weekly[0]->listGrades[3]->activeSelf());  // 350 points: platinum
    EXPECT_TRUE(weekly[1]->listGrades[0]->activeSelf());  // 0 points: bronze
    EXPECT_EQ(weekly[0]->Txt_reward->text(), "100");
    // Rank 123 is past the last reward band and still reads +5, and 5 points are padded to "05".
    // The honour value of 9 below is not padded.
    EXPECT_EQ(ranking->Txt_MyWeeklyRank->text() + " " + ranking->Txt_MyWeeklyValue->text() + " " +
                  ranking->Txt_MyWeeklyReward->text(),
              "123 05 +5");
    EXPECT_NE(ranking->Txt_WeeklyEnd->text().find("<color='#8fea00'>"), std::string::npos);

    Answer(*honor, true, Accepted({{"ranks", Json::array({Row("a", 1, 40)})}}));
    Answer(*Request("/lb/18/board/me"), true, Accepted({{"rank", 51}, {"score", 9}}));
    ranking->Toggle_Honor->SetIsOn(true);
    EXPECT_TRUE(ranking->Obj_PageHonor->activeSelf());
    EXPECT_EQ(ranking->HonorRows().size(), 1u);
    EXPECT_EQ(ranking->Txt_MyHonorRank->text(), "50+");
    EXPECT_EQ(ranking->Txt_MyHonorValue->text(), "9");
}

// Off a phone the games service has no overlay: the lobby's and the result
// screen's ranking buttons open the battle rankings, drawn over both.
TEST_F(BattleSeasonScreensTest, TheRankingButtonsOpenTheBattleRankingsWhereNoOverlayShowsThem) {
    StartSeason();
    // Accepts a button named "Ranking" or one whose parent has that name, as the name may sit on
    // either object. Returns false when the screen has no such button.
    auto pressRanking = [](platform::GameObject& screen) {
        for (platform::Button* button : screen.GetComponentsInChildren<platform::Button>()) {
            platform::Transform* parent = button->transform().parent();
            if (button->gameObject().name() == "Ranking" || (parent && parent->gameObject().name() == "Ranking")) {
                button->Press();
                return true;
            }
        }
        return false;
    };
    struct Case {
        const char* name;
        std::function<platform::GameObject&()> open;
    };
    const Case cases[] = {
        {"the lobby",
         [this]() -> platform::GameObject& {
             Game().ShowBattleMode();
             return Game().UI_BattlePopup->ScreenObject();
         }},
        {"the battle result screen",
         [this]() -> platform::GameObject& {
             // The result screen is filled and activated directly, so no match has to be played to
             // reach its ranking button.
             built.result->SetPvpResult(1, true);
             built.result->gameObject().SetActive(true);
             return built.result->gameObject();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GameObject& host = c.open();
        Frames(1);
        ASSERT_TRUE(host.activeInHierarchy());
        ASSERT_TRUE(pressRanking(host));
        Frames(1);
        ASSERT_TRUE(ranking->gameObject().activeInHierarchy());
        EXPECT_TRUE(ranking->Obj_PageWeekly->activeSelf());
        // The rankings ask for the weekly board and list its rows.
        auto week = Request("/lb/17/board/list");
        ASSERT_TRUE(week);
        Answer(*week, true,
               Accepted({{"ranks", Json::array({Row("a", 1, 350, c.name)})},
                         {"startDt", std::to_string(kSeasonStart)}, {"endDt", std::to_string(kSeasonEnd)}}));
        while (auto own = Request("/lb/17/board/me")) Answer(*own, true, Accepted(nullptr));
        ASSERT_EQ(ranking->WeeklyRows().size(), 1u);
        EXPECT_EQ(ranking->WeeklyRows()[0]->Txt_Name->text(), c.name);
        EXPECT_NE(ranking->Txt_WeeklyPeriod->text().find("~"), std::string::npos) << ranking->Txt_WeeklyPeriod->text();
        // Over the screen that opened it: a later canvas, or a later child of the same one.
        const platform::Transform* hostParent = host.transform().parent();
        // Under one parent a later sibling is drawn on top, so the indexes can be compared; they
        // mean nothing across different parents.
        if (hostParent == ranking->transform().parent()) {
            EXPECT_GT(ranking->transform().GetSiblingIndex(), host.transform().GetSiblingIndex());
        }
        ranking->OnClickOK();
        EXPECT_FALSE(ranking->gameObject().activeSelf());
        // The host is hidden again so that the next case starts without the previous screen.
        host.SetActive(false);
        Frames(1);
    }
}

TEST_F(BattleSeasonScreensTest, ASeasonEndOnScreenReloadsWithABackOffUntilTheNewWeekAndHidingStopsIt) {
    // Taken from the clock the game reads, not from the fixed season constants, so that the season
    // really runs out about two seconds into the frames below.
    const int64_t soon = platform::Clock::UtcNowUnixMillis() + 2'000;
    StartSeason(soon);
    ranking->gameObject().SetActive(true);
    Answer(*Request("/lb/17/board/list"), true,
           Accepted({{"ranks", Json::array({Row("a", 1, 10)})}, {"startDt", "1"}, {"endDt", std::to_string(soon)}}));
    Answer(*Request("/lb/17/board/me"), true, Accepted(nullptr));
    ASSERT_EQ(ranking->WeeklyRows().size(), 1u);
    // The season runs out: the list is cleared and the board asked for again;
    // the server still answers with the old week, so it asks again after 1,
    // 2, 4 ... seconds, never more often.
    std::vector<int> askedAt;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        Frames(1);
        if (auto week = Request("/lb/17/board/list")) {
            askedAt.push_back(frame);
            Answer(*week, true,
                   Accepted({{"ranks", Json::array({Row("a", 1, 10)})}, {"startDt", "1"}, {"endDt", std::to_string(soon)}}));
            if (auto own = Request("/lb/17/board/me")) Answer(*own, true, Accepted(nullptr));
        }
    }
    // The late replies did contain a row, but it belongs to the week that has ended and must not
    // be listed again.
    EXPECT_TRUE(ranking->WeeklyRows().empty());
    // With the season over at about 2 s and waits of 1, 2, 4 and 8 s, the requests fall near 2, 3,
    // 5, 9 and 17 s, so 20 s hold enough of them. Each gap is then compared with the one before,
    // which takes at least three requests.
    ASSERT_GE(askedAt.size(), 4u);
    for (size_t i = 2; i < askedAt.size(); ++i) EXPECT_GT(askedAt[i] - askedAt[i - 1], askedAt[i - 1] - askedAt[i - 2]);
    ranking->ClosePopup();
    const size_t before = sent.size();
    // Forty seconds outlast the next wait of the doubling series, 16 s, so a reload still
    // scheduled after closing would show up as a new request.
    Frames(60 * 40);
    EXPECT_EQ(sent.size(), before);
}

}  // namespace

// A new deal asked for while the last season's result is due waits for the
// result popup; closing it starts the deal, and the scene ends cleanly after.
TEST_F(BattleSeasonScreensTest, ANewDealWaitsForTheSeasonResultPopupToClose) {
    StartSeason();
    PlayedPrevSeason();
    Game().NewWinningDeal(1);
    Frames(2);
    ASSERT_TRUE(popup->gameObject().activeSelf());
    EXPECT_NE(Game().NowGameState(), InGameMgr::GameState::PLAYING);

    Json rows = Others(3);
    rows.push_back(Row("me", 4, 300));
    Answer(*Request("/lb-prev/17/board/list"), true, Accepted({{"ranks", rows}}));
    // The reply has arrived and the popup could be closed, but half a second later the deal must
    // still be waiting: closing releases it, not the answer.
    Frames(30);
    EXPECT_NE(Game().NowGameState(), InGameMgr::GameState::PLAYING) << "the deal waits for the popup";
    popup->OnClickClose();
    ASSERT_FALSE(popup->gameObject().activeSelf());
    EXPECT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, AppDefine::GameMode::WinningDeal);
}
