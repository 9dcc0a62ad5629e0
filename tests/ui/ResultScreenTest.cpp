// The result screen: what it shows for a cleared game, the order of its
// presentation (star, tier-up, gift, the after-result phases) and the rules
// of each phase.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ui/UIAssetData.h"
#include "platform/storage/Resources.h"
#include "support/TempDir.h"

#include "platform/scene/Object.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/HudText.h"
#include "ui/ResultUIADReward.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/options/Ctr_SkinGiftPopup.h"
#include "app/ui/Ctr_ModeOpenUI.h"

using namespace ui_test;
using AppDefine::GameMode;
using Phase = Ctr_GameResultUi::E_PostProcessPhase;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

// Services whose rewarded ad always pays at once.
class RewardingServices : public AppServices {
public:
    bool isRewardAdsAble(int) const override { return true; }
    // The callback runs inside this call, so the extra star is already counted when
    // OnClickRewardTier returns, and tests can check it without stepping frames.
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override { callBack(true); }
    bool isInternetConnected() const override { return true; }
};

// Tests set flags and config, call ShowCleared, then compare the list of events RunPresentation
// returns with the expected one. To show the screen again, a test first deactivates it, so that
// the next activation is a new showing.
class ResultScreenTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        ASSERT_NE(screens.result, nullptr);
        // The one-time gift notice and the mode notices are tested on their own.
        platform::Preferences::SetInt(Keys::PREREGISTRATION, 1);
        // A value of 1 marks a notice as already shown. A test that wants one sets its flag back
        // to 0 before ShowCleared.
        platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 1);
        platform::Preferences::SetInt(Keys::MODE_WINNING_OPENED, 1);
        platform::Preferences::SetInt(Keys::MODE_BATTLE_PVP_OPENED, 1);
        platform::Preferences::SetInt(Keys::MODE_BATTLE_SURVIVAL_OPENED, 1);
    }
    void TearDown() override {
        // Some tests install a services object local to their body, which no longer exists here,
        // so the pointer is dropped before the base class tears down.
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }
    Ctr_GameResultUi& Result() { return *screens.result; }

    // A cleared game of `mode` as the stage clear leaves it, then the screen
    // filled with the tier and experience before the clear and opened.
    void ShowCleared(GameMode mode, int expBefore, bool earnStar, bool newScore = false, int level = 1) {
        Game().NowGameMode = mode;
        Playing().NowGameMode = mode;
        Playing().NowLevel = level;
        // Fixed values that the tests rely on: they appear as "16,716" and "01:15".
        Playing().score = 16716;
        Playing().playingTime = 75;
        Playing().isClearProcessed = true;
        Data().Data_User.Tier_Exp.SetNumber(expBefore);
        // Read between the two writes of Tier_Exp, because the tier follows from it. With 2 stars
        // before the clear this gives tier 1, although the star added next makes 3 and starts tier
        // 2.
        const int tierBefore = Data().NowUserTier();
        if (earnStar) Data().Data_User.Tier_Exp.SetNumber(expBefore + 1);
        // The saved data already holds the new star while the screen receives the values from
        // before it, which lets it animate from 1/3 to 2/3.
        Result().SetResultData(tierBefore, expBefore, earnStar, newScore, false, false, false);
        Result().gameObject().SetActive(true);
    }

    // Steps frames until the chain has ended, noting each phase as it is
    // entered and each thing the player sees, in order; popups are answered
    // as a player would (later, close).
    std::vector<std::string> RunPresentation(int maxFrames = 1200, const std::function<void()>& eachFrame = {}) {
        // The order of entries is the result under test. If the chain hangs, the loop stops after
        // `maxFrames` and the list comes back short, so the comparison fails instead of the test
        // running forever.
        std::vector<std::string> seen;
        Phase last = Phase::NONE;
        // The tier-up and the gift can stay active over several frames, so these flags keep them
        // from being listed twice. Message boxes and mode notices are answered in the frame they
        // are noted and need no flag.
        bool tierUpSeen = false, giftSeen = false;
        // Adds an entry when the phase differs from the last one noted. A phase that comes and
        // goes between two calls would be missed, so it is called wherever the phase may have
        // moved.
        auto notePhase = [&] {
            if (Result().postPhase == last) return;
            last = Result().postPhase;
            seen.push_back("phase " + std::to_string(static_cast<int>(last)));
        };
        // Catches a phase entered while the screen was being opened, before the first frame is
        // stepped.
        notePhase();
        for (int frame = 0; frame < maxFrames && Result().postPhase != Phase::END_OF_PHASE; ++frame) {
            Frames(1);
            if (eachFrame) eachFrame();
            // Noted before the popups are looked at, so a popup is listed after the phase that
            // raised it, as in "phase 1", "message box".
            notePhase();
            if (!tierUpSeen && screens.tierUp->gameObject().activeSelf()) {
                tierUpSeen = true;
                seen.push_back("tier-up " + screens.tierUp->lbl_tierName->text());
                screens.tierUp->OnClickClose();
            }
            // The popup being active is not enough: it is noted once its back or front part is on,
            // which tells the two kinds of gift apart. It is not closed here, since it closes
            // itself.
            Ctr_SkinGiftPopup& gift = *screens.skinGift;
            if (!giftSeen && gift.gameObject().activeSelf() &&
                (gift.Obj_GiftBack->activeSelf() || gift.Obj_GiftFront->activeSelf())) {
                giftSeen = true;
                seen.push_back(gift.Obj_GiftBack->activeSelf() ? "gift back" : "gift front");
            }
            if (Common().isShowMgsPopup()) {
                seen.push_back("message box");
                Common().BtnClick_MsgNo();
                // Answering can move the chain on within the same call, so the new phase is noted
                // before the next frame moves it further.
                notePhase();
            }
            if (screens.modeOpen->gameObject().activeSelf()) {
                // The daily challenge has an object of its own; the other modes share the text
                // "mode opened", so a test tells those apart through its configuration.
                seen.push_back(screens.modeOpen->Obj_ChallengeOpen->activeSelf() ? "daily opened" : "mode opened");
                screens.modeOpen->OnClickClose();
                notePhase();
            }
        }
        Frames(2);  // the last phase's handler runs a frame after it is entered
        return seen;
    }

    static std::vector<std::string> Phases(std::initializer_list<int> numbers) {
        std::vector<std::string> list;
        for (int n : numbers) list.push_back("phase " + std::to_string(n));
        return list;
    }
};

}  // namespace

