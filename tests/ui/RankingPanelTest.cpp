// The classic leaderboard panel in the real game scene, against a leaderboard
// client whose answers the test gives: one request per tab on showing, a
// reply filling its own tab whatever tab is open, the own row, "20+" after a
// failed own-entry request, names shown as plain text, the cached boards when
// offline.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScreensFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/scene/GameObject.h"
#include "services/LeaderboardClient.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/Ctr_RankItem.h"
#include "ui/Ctr_RankingUi.h"

using namespace ui_test;
using Json = nlohmann::json;
using Group = Ctr_RankingUi::Rank_GroupID;

namespace {

// One `online` flag answers both the connection and the login question, so a test that goes
// offline is signed out as well. The user id "me" is the uid of the own row in the replies.
class SignedIn : public AppServices {
public:
    bool online = true;
    bool isInternetConnected() const override { return online; }
    bool isLoginGPGS_AGC() const override { return online; }
    std::string Vexa_UserID() const override { return "me"; }
    std::string ev_uuid() const override { return "device"; }
};

// The payload is JSON dumped to a string inside the row, so the reader has to parse it a second
// time to reach the nickname and tier.
Json Row(const std::string& uid, int rank, int score, const std::string& name) {
    return Json{{"uid", uid}, {"rank", rank}, {"score", score},
                {"payload", Json{{"nickname", name}, {"tier", 2}}.dump()}};
}
Json Accepted(Json value) { return Json{{"resultCode", 0}, {"value", std::move(value)}}; }

// Requests pile up in `sent` and stay unanswered until a test calls Answer, so each test decides
// the order in which replies land and whether they succeed.
class RankingPanelTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        LeaderboardClient& client = LeaderboardClient::Instance();
        // The lambda holds `this` while the client is a singleton that outlives the fixture, hence
        // the fresh client assigned in TearDown. Set before Boot, it also catches whatever is sent
        // while booting.
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        client.SetConfig([] { return LeaderboardClient::Config{"https://lb.test", "k", "s"}; });
        client.SetIdentity([] { return LeaderboardClient::Identity{"me", "Me", 1, "me", ""}; });
        Boot();
        AppServices::Set(&services);
        Data().Data_User.UserID = "me";
        panel = dynamic_cast<Ctr_RankingUi*>(screens.result->UI_RankingLevel);
        ASSERT_NE(panel, nullptr);
        panel->Initialize(AppDataMgrTypes::Rank_CategoryID::level_challenge, Data().Data_Ranking.Level,
                          "result_level_ranking_");
    }
    void TearDown() override {
        // `services` is a member of this fixture, so its pointer must be withdrawn before the
        // fixture is destroyed.
        AppServices::Set(nullptr);
        LeaderboardClient::Instance() = LeaderboardClient();
        ScreensFixture::TearDown();
    }
    // The unanswered request whose URL holds `part`.
    std::optional<size_t> Request(const std::string& part) {
        // Returns the oldest match. A key in `answered` is enough to skip a request; the stored
        // bool is not looked at.
        for (size_t i = 0; i < sent.size(); ++i)
            if (!answered.count(i) && sent[i].tag.find(part) != std::string::npos) return i;
        return std::nullopt;
    }
    void Answer(size_t i, bool ok, const Json& reply) {
        answered[i] = true;
        // Copied out first, because the callback may send a follow-up request. That push_back can
        // reallocate `sent` and would destroy the function while it runs.
        auto callBack = sent[i].callBack;
        callBack(ok, reply);
    }
    std::vector<std::string> Shown(Group tab) {
        std::vector<std::string> out;
        for (Ctr_RankItem* row : panel->ShownRows(tab)) out.push_back(row->Txt_Name->text() + " " + row->Txt_value->text());
        return out;
    }

    SignedIn services;
    Ctr_RankingUi* panel = nullptr;
    std::vector<Vexa::NetRequestUrlData> sent;
    std::map<size_t, bool> answered;
};

