// The developer panel's options in the real game scene, headless: the members
// listed by category under their labels, each acting on the game's shared
// objects; the rank dumps' texts from the leaderboard's answers, the user's
// own row marked; and no panel at all without developer mode.

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"
#include "platform/debug/DebugPanel.h"
#include "services/LeaderboardClient.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/ScreensFixture.h"
#include "ui/debug/DebugOptions.h"

using namespace ui_test;
using Json = nlohmann::json;
using Category = DebugOptions::Rank_CategoryID;
using Group = DebugOptions::Rank_GroupID;
using platform::debug::DebugPanel;

namespace {

// The payload is a JSON text inside the JSON row, made with dump(), so whoever reads the nickname
// has to parse that string a second time. The score is a double, so a test can send a fraction and
// check how it is printed.
Json Row(const std::string& uid, int rank, double score, const std::string& name) {
    return Json{{"uid", uid}, {"rank", rank}, {"score", score},
                {"payload", Json{{"nickname", name}, {"tier", 2}}.dump()}};
}

class DebugOptionsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        LeaderboardClient& client = LeaderboardClient::Instance();
        // The sender only stores the request. No answer arrives until a test calls the stored
        // callBack itself, so the test decides when the answer comes and whether it succeeds.
        client.SetSender([this](Vexa::NetRequestUrlData data) { sent.push_back(std::move(data)); });
        client.SetConfig([] { return LeaderboardClient::Config{"https://lb.test", "k", "s"}; });
        client.SetIdentity([] { return LeaderboardClient::Identity{"me", "Me", 1, "me", ""}; });
        Boot();
        Data().Data_User.UserID = "me";
        // The quotes and the Korean letter show that a dump prints the name as it is, with no JSON
        // escaping. It also differs from the identity's "Me" above, so the expected text tells
        // which of the two names was used.
        Data().Data_User.NickName = "나 \"Me\"";
        panel = DebugOptions::InstallPanel(*engine, nullptr, true);
        // A fatal failure in SetUp keeps the test body from running, so the tests use panel and
        // set without checking them again.
        ASSERT_NE(panel, nullptr);
        set = panel->options();
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override {
        // The client is shared by the whole process and its sender captures this fixture.
        // Assigning a fresh client drops that lambda before the fixture is gone.
        LeaderboardClient::Instance() = LeaderboardClient();
        ScreensFixture::TearDown();
    }
    // Presses a dump with the board chosen on the panel, answers its one
    // request and returns the text it posted.
    std::string Dump(const char* action, bool ok, const Json& reply) {
        std::vector<std::string> posted;
        PostsTo(posted);
        // Requests from booting or from an earlier dump are dropped, so the count of one below
        // covers this press alone.
        sent.clear();
        EXPECT_TRUE(set->Press(action));
        EXPECT_EQ(sent.size(), 1u);
        // The count above is an EXPECT and lets the function go on, so this return guards the
        // access to sent[0].
        if (sent.empty()) return {};
        // The URL is copied out because the next Dump clears sent, while the tests check the
        // address after Dump has returned.
        lastUrl = sent[0].tag;
        // The callback has to post its text before it returns, as posted is checked straight
        // afterwards with no frame run in between.
        sent[0].callBack(ok, reply);
        EXPECT_EQ(posted.size(), 1u);
        return posted.empty() ? std::string() : posted[0];
    }
    void PostsTo(std::vector<std::string>& posted) {
        DebugOptions* options = DebugOptions::Of(*panel);
        ASSERT_NE(options, nullptr);
        // The hook keeps a reference to the caller's vector, so the vector must still exist at
        // each press that posts. Dump sets the hook anew for its own local vector every time.
        options->postText = [&posted](const std::string& text) { posted.push_back(text); };
    }

    // Returns the raw bytes of the saved user record, for comparing one save with another. A file
    // that can't be opened gives an empty string, so two missing files would compare equal.
    std::string SavedUser() {
        std::ifstream file(dir.path() / "DATA_USER.bytes", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    DebugPanel* panel = nullptr;
    platform::debug::DebugOptionSet* set = nullptr;
    std::vector<Vexa::NetRequestUrlData> sent;
    std::string lastUrl;
};

TEST_F(DebugOptionsTest, ListsTheMembersByCategoryInDeclarationOrder) {
    // Both lists are compared in order, so moving or renaming a member breaks this test. The names
    // are also the keys that the other tests hand to Press, Set and Get.
    EXPECT_EQ(set->Categories(), (std::vector<std::string>{"치트", "콤보", "광고", "경험치", "[랭크]", "[랭크] 가져오기",
                                                           "BattlePoint", "[ios] 업적"}));
    std::vector<std::string> names;
    for (const auto& member : set->members()) names.push_back(member.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "빠른게임클리어", "게임클리어", "인게임치트버튼표시", "인게임치트버튼숨기기", "콤보3", "콤보4",
                         "콤보5", "콤보6", "콤보7", "광고디버거", "크로스프로모션", "티어", "경험치", "경험치추가10",
                         "경험치추가5", "경험치추가1", "경험치감소10", "경험치감소5", "경험치감소1", "랭크_카테고리",
                         "랭크_그룹", "내랭킹", "랭크리스트", "배틀등급", "배틀포인트", "저장", "업적초기화",
                         "업적화면"}));
    // An enum member reads as the name of its value, not as a number. These two defaults are the
    // board that MyRankDumpNamesTheBoardAndTheUser relies on without setting it.
    EXPECT_EQ(set->Text("랭크_카테고리"), "level_challenge");
    EXPECT_EQ(set->Text("랭크_그룹"), "score");
}