TEST_F(ResultScreenTest, FirstClearStarThenEveryPhaseInOrder) {
    // Undoes the value from SetUp so that the gift notice appears, as the message box after phase
    // 1.
    platform::Preferences::SetInt(Keys::PREREGISTRATION, 0);
    ShowCleared(GameMode::WinningDeal, 1, true);
    EXPECT_EQ(Result().Txt_Score->text(), "16,716");
    EXPECT_EQ(Result().Txt_Time->text(), "01:15");
    // Still the count from before the star: the screen is checked before a frame is stepped. The
    // presentation raises it to 2/3.
    EXPECT_EQ(Result().Txt_Exp->text(), "1/3");
    EXPECT_TRUE(Result().Obj_WinningInfo->activeSelf());
    EXPECT_TRUE(Result().Obj_WinningBtns->activeSelf());
    EXPECT_FALSE(Result().Obj_LevelBtns->activeSelf());

    std::vector<std::string> seen = RunPresentation();
    // The first result screen of an install brings the gift notice once.
    std::vector<std::string> expected = {"phase 1", "message box", "phase 2", "phase 3",
                                         "phase 4", "phase 5",     "phase 6", "phase 7"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Result().Txt_Exp->text(), "2/3");
    EXPECT_FLOAT_EQ(Result().Slider_Exp->value(), 2.0f / 3.0f);
    EXPECT_EQ(platform::Preferences::GetInt(Keys::PREREGISTRATION), 1);
    EXPECT_EQ(Played("KEY_RESULT_ALL_CLEAR"), 1);
    EXPECT_EQ(Played("KEY_RESULT_GAIN_STAR"), 1);
    EXPECT_EQ(achievementChecks, 1);
    EXPECT_EQ(Game().NowGameMode, GameMode::None) << "the chain's end leaves no game";
    EXPECT_EQ(Game().NowGameState(), InGameMgr::GameState::UNKNOWN);
}