TEST_F(RankingPanelTest, EachTabAsksOnceAndItsReplyFillsItsOwnList) {
    auto& level = Data().Data_Ranking.Level;
    level.Score.MyRank->rank = 3;  // a cached own best the server has not seen yet
    level.Score.MyRank->value = 5200;
    panel->gameObject().SetActive(true);
    // Boards 8, 9 and 10 are score, time and win streak, as the replies further down show.
    ASSERT_TRUE(RunUntil([&] { return Request("/lb/8/board/list") && Request("/lb/9/board/list") &&
                                      Request("/lb/10/board/list"); }, 30));
    EXPECT_TRUE(panel->Obj_PageScore->activeSelf());
    panel->Toggle_Time->SetIsOn(true);
    EXPECT_TRUE(panel->Obj_PageTime->activeSelf());
    EXPECT_FALSE(panel->Obj_PageScore->activeSelf());

    // The score reply fills the score list while the time tab is open.
    Answer(*Request("/lb/8/board/list"), true,
           Accepted({{"ranks", Json::array({Row("rival", 1, 5100, "<color=red>Rival</color>"), Row("me", 2, 5000, "Me")})}}));
    Frames(2);
    EXPECT_TRUE(panel->Obj_PageTime->activeSelf());
    // The server ranks the player second with 5000, but the cached 5200 beats the rival's 5100, so
    // the own row moves to the top and its rank becomes 1, neither the server's 2 nor the cached
    // 3.
    EXPECT_EQ(Shown(Group::score), (std::vector<std::string>{"Me 5,200", "<color=red>Rival</color> 5,100"}));
    EXPECT_FALSE(panel->ShownRows(Group::score)[1]->Txt_Name->supportRichText);
    EXPECT_TRUE(panel->ShownRows(Group::score)[0]->Obj_MyRank->activeSelf());
    EXPECT_EQ(panel->Txt_MyScoreRank->text(), "1");
    EXPECT_EQ(panel->Txt_MyScoreValue->text(), "5,200");

    // The time board holds no row of the player: the own entry is asked for; it fails.
    Answer(*Request("/lb/9/board/list"), true, Accepted({{"ranks", Json::array({Row("rival", 1, 75, "Rival")})}}));
    ASSERT_TRUE(RunUntil([&] { return Request("/lb/9/board/me").has_value(); }, 10));
    Answer(*Request("/lb/9/board/me"), false, Json());
    Frames(2);
    EXPECT_EQ(Shown(Group::time), (std::vector<std::string>{"Rival 01:15"}));
    // A failed own-entry request still gives a rank text, the one used for ranks past 20, and
    // leaves the list in place.
    EXPECT_EQ(panel->Txt_MyTimeRank->text(), "20+");

    // An empty streak board keeps what the panel showed.
    const auto before = Shown(Group::streak_win);
    Answer(*Request("/lb/10/board/list"), true, Accepted({{"ranks", Json::array()}}));
    Frames(2);
    EXPECT_EQ(Shown(Group::streak_win), before);
    // Each refresh must end its own flag, whether it finished with rows, with a failed own-entry
    // request or with an empty list.
    EXPECT_FALSE(panel->isUpdateScore || panel->isUpdateTime || panel->isUpdateStreak);
}

TEST_F(RankingPanelTest, ClosedWhileAskingItAsksAgainWhenShownAgain) {
    // Counts the list requests sent so far, answered or not, so a second showing takes the total
    // from 3 to 6.
    auto lists = [&] {
        int n = 0;
        for (const auto& r : sent)
            for (const char* board : {"/lb/8/board/list?", "/lb/9/board/list?", "/lb/10/board/list?"})
                n += r.tag.find(board) != std::string::npos;
        return n;
    };
    panel->gameObject().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return lists() == 3; }, 30));
    panel->gameObject().SetActive(false);  // its refreshes stop with it
    Frames(2);
    panel->gameObject().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return lists() == 6; }, 30));
    // Request() would find the unanswered streak request of the first showing, so the last match
    // is searched for instead and the reply goes to the current one.
    size_t newest = 0;
    for (size_t i = 0; i < sent.size(); ++i)
        if (sent[i].tag.find("/lb/10/board/list") != std::string::npos) newest = i;
    Answer(newest, true, Accepted({{"ranks", Json::array({Row("rival", 1, 9, "Rival"), Row("me", 2, 4, "Me")})}}));
    Frames(2);
    EXPECT_EQ(Shown(Group::streak_win), (std::vector<std::string>{"Rival 9", "Me 4"}));
}

TEST_F(RankingPanelTest, OfflineItShowsTheBoardsKeptOnTheDevice) {
    services.online = false;
    // Compared with a count taken here rather than with zero, since booting may already have sent
    // requests.
    const size_t before = sent.size();
    panel->gameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(sent.size(), before);
    EXPECT_EQ(panel->ShownRows(Group::score).size(), Data().Data_Ranking.Level.Score.Ranking.size());
    // Without this, two empty lists would satisfy the size comparison above.
    EXPECT_FALSE(panel->ShownRows(Group::score).empty());
    EXPECT_EQ(panel->Txt_MyScoreRank->text(), "--");
}

}  // namespace