TEST_F(DebugOptionsTest, ComboButtonsForceTheNextComboTarget) {
    EXPECT_EQ(Game().Cheat_NextComboTarget, -1);
    // The order 5, 3, 7 goes down and then up, so a press has to replace the earlier target,
    // whether it is smaller or larger.
    const std::vector<std::pair<const char*, int>> cases = {{"콤보5", 5}, {"콤보3", 3}, {"콤보7", 7}};
    for (const auto& [name, cards] : cases) {
        EXPECT_TRUE(set->Press(name));
        EXPECT_EQ(Game().Cheat_NextComboTarget, cards) << name;
    }
}

TEST_F(DebugOptionsTest, ExperienceGoesBelowZeroAndEachChangeIsNotifiedUnsaved) {
    Data().Data_User.Tier_Exp.SetNumber(4);
    // Saving first puts a record with 4 experience on disk, which the last check compares with the
    // file after all the changes.
    Data().SaveUserData();
    const std::string saved = SavedUser();
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(set->Press("경험치감소10"));
    // 4 - 10 = -6, with no stop at zero. The presses of 1 and 5 below bring it back to exactly 0.
    EXPECT_EQ(set->Get("경험치"), -6);
    EXPECT_EQ(set->Get("티어"), Data().NowUserTier());
    EXPECT_EQ(set->Get("티어"), Data().TableDataList_Tier.front().level) << "-6 experience is the first tier";
    EXPECT_TRUE(set->Press("경험치추가1"));
    EXPECT_TRUE(set->Press("경험치추가5"));
    EXPECT_EQ(set->Get("경험치"), 0);
    EXPECT_TRUE(set->Set("경험치", 12));
    EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), 12);
    // Three presses and one Set make four notices. Each names the experience member, not the
    // button pressed, and the tier that follows from it gets no notice of its own.
    EXPECT_EQ(panel->changes(), (std::vector<std::string>(4, "경험치")));

    EXPECT_EQ(SavedUser(), saved) << "the members save nothing";
}

TEST_F(DebugOptionsTest, BattlePointsStopAtZeroAndSaveOnlyWithTheSaveButton) {
    Data().Data_User.BattlePoint.SetNumber(120);
    Data().SaveUserData();
    const std::string saved = SavedUser();
    // Set reports success although the value is cut: -50 is accepted and stored as 0.
    EXPECT_TRUE(set->Set("배틀포인트", -50));
    EXPECT_EQ(set->Get("배틀포인트"), 0);
    EXPECT_EQ(Data().Data_User.BattlePoint.Number(), 0);
    EXPECT_EQ(set->Get("배틀등급"), Data().NowUserBattleGrade());
    EXPECT_EQ(panel->changes(), (std::vector<std::string>{"배틀포인트"}));
    EXPECT_FALSE(set->Set("배틀등급", 3)) << "the grade is read-only";

    EXPECT_TRUE(set->Set("배틀포인트", 300));
    EXPECT_EQ(SavedUser(), saved) << "a write saves nothing";
    EXPECT_TRUE(set->Press("저장"));
    // By now memory holds 300 points and the file still has 120, so a real save must change the
    // bytes.
    EXPECT_NE(SavedUser(), saved) << "the save button writes the user record";
}