TEST_F(ResultScreenTest, NewBestMarksAndButtonsWaitForTheChain) {
    // No star, a new best score and level 5. The other three marks must stay off, which shows that
    // each mark follows its own argument.
    ShowCleared(GameMode::LevelChallenge, 1, false, true, 5);
    EXPECT_TRUE(Result().Obj_ScoreNew->activeSelf());
    EXPECT_FALSE(Result().Obj_TimeNew->activeSelf());
    EXPECT_FALSE(Result().Obj_HighestCardRun->activeSelf());
    EXPECT_FALSE(Result().Obj_CardsLeftNew->activeSelf());
    EXPECT_EQ(Result().LZP_LevelInfo->Resolve(), "Level 5 cleared!");

    // Pressed before the chain has ended, a button does nothing.
    Result().OnMenuBtnClick();
    EXPECT_TRUE(Result().gameObject().activeSelf());

    // Without a star the chain starts at once.
    EXPECT_EQ(RunPresentation(), Phases({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Played("KEY_RESULT_GAIN_STAR"), 0);
    Result().OnMenuBtnClick();
    EXPECT_FALSE(Result().gameObject().activeSelf());
}

TEST_F(ResultScreenTest, TierUpWithAGiftComesBeforeThePhases) {
    // Tier 2 begins at 3 stars; a card back unlocks there.
    auto& backs = Data().TableDataList_CardBackSkin;
    ASSERT_GE(backs.size(), 4u);
    // Makes the fourth card back the gift for tier 2. The player has 2 stars and this clear adds
    // the third, which reaches that tier.
    backs[3].unlock_type = 2;
    backs[3].UnlockValue = 2;
    ShowCleared(GameMode::WinningDeal, 2, true);
    EXPECT_TRUE(Result().NewTheme->activeSelf()) << "the next tier brings a skin";

    // Both popups come before phase 1: the chain does not start until the tier-up is closed and
    // the gift has gone.
    std::vector<std::string> expected = {"tier-up Novice 2", "gift back"};
    for (const auto& phase : Phases({1, 2, 3, 4, 5, 6, 7})) expected.push_back(phase);
    EXPECT_EQ(RunPresentation(), expected);
    // The screen now shows the new tier from its start.
    EXPECT_EQ(Result().Txt_CurrentTier->text(), "Novice 2");
    // Three stars is exactly where tier 2 begins, so the bar starts over at 0 of the 4 stars this
    // tier takes.
    EXPECT_EQ(Result().Txt_Exp->text(), "0/4");
    EXPECT_FALSE(screens.skinGift->gameObject().activeSelf()) << "the gift closed itself";
}

TEST_F(ResultScreenTest, RewardedStarReplaysWithoutCountingTheScreenTwice) {
    RewardingServices services;
    AppServices::Set(&services);
    // Tier 5 lets the reward button work.
    const int tier5Start = Data().TableDataList_Tier[3].absolute_max_exp;
    ShowCleared(GameMode::WinningDeal, tier5Start, true);
    RunPresentation();
    ASSERT_EQ(Result().clearCountInSession, 1);
    ResultUIADReward& reward = *Result().ADRewardWinning;
    ASSERT_TRUE(reward.btnAdReward->interactable());

    // Taken after the first presentation, so it includes the star of the clear itself and the
    // reward must add exactly one more.
    const int exp = Data().Data_User.Tier_Exp.Number();
    reward.OnClickRewardTier();
    EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), exp + 1);
    EXPECT_FALSE(reward.btnAdReward->interactable());
    // The reward runs the whole chain again on the same showing. The session count, the clear
    // sound and the achievement check below must therefore stay at 1, while the star sound rises
    // to 2.
    EXPECT_EQ(RunPresentation(), Phases({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Result().clearCountInSession, 1);
    EXPECT_EQ(Played("KEY_RESULT_ALL_CLEAR"), 1);
    EXPECT_EQ(achievementChecks, 1);
    EXPECT_EQ(Played("KEY_RESULT_GAIN_STAR"), 2) << "the extra star is animated";
    EXPECT_FALSE(reward.btnAdReward->interactable()) << "one reward per result screen";
    // The greyed button says why on a tap, instead of nothing.
    ASSERT_NE(reward.Obj_WhyLocked, nullptr);
    ASSERT_TRUE(reward.Obj_WhyLocked->activeInHierarchy());
    // Emptied first so that a text left from an earlier toast cannot pass the check.
    Common().lbl_MiddleToastMsg->SetText("");
    Click(reward.Obj_WhyLocked);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "You already took this game's extra star.");

    // The next showing counts again.
    Result().gameObject().SetActive(false);
    ShowCleared(GameMode::WinningDeal, tier5Start, true);
    RunPresentation();
    EXPECT_EQ(Result().clearCountInSession, 2);
    EXPECT_EQ(achievementChecks, 2);
}

TEST_F(ResultScreenTest, TheRewardButtonBelowItsTierSaysWhereItOpens) {
    // One star after the clear leaves the player in tier 1, below the button's tier. The same tap
    // target as for a taken reward now has to give the other reason, naming the tier.
    ShowCleared(GameMode::WinningDeal, 0, true);
    RunPresentation();
    ResultUIADReward& reward = *Result().ADRewardWinning;
    EXPECT_FALSE(reward.btnAdReward->interactable());
    ASSERT_TRUE(reward.Obj_WhyLocked->activeInHierarchy());
    Common().lbl_MiddleToastMsg->SetText("");
    Click(reward.Obj_WhyLocked);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "Extra stars from ads open at Apprentice 2.");
}

// At the twentieth screen the review is asked for once: the replay after a
// rewarded star does not ask again.
TEST_F(ResultScreenTest, ARewardedStarReplayAsksForTheReviewOnlyOnce) {
    RewardingServices services;
    AppServices::Set(&services);
    // A count this high keeps the invitation to the daily challenge away, so a message box in the
    // list can be taken as the review request.
    Data().NowConfigData.DailyInduceCount = 1000;
    // This showing raises the count to 20, which is when the review is asked for.
    Result().clearCountInSession = 19;
    ShowCleared(GameMode::WinningDeal, Data().TableDataList_Tier[3].absolute_max_exp, true);
    const std::vector<std::string> first = RunPresentation();
    EXPECT_EQ(std::count(first.begin(), first.end(), "message box"), 1);
    ResultUIADReward& reward = *Result().ADRewardWinning;
    ASSERT_TRUE(reward.btnAdReward->interactable());
    reward.OnClickRewardTier();
    // The count is still 20 during the replay, so the count alone would ask again. The expected
    // list has no message box, and the request counter below stays at 1.
    EXPECT_EQ(RunPresentation(), Phases({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Result().reviewInducedCount, 1);
}

// A popup of an earlier showing answered while the screen shows again does
// not move the new showing's chain on: here the first showing's daily notice
// is closed while the second waits on its review request.
TEST_F(ResultScreenTest, APopupOfAnEarlierShowingLeavesTheNewChainAlone) {
    Data().NowConfigData.DailyInduceCount = 1000;
    // The player is in tier 5, past this minimum, so with its flag cleared the daily notice is
    // due.
    Data().NowConfigData.MinimumTireForDaily = 4;
    platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 0);
    const int exp = Data().TableDataList_Tier[3].absolute_max_exp;  // tier 5
    ShowCleared(GameMode::LevelChallenge, exp, false, false, 2);
    // Stepped by hand, because RunPresentation would close the notice and this test needs it left
    // open.
    ASSERT_TRUE(RunUntil([&] { return screens.modeOpen->gameObject().activeSelf(); }, 1200)) << "no daily notice";
    Result().gameObject().SetActive(false);

    Result().clearCountInSession = 19;  // the next showing is the twentieth: it asks for a review
    ShowCleared(GameMode::LevelChallenge, exp, false, false, 2);
    ASSERT_TRUE(RunUntil([&] { return Common().isShowMgsPopup(); }, 1200)) << "no review request";
    const Phase waiting = Result().postPhase;
    ASSERT_TRUE(screens.modeOpen->gameObject().activeSelf()) << "the first showing's notice is still up";
    screens.modeOpen->OnClickClose();
    // Gives a wrongly triggered step time to show: the old notice's close handler must not move
    // the phase or remove the review request.
    Frames(30);
    EXPECT_EQ(Result().postPhase, waiting);
    EXPECT_TRUE(Common().isShowMgsPopup());
    // Answered, the new chain takes every phase after it, none skipped.
    Common().BtnClick_MsgNo();
    std::vector<std::string> expected;
    // RunPresentation lists the phase it finds first, so the answer must already have moved the
    // chain on. If the request waits in phase 2, the list runs from 3 to 7, with no second daily
    // notice.
    for (int n = static_cast<int>(waiting) + 1; n <= 7; ++n) expected.push_back("phase " + std::to_string(n));
    EXPECT_EQ(RunPresentation(), expected);
}

// Each mode's notice shows from exactly the tier that opens the mode, not
// one tier below it.
TEST_F(ResultScreenTest, AModeNoticeShowsFromExactlyItsTier) {
    struct Lobby : IBattleUI {
        platform::GameObject* object = nullptr;
        platform::GameObject& ScreenObject() override { return *object; }
        void ShowPopup() override {}
    } lobby;
    lobby.object = &platform::CreateGameObject("BattleLobby");
    Game().UI_BattlePopup = &lobby;
    const int exp = Data().TableDataList_Tier[3].absolute_max_exp;
    Data().Data_User.Tier_Exp.SetNumber(exp);
    // Asked from the data instead of written as a number, so the cases hold the exact boundary
    // even if the tier table changes.
    const int tier = Data().NowUserTier();
    enum class Mode { Daily, Winning, Pvp };
    struct Case {
        const char* name;
        Mode mode;
        int below;  // tiers the player is below the unlock
        const char* notice;
    };
    const Case cases[] = {
        {"daily at its tier", Mode::Daily, 0, "daily opened"},
        {"daily one tier below", Mode::Daily, 1, nullptr},
        {"winning deals at their tier", Mode::Winning, 0, "mode opened"},
        {"winning deals one tier below", Mode::Winning, 1, nullptr},
        {"pvp at its tier", Mode::Pvp, 0, "mode opened"},
        {"pvp one tier below", Mode::Pvp, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& config = Data().NowConfigData;
        // The mode under test opens `below` tiers above the player and the others at 99, out of
        // reach. In tier 5, a `below` of 0 gives a minimum of 5 and a notice, while 1 gives 6 and
        // none.
        config.MinimumTireForDaily = c.mode == Mode::Daily ? tier + c.below : 99;
        config.MinimumTireForWinning = c.mode == Mode::Winning ? tier + c.below : 99;
        Data().battleConfig.pvp.unlock = c.mode == Mode::Pvp ? tier + c.below : 99;
        Data().battleConfig.survival.unlock = 99;
        // Set again for each case, because showing a notice marks it as shown. The flags of the
        // other modes stay at 1 as a second guard against their notices.
        platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, c.mode == Mode::Daily ? 0 : 1);
        platform::Preferences::SetInt(Keys::MODE_WINNING_OPENED, c.mode == Mode::Winning ? 0 : 1);
        platform::Preferences::SetInt(Keys::MODE_BATTLE_PVP_OPENED, c.mode == Mode::Pvp ? 0 : 1);
        ShowCleared(GameMode::LevelChallenge, exp, false, false, 2);
        const std::vector<std::string> seen = RunPresentation();
        // Both kinds are added up, so a notice of the wrong kind or a second one fails the case as
        // well.
        const int notices = static_cast<int>(std::count(seen.begin(), seen.end(), "daily opened") +
                                             std::count(seen.begin(), seen.end(), "mode opened"));
        EXPECT_EQ(notices, c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.notice), seen.end());
        }
        Result().gameObject().SetActive(false);
    }
    // `lobby` is a local, so the game's pointer to it is cleared before the test returns.
    Game().UI_BattlePopup = nullptr;
}