TEST_F(DebugOptionsTest, MyRankDumpNamesTheBoardAndTheUser) {
    struct Case {
        bool ok;
        Json reply;
        std::string text;
    };
    // The first case cuts 5200.9 to 5200 and takes the name from the user data, as the reply has
    // none. A missing value, a failed request with a null reply and a nonzero resultCode all give
    // the text for an unknown user, even where a value came with the code.
    const std::vector<Case> cases = {
        {true, Json{{"resultCode", 0}, {"value", {{"rank", 3}, {"score", 5200.9}}}},
         "[내랭킹]\nlevel_challenge - score\n>> [3] 이름:나 \"Me\" 점수:5200 <<"},
        {true, Json{{"resultCode", 0}}, "[내랭킹]\nlevel_challenge - score : 유저 me의 정보가 없습니다."},
        {false, Json(), "[내랭킹]\nlevel_challenge - score : 유저 me의 정보가 없습니다."},
        {true, Json{{"resultCode", 7}, {"value", {{"rank", 3}}}},
         "[내랭킹]\nlevel_challenge - score : 유저 me의 정보가 없습니다."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dump("내랭킹", c.ok, c.reply), c.text) << c.reply.dump();
        EXPECT_NE(lastUrl.find("/lb/8/board/me?category=level_challenge&direction=DESC"), std::string::npos)
            << lastUrl;
    }
    // A failure that still carries an answer map.
    EXPECT_EQ(DebugOptions::MyRankText(Category::battle, Group::battle_weekly, false, Json{{"rank", 1}}, "x", "me"),
              "[내랭킹]\nbattle - battle_weekly : 가져오는데 실패 했습니다.");
}

TEST_F(DebugOptionsTest, RankListDumpMarksTheOwnRowAndReadsTimeAscending) {
    ASSERT_TRUE(set->Set("랭크_그룹", static_cast<int>(Group::time)));
    ASSERT_TRUE(set->Set("랭크_카테고리", static_cast<int>(Category::daily_challenge)));
    // The row whose uid is the user's "me" gets the >> << marks, and its 57.7 is printed as 57.
    // Ann's nickname ends in a line break, which stays in the text and pushes her score to the
    // next line.
    const Json reply = {{"resultCode", 0},
                        {"value", {{"ranks", Json::array({Row("a", 1, 41, "Ann \"A\"\n"), Row("me", 2, 57.7, "Me"),
                                                          Row("c", 3, 60, "셋")})}}}};
    EXPECT_EQ(Dump("랭크리스트", true, reply),
              "[랭크 리스트]\n daily_challenge - time \n[1] 이름:Ann \"A\"\n 점수:41\n>> [2] 이름:Me 점수:57 <<\n"
              "[3] 이름:셋 점수:60\n");
    // The address follows the chosen board: time is asked for ascending, while the score and
    // weekly battle boards are asked for descending. The list covers ranks 1 to 20.
    EXPECT_NE(lastUrl.find("/lb/9/board/list?category=daily_challenge&minRank=1&maxRank=20&direction=ASC"),
              std::string::npos)
        << lastUrl;

    ASSERT_TRUE(set->Set("랭크_그룹", static_cast<int>(Group::battle_weekly)));
    ASSERT_TRUE(set->Set("랭크_카테고리", static_cast<int>(Category::battle)));
    // A good answer without ranks is an empty list, so only the heading and its line break are
    // posted. A failure puts its message on the heading line instead.
    EXPECT_EQ(Dump("랭크리스트", true, Json{{"resultCode", 0}, {"value", Json::object()}}),
              "[랭크 리스트]\n battle - battle_weekly \n");
    EXPECT_NE(lastUrl.find("/lb/17/board/list?category=battle&minRank=1&maxRank=20&direction=DESC"),
              std::string::npos)
        << lastUrl;
    EXPECT_EQ(Dump("랭크리스트", false, Json()), "[랭크 리스트]\n battle - battle_weekly : 가져오는데 실패 했습니다.");
    // The same failed, null reply reads differently in the two dumps: the list says the fetch
    // failed, the own rank says the user is unknown.
    EXPECT_EQ(Dump("내랭킹", false, Json()), "[내랭킹]\nbattle - battle_weekly : 유저 me의 정보가 없습니다.");
}

TEST_F(DebugOptionsTest, GameClearEndsTheDealOnTheBoard) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(dir.path() / "settings.json") << R"({"developer_mode": true})";
    platform::Settings::Instance().Load({}, dir.path() / "settings.json");
    Game().NewWinningDeal(1);
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_TRUE(set->Press("게임클리어"));
    // The state changes within the press itself, while the result screen needs further frames and
    // is waited for below.
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::CLEAR);
    EXPECT_TRUE(RunUntil([&] { return screens.result->gameObject().activeSelf(); }, 3000)) << "no result screen";
    // The settings are shared by the process, so developer mode must not stay on for the tests
    // that follow.
    platform::Settings::Reset();
}

TEST(DebugPanelInstallTest, NoPanelNoOptionsWithoutDeveloperMode) {
    platform::Engine engine;
    EXPECT_EQ(DebugOptions::InstallPanel(engine, nullptr, false), nullptr);
    EXPECT_EQ(DebugPanel::Find(engine), nullptr);
    // An injected press is seen after the next Step. The key still reads as down afterwards, and
    // no panel has appeared in answer to it.
    platform::Input::InjectKeyPress(platform::KeyCode::F12);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::KeyCode::F12)) << "F12 is no one's key";
    EXPECT_EQ(DebugPanel::Find(engine), nullptr);
}

}  // namespace