TEST_F(ResultScreenTest, TierJumpPastAThresholdStillOpensTheMode) {
    // The clear goes from tier 5 to 6 and never crosses 4, so the notice must depend on having
    // reached the tier and not on passing it in this game.
    Data().NowConfigData.MinimumTireForDaily = 4;
    Data().NowConfigData.MinimumTireForWinning = 99;
    platform::Preferences::SetInt(Keys::MODE_DAILY_OPENED, 0);
    // From tier 5 to tier 6: past the daily challenge's tier 4.
    ShowCleared(GameMode::LevelChallenge, Data().TableDataList_Tier[4].absolute_max_exp - 1, true, false, 2);
    const std::vector<std::string> seen = RunPresentation();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "daily opened"), seen.end());
    EXPECT_EQ(platform::Preferences::GetInt(Keys::MODE_DAILY_OPENED), 1);

    // Each notice shows once.
    Result().gameObject().SetActive(false);
    // Shown again with the current experience and no star. The tier is still high enough, so the
    // stored flag is what keeps the notice away.
    ShowCleared(GameMode::LevelChallenge, Data().Data_User.Tier_Exp.Number(), false, false, 2);
    const std::vector<std::string> again = RunPresentation();
    EXPECT_EQ(std::find(again.begin(), again.end(), "daily opened"), again.end());
}

TEST_F(ResultScreenTest, LevelButtonsFollowTheChapterTable) {
    const auto& chapters = Data().TableDataList_Level;
    ASSERT_FALSE(chapters.empty());
    struct Case { const char* name; int level; bool menu; };
    // The menu button replaces the next button at exactly the last level of the table. A level 50
    // past it gets the next button again, so a "last level or later" test would fail here.
    const Case cases[] = {
        {"a first level", 1, false},
        {"the very last level", chapters.back().end_level, true},
        {"a level past the table", chapters.back().end_level + 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowCleared(GameMode::LevelChallenge, 1, false, false, c.level);
        EXPECT_EQ(Result().Obj_LevelMenuBtn->activeSelf(), c.menu);
        EXPECT_EQ(Result().Obj_LevelNextBtn->activeSelf(), !c.menu);
        Result().gameObject().SetActive(false);
    }
}

TEST_F(ResultScreenTest, LastTierHasNoStarAndKeepsItsText) {
    const auto& tiers = Data().TableDataList_Tier;
    // The last tier begins where the one before it ends, hence the second row from the end. Five
    // more stars put the player well inside it.
    const int lastStart = tiers[tiers.size() - 2].absolute_max_exp;
    // A marker text: finding it afterwards shows that the screen leaves this label alone in the
    // last tier.
    Result().Txt_Exp->SetText("before");
    ShowCleared(GameMode::WinningDeal, lastStart + 5, true);
    EXPECT_TRUE(Result().Obj_MaxTier->activeSelf());
    EXPECT_FALSE(Result().Obj_NextTier->activeSelf());
    // A star was passed in, but the screen drops it because there is no tier left to fill, so the
    // chain starts without the star animation.
    EXPECT_FALSE(Result().isEarnStarThisGame);
    EXPECT_FALSE(Result().ADRewardWinning->gameObject().activeSelf());
    EXPECT_EQ(Result().Txt_Exp->text(), "before");
    EXPECT_EQ(RunPresentation(), Phases({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Played("KEY_RESULT_GAIN_STAR"), 0);
}

TEST_F(ResultScreenTest, AStarBarSetToFillAtOnceNeverShowsANonNumber) {
    // The timings asset with a bar that fills in no time, in a copy of the
    // assets folder (every other asset as shipped).
    const std::filesystem::path shipped = platform::Resources::Root();
    testing_support::TempDir assets;
    // The other folders are linked, but UIVariable must be a real folder: writing through a link
    // would change the shipped asset.
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.path().filename() != "UIVariable")
            std::filesystem::create_directory_symlink(entry.path(), assets.path() / entry.path().filename());
    std::filesystem::create_directories(assets.path() / "UIVariable");
    std::ifstream in(shipped / "UIVariable" / "UIAssetData.json");
    auto timings = nlohmann::json::parse(in);
    timings["gameResult"]["tierProgressTime"] = 0;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the assets are read again.
    std::ofstream(assets.path() / "UIVariable" / "UIAssetData.json") << timings.dump();
    platform::Resources::SetRoot(assets.path());
    // Reset after the root has changed, so the next instance() loads the copy instead of keeping
    // the shipped timings.
    UIAssetData::ResetInstance();
    ASSERT_EQ(UIAssetData::instance().gameResult.tierProgressTime, 0.0f);

    ShowCleared(GameMode::WinningDeal, 1, true);
    std::vector<float> bar;
    RunPresentation(1200, [&] { bar.push_back(Result().Slider_Exp->value()); });
    // The shipped root and timings are restored before the checks, since a failing ASSERT leaves
    // the test at once.
    platform::Resources::ResetRoot();
    UIAssetData::ResetInstance();
    ASSERT_FALSE(bar.empty());
    // Elapsed time divided by a duration of 0 can give 0/0, which is not a number. The bar is
    // sampled in every stepped frame because a bad value could last for just one.
    for (size_t i = 0; i < bar.size(); ++i) EXPECT_TRUE(std::isfinite(bar[i])) << "frame " << i;
    EXPECT_FLOAT_EQ(bar.back(), 2.0f / 3.0f);
}

TEST_F(ResultScreenTest, TodaysChallengeInvitationOncePerDayWithAPaddedKey) {
    // The showing raises the session count from 1 to 2 and so reaches the invitation. Its message
    // box comes after phase 3, where a review request would come after phase 2.
    Data().NowConfigData.DailyInduceCount = 2;
    Result().clearCountInSession = 1;
    const std::string key = HudText::TodaysChallengeKey(platform::DateTime::Now());
    ShowCleared(GameMode::WinningDeal, 1, false);
    const std::vector<std::string> seen = RunPresentation();
    EXPECT_EQ(seen, (std::vector<std::string>{"phase 1", "phase 2", "phase 3", "message box", "phase 4", "phase 5",
                                              "phase 6", "phase 7"}));
    // The date part takes eight characters, so days and months of one digit must be padded;
    // otherwise the key's length would vary with the date.
    EXPECT_EQ(key.size(), std::string("TODAYCHALLENGE_OPEN_").size() + 8);
    EXPECT_EQ(platform::Preferences::GetInt(key), 1);

    // Not again on the same day, and never after a daily challenge.
    Result().gameObject().SetActive(false);
    ShowCleared(GameMode::WinningDeal, 1, false);
    EXPECT_EQ(RunPresentation(), Phases({1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ResultScreenTest, ReviewRequestAtEveryTwentiethScreenUntilAccepted) {
    Data().NowConfigData.DailyInduceCount = 1000;
    Result().clearCountInSession = 19;
    ShowCleared(GameMode::WinningDeal, 1, false);
    std::vector<std::string> seen = RunPresentation();
    // The message box directly after phase 2 identifies the review request; the daily invitation
    // is kept away by the high count above.
    EXPECT_EQ(seen, (std::vector<std::string>{"phase 1", "phase 2", "message box", "phase 3", "phase 4", "phase 5",
                                              "phase 6", "phase 7"}));
    EXPECT_EQ(Result().reviewInducedCount, 1);
    // RunPresentation answers no, which counts as asked in this session but leaves the stored flag
    // at 0, so the answer does not end the requests for good.
    EXPECT_EQ(platform::Preferences::GetInt(Keys::REVIEW_INDUCED), 0) << "later defers it";
}
