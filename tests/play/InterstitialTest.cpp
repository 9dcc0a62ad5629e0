// The interstitial gate, the cross-promotion walk and the local reminders of
// the game-scene controller, on the test clock with seeded draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "services/GameManager.h"

namespace play_test {
namespace {

using AppDefine::GameMode;
using InterstitialType = AppDataMgrConfigTypes::InterstitialType;
using StartType = InGameMgr::GameStartType;

struct Impression {
    float coolTime;
    std::string timeOutcome;
    int probability;
    std::string probOutcome;
};

// The arguments of one LocalPushSend call, kept so that a test can compare them after
// SetLocalPushes returns.
struct Push {
    int afterSec;
    int id;
    std::string msg, title;
};

// The public fields up to country are answers a test sets before a chance; the rest record what
// the controller did. Records pile up over the whole test, so tests clear them or compare with an
// earlier count.
class AdServices : public ClearServices {
public:
    bool ready = true;
    bool nru = false;
    bool closeAtOnce = true;  // the ad "closes" in the same call
    std::string country = "US";
    int shows = 0;
    // Filled only when closeAtOnce is false. The test calls it to play the moment the ad closes.
    std::function<void()> pendingClose;
    std::vector<Impression> imps;
    std::vector<std::string> adsStarts;
    std::vector<Push> pushes;

    bool isNRU() const override { return nru; }
    std::string CountryCode() const override { return country; }
    bool isViewInterAdsAble() const override { return ready; }
    void ShowInterAds(std::function<void()> closeCallback) override {
        // Counted before the callback runs, so the count is right even if the caller starts
        // something new from inside it.
        ++shows;
        if (closeAtOnce) {
            // Some tests pass an empty callback, and calling an empty std::function would throw.
            if (closeCallback) closeCallback();
        } else {
            pendingClose = std::move(closeCallback);
        }
    }
    void Log_ads_imps(const std::string&, int adType, const std::string&, const std::string&, float coolTime,
                      const std::string& timeOutcome, int probability, const std::string& probOutcome) override {
        EXPECT_EQ(adType, 1);
        imps.push_back({coolTime, timeOutcome, probability, probOutcome});
    }
    void Log_ads(const std::string& evtName, const std::string&, int, const std::string& logType,
                 const std::string&, const AppEventParams&) override {
        // Joins event and label into one string, such as ads_start:new_daily, so a single
        // comparison covers both.
        adsStarts.push_back(evtName + ":" + logType);
    }
    void LocalPushSend(int afterSec, int id, const std::string& msg, const std::string& title) override {
        pushes.push_back({afterSec, id, msg, title});
    }
};

// Lets a test choose the session's clear count, which the rule for new users reads through
// UI_GameResult.
class ResultWithClears : public FakeResult {
public:
    int clears = 0;
    int ClearCountInSession() const override { return clears; }
};

class InterstitialTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // Installed after the base SetUp, so that this object is the one in force. It is a member
        // of the fixture and therefore outlives the test body.
        AppServices::Set(&ads);
        auto& data = Data();
        data.TableDataList_Tier.clear();
        // Tier n ends at n * 100 points. SetTier(5) stores 400, which is the maximum of tier 4 and
        // has to count as tier 5 already.
        for (int level = 1; level <= 6; ++level) {
            AppDefine::Table_TierLevelData row;
            row.level = level;
            row.absolute_max_exp = level * 100;
            data.TableDataList_Tier.push_back(row);
        }
        SetTier(5);
        auto& config = data.NowConfigData;
        config.Dic_AdInfo.clear();
        for (auto type : {InterstitialType::DailyGame, InterstitialType::WinningGame, InterstitialType::LevelGame}) {
            AppDataMgr::ConfigData::AdInfo info;
            info.adInterstitialType = type;
            config.Dic_AdInfo[type] = info;  // no cool time, always shown
        }
        config.Ad_First_Sec = 0;
        config.AdTryCount = 5;
        config.Ad_I_NRU_AfterClearCount = 2;
        config.BattleResultCount = 3;
        config.CrossPromotion = {};
        data.Config_CrossPromotionList.clear();
        data.Data_AdsCount = {};
        // The manager is a singleton that outlives the fixture, so a flag left by another test
        // would swallow this test's first chance.
        ZAV::Common::GameManager::Instance().IsWatchTierUpRewardAD = false;
        // Elapsed time starts at 0. With Ad_First_Sec also 0 the cool time has already passed,
        // because the comparison includes equality.
        game->dtPreviousInterstitialView = platform::DateTime::Now();
    }
    void TearDown() override {
        // The environment belongs to the whole process. Without this the language set by the
        // targeting test would reach later tests.
        unsetenv("LANGUAGE");
        ControllerFixture::TearDown();
    }

    void SetTier(int tier) { Data().Data_User.Tier_Exp.SetNumber((tier - 1) * 100); }

    // Seeds the draws so that the next one falls below 80 (the random drop passes).
    static void SeedPassingDraw() {
        // Tries seeds 1, 2, 3 and so on until the first draw passes. Only that one draw is
        // arranged; a later rate draw is certain only because tests use rates of 0 or 100.
        for (uint64_t seed = 1;; ++seed) {
            platform::Random::Seed(seed);
            if (platform::Random::Range(0, 100) < 80) {
                // The trial used up the passing draw, so the generator is seeded again to make it
                // the next one.
                platform::Random::Seed(seed);
                return;
            }
        }
    }

    // The callback is counted, not just flagged, so that a caller continued twice is noticed as
    // well as one left waiting.
    struct GateResult {
        int continued = 0;
        bool ad = false;
        bool promotion = false;
    };
    // One gate with the random drop passing; an ad or a popup is closed.
    GateResult Gate(GameMode mode, StartType type = StartType::NORMAL, bool seedPass = true) {
        if (seedPass) SeedPassingDraw();
        GateResult result;
        // The ad is detected by a rise in the count, since shows keeps growing over the gates of a
        // test.
        const int showsBefore = ads.shows;
        game->ShowInterstitial(mode, type, [&result] { ++result.continued; });
        result.ad = ads.shows > showsBefore;
        // The popup is null in tests that do not call AddPopup. Closing it here is what lets the
        // waiting callback run.
        if (popup && popup->gameObject().activeSelf()) {
            result.promotion = true;
            EXPECT_EQ(result.continued, 0) << "the promotion holds the caller until it closes";
            popup->OnClickClose();
        }
        return result;
    }

    // The test clock takes milliseconds.
    void AdvanceSeconds(int64_t seconds) { platform::Clock::AdvanceTestNow(seconds * 1000); }

    // A cross-promotion popup in the scene, wired to the controller.
    void AddPopup() {
        platform::GameObject& object = platform::CreateGameObject("CrossPromotion");
        popup = &object.AddComponent<Ctr_CrossPromotionUI>();
        // Starts hidden, because Gate takes an active popup to mean that a promotion was just
        // shown.
        object.SetActive(false);
        game->UI_CrossPromotion = &object;
    }
    // Fills only the Android fields. The link must not be empty, as an entry without one is not
    // promoted; empty target lists suit every device.
    static AppDefine::CrossPromotionData Promoted(int id, int viewCount, std::vector<std::string> countries = {},
                                                  std::vector<std::string> langs = {}) {
        AppDefine::CrossPromotionData data;
        data.id = id;
        data.url_AOS = "https://play.example.com/store/apps/details?id=g" + std::to_string(id);
        data.viewCount = viewCount;
        data.targetCountry_AOS = std::move(countries);
        data.targetLang_AOS = std::move(langs);
        return data;
    }
    void ActivatePromotion(int begin, int interval, std::vector<int32_t> order) {
        auto& cross = Data().NowConfigData.CrossPromotion;
        cross.use = true;
        cross.minimumWin = 0;
        cross.begin = begin;
        cross.interval = interval;
        cross.listOrder = std::move(order);
        // Activation is worked out from the settings above, so they have to be complete first. A
        // failed assertion here returns from this helper only, not from the calling test.
        game->CheckCrossPromotionActivateCondition();
        ASSERT_TRUE(game->IsCrossPromotionActivated);
    }

    AdServices ads;
    Ctr_CrossPromotionUI* popup = nullptr;
};

TEST_F(InterstitialTest, TierAndRandomDropComeFirstAndADropIsNoTimeRefusal) {
    struct Case {
        int tier;
        int minAds, maxAds;
    };
    // 150 chances with no cool time and a sure probability: only the drop thins them.
    for (const Case c : {Case{4, 0, 0}, Case{5, 100, 140}, Case{6, 100, 140}}) {
        SetTier(c.tier);
        ads.shows = 0;
        platform::Random::Seed(11);
        int continued = 0;
        for (int i = 0; i < 150; ++i) game->ShowInterstitial(GameMode::LevelChallenge, StartType::NORMAL, [&] {
            ++continued;
        });
        // The caller must go on after every chance, whether it was dropped, refused or shown.
        EXPECT_EQ(continued, 150) << "tier " << c.tier;
        EXPECT_GE(ads.shows, c.minAds) << "tier " << c.tier;
        EXPECT_LE(ads.shows, c.maxAds) << "tier " << c.tier;
    }

    // With a long cool time every chance that passes the drop is a time
    // refusal; the dropped ones are not counted.
    Data().NowConfigData.Ad_First_Sec = 10'000;
    // Far above the 200 chances below, so the rule that forces an ad after many refusals stays out
    // of the way.
    Data().NowConfigData.AdTryCount = 100'000;
    // The ads shown above ended the first-interstitial rule; it is set again so that Ad_First_Sec
    // applies.
    game->isFirstInterstitial = true;
    game->countNotEnoughElapsedTime = 0;
    ads.imps.clear();
    platform::Random::Seed(5);
    for (int i = 0; i < 200; ++i) game->ShowInterstitial(GameMode::LevelChallenge, StartType::NORMAL, {});
    // Each time refusal writes one log entry and a dropped chance writes none, so the two counts
    // must agree. About 160 of 200 should pass the drop, which the two limits below surround.
    EXPECT_EQ(game->countNotEnoughElapsedTime, static_cast<int>(ads.imps.size()));
    EXPECT_LT(game->countNotEnoughElapsedTime, 185);
    EXPECT_GT(game->countNotEnoughElapsedTime, 135);
}

TEST_F(InterstitialTest, TierRewardSkipsOneChanceAndNoReadyAdOrModeShowsNothing) {
    auto& manager = ZAV::Common::GameManager::Instance();
    // The flag stands for one chance: the gate clears it, continues the caller and logs nothing,
    // and the next chance shows an ad as usual.
    manager.IsWatchTierUpRewardAD = true;
    GateResult skipped = Gate(GameMode::LevelChallenge);
    EXPECT_EQ(skipped.continued, 1);
    EXPECT_FALSE(skipped.ad);
    EXPECT_FALSE(manager.IsWatchTierUpRewardAD);
    EXPECT_TRUE(ads.imps.empty());
    GateResult next = Gate(GameMode::LevelChallenge);
    EXPECT_TRUE(next.ad);
    EXPECT_EQ(next.continued, 1);

    struct Case {
        GameMode mode;
        bool ready;
    };
    // The first case has a valid mode but no loaded ad; the others have an ad but a mode without
    // interstitials. All of them must stop before anything is logged, yet still continue the
    // caller.
    for (const Case c : {Case{GameMode::LevelChallenge, false}, Case{GameMode::Tutorial, true},
                         Case{GameMode::None, true}}) {
        ads.ready = c.ready;
        const size_t logsBefore = ads.imps.size();
        GateResult r = Gate(c.mode);
        EXPECT_FALSE(r.ad) << static_cast<int>(c.mode);
        EXPECT_EQ(r.continued, 1);
        EXPECT_EQ(ads.imps.size(), logsBefore);
    }
}

TEST_F(InterstitialTest, CoolTimesByStartTypeFirstAndLater) {
    auto& config = Data().NowConfigData;
    config.Ad_First_Sec = 60;
    // Keeps the forced ad after repeated refusals from hiding the cool-time results.
    config.AdTryCount = 1000;
    // A different time for each start type shows which one was used. Replay's rate of 0 refuses
    // even when the time has passed, which separates a refusal by rate from one by time.
    for (auto& [type, info] : config.Dic_AdInfo) {
        info.sec = 100, info.sec_newgame = 200, info.sec_replay = 300;
        info.rate = 100, info.rate_newgame = 100, info.rate_replay = 0;
    }
    struct Case {
        bool first;
        StartType type;
        int elapsed;
        bool ad;
        float coolLogged;
    };
    // The pairs sit on both sides of each limit: 59 s of 60 refuses, 60 s of 60 passes. A first
    // interstitial uses Ad_First_Sec for all start types; later ones use the time of their own
    // type.
    const Case cases[] = {
        {true, StartType::NORMAL, 59, false, 60},  {true, StartType::NORMAL, 60, true, 60},
        {true, StartType::NEWGAME, 60, true, 60},  {true, StartType::REPLAY, 60, false, 60},  // replay's rate 0
        {false, StartType::NORMAL, 99, false, 100}, {false, StartType::NORMAL, 100, true, 100},
        {false, StartType::NEWGAME, 199, false, 200}, {false, StartType::NEWGAME, 200, true, 200},
        {false, StartType::REPLAY, 299, false, 300}, {false, StartType::REPLAY, 400, false, 300},
    };
    for (const Case& c : cases) {
        // Set for every case, since a shown ad changes all three of these values.
        game->isFirstInterstitial = c.first;
        game->countNotEnoughElapsedTime = 0;
        game->dtPreviousInterstitialView = platform::DateTime::Now();
        AdvanceSeconds(c.elapsed);
        ads.imps.clear();
        GateResult r = Gate(GameMode::WinningDeal, c.type);
        SCOPED_TRACE(testing::Message() << "first " << c.first << " type " << static_cast<int>(c.type) << " after "
                                        << c.elapsed);
        EXPECT_EQ(r.ad, c.ad);
        EXPECT_EQ(r.continued, 1);
        ASSERT_EQ(ads.imps.size(), 1u);
        EXPECT_EQ(ads.imps[0].coolTime, c.coolLogged);
        // A replay after 400 s is past its 300 s: the time outcome is show and no refusal is
        // counted, although the rate then stops the ad.
        const bool inTime = c.elapsed >= c.coolLogged;
        EXPECT_EQ(ads.imps[0].timeOutcome, inTime ? "show" : "skip");
        EXPECT_EQ(game->countNotEnoughElapsedTime, inTime ? 0 : 1);
        if (r.ad) { EXPECT_FALSE(game->isFirstInterstitial) << "a shown ad ends the first-interstitial rule"; }
    }
}

TEST_F(InterstitialTest, AfterAdTryCountRefusalsOneAdGoesThroughWithoutADraw) {
    auto& config = Data().NowConfigData;
    config.Ad_First_Sec = 10'000;
    for (auto& [type, info] : config.Dic_AdInfo) info.rate = 0;  // a draw would refuse every time
    // AdTryCount is 5 from SetUp. No time passes, so the first four chances are time refusals; the
    // fifth brings the count to 5 and shows the ad despite the rate of 0.
    for (int chance = 1; chance <= 4; ++chance) EXPECT_FALSE(Gate(GameMode::DailyChallenge).ad) << chance;
    GateResult fifth = Gate(GameMode::DailyChallenge);
    EXPECT_TRUE(fifth.ad);
    EXPECT_EQ(fifth.continued, 1);
    EXPECT_EQ(game->countNotEnoughElapsedTime, 0) << "the shown ad restarts the count";
    EXPECT_EQ(Data().Data_AdsCount.Cnt_InterAdView, 1);
    EXPECT_EQ(ads.adsStarts, std::vector<std::string>{"ads_start:new_daily"});
}

TEST_F(InterstitialTest, NewUserWaitsForClearsAndAMissingEntryRefuses) {
    auto& resultObject = platform::CreateGameObject("Result");
    auto& result = resultObject.AddComponent<ResultWithClears>();
    game->UI_GameResult = &result;
    ads.nru = true;
    // Ad_I_NRU_AfterClearCount is 2, so one clear is too few and two are enough.
    result.clears = 1;
    EXPECT_FALSE(Gate(GameMode::LevelChallenge).ad);
    EXPECT_TRUE(ads.imps.empty()) << "the new-user rule logs nothing";
    result.clears = 2;
    EXPECT_TRUE(Gate(GameMode::LevelChallenge).ad);

    // The clear count stays at 2, so the new-user rule is met and the missing entry is the only
    // reason to refuse. The caller must still go on.
    Data().NowConfigData.Dic_AdInfo.erase(InterstitialType::WinningGame);
    LogCapture log;
    GateResult r = Gate(GameMode::WinningDeal);
    EXPECT_FALSE(r.ad);
    EXPECT_EQ(r.continued, 1);
    EXPECT_TRUE(log.HasError("[AD] 인터스티셜 WinningGame타입에 대한 정보가 없습니다. ")) << log.All();
}

TEST_F(InterstitialTest, BattleInterstitialsFollowBattleResultCount) {
    struct Case {
        int battleResultCount;
        int played;
        bool ad;
    };
    // A count of -1 turns battle ads off however many were played. With 3, two battles are too few
    // and three or more are enough.
    for (const Case c : {Case{-1, 10, false}, Case{3, 2, false}, Case{3, 3, true}, Case{3, 4, true}}) {
        Data().NowConfigData.BattleResultCount = c.battleResultCount;
        game->battlePlayCountInSession = c.played;
        ads.imps.clear();
        GateResult r = Gate(GameMode::Battle_PVP);
        SCOPED_TRACE(testing::Message() << c.battleResultCount << " after " << c.played);
        EXPECT_EQ(r.ad, c.ad);
        EXPECT_EQ(r.continued, 1);
        ASSERT_EQ(ads.imps.size(), 1u);
        // For battles the probability field of the log carries BattleResultCount, not a
        // percentage.
        EXPECT_EQ(ads.imps[0].probability, c.battleResultCount);
        EXPECT_EQ(ads.imps[0].probOutcome, c.ad ? "show" : "skip");
        // Only a shown ad sets the battle count back to 0; after a refusal the battles played so
        // far still count.
        EXPECT_EQ(game->battlePlayCountInSession, c.ad ? 0 : c.played);
    }
    EXPECT_EQ(game->appevt_Ads_Logtype, "new_pvp");
}

TEST_F(InterstitialTest, TheCallerGoesOnOnceWhenTheAdCloses) {
    ads.closeAtOnce = false;
    int continued = 0;
    SeedPassingDraw();
    // Called without Gate, because the callback stays pending after the call and needs a counter
    // that is still alive when it runs.
    game->ShowInterstitial(GameMode::LevelChallenge, StartType::REPLAY, [&] { ++continued; });
    EXPECT_EQ(ads.shows, 1);
    EXPECT_EQ(continued, 0);
    ASSERT_TRUE(ads.pendingClose);
    ads.pendingClose();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game->appevt_Ads_Logtype, "replay_level");
}

TEST_F(InterstitialTest, BattleResultCoolDownTest) {
    Data().NowConfigData.AdTryCount = 2;
    game->dtPreviousInterstitialView = platform::DateTime::Now();
    AdvanceSeconds(10);
    // Called directly, so tier and random drop play no part. 10 s of 30 is a refusal; the second
    // one reaches the limit of 2 and returns true. The last call passes on time alone, as 10 s of
    // 10 is enough.
    EXPECT_FALSE(game->IsNeedToShowInterstitial("anything", 30));
    EXPECT_TRUE(game->IsNeedToShowInterstitial("anything", 30)) << "the second refusal reaches AdTryCount";
    EXPECT_TRUE(game->IsNeedToShowInterstitial("", 10));
    ASSERT_EQ(ads.imps.size(), 3u);
    EXPECT_EQ(ads.imps[0].timeOutcome, "skip");
    EXPECT_EQ(ads.imps[0].probability, 100);
    EXPECT_EQ(ads.imps[2].timeOutcome, "show");
}

// Each start on a fresh controller: a started game changes what a second start meets.
TEST_F(InterstitialTest, ADayOpenedByARewardedAdStartsWithoutAnInterstitial) {
    // With the drop certain to pass, zero ads can only come from the rewarded start. The next test
    // uses the same seed without the reward and expects one ad.
    SeedPassingDraw();
    game->NewDailyChallenge(platform::DateTime::Today(), true);
    EXPECT_EQ(ads.shows, 0);
    EXPECT_FALSE(game->isPlayStartByRV) << "the day's start clears the flag";
}

TEST_F(InterstitialTest, ADayOpenedPlainlyMeetsTheGate) {
    SeedPassingDraw();
    game->NewDailyChallenge(platform::DateTime::Today(), false);
    EXPECT_EQ(ads.shows, 1);
}

TEST_F(InterstitialTest, AppEventLabelsByModeAndStartType) {
    struct Case {
        GameMode mode;
        StartType type;
        const char* label;
    };
    // NEWGAME gives game_new whatever the mode, even in the tutorial. The other start types
    // combine with the mode, and a normal tutorial start has no label.
    const Case cases[] = {
        {GameMode::WinningDeal, StartType::NORMAL, "new_winning"},
        {GameMode::LevelChallenge, StartType::REPLAY, "replay_level"},
        {GameMode::DailyChallenge, StartType::REPLAY, "replay_daily"},
        {GameMode::Battle_Survival, StartType::REPLAY, "restart_pvp"},
        {GameMode::Tutorial, StartType::NORMAL, ""},
        {GameMode::Tutorial, StartType::NEWGAME, "game_new"},
        {GameMode::Battle_PVP, StartType::NEWGAME, "game_new"},
    };
    for (const Case& c : cases) {
        // A leftover value shows that the tutorial case really writes an empty label instead of
        // leaving the old one.
        game->appevt_Ads_Logtype = "stale";
        game->SetAppEventVariables(c.mode, c.type);
        EXPECT_EQ(game->appevt_Ads_Logtype, c.label);
    }
}

TEST_F(InterstitialTest, PromotionEveryBeginThenIntervalMoreAndAgainFromBeginNextDay) {
    AddPopup();
    Data().Config_CrossPromotionList = {Promoted(7, 1000)};
    ActivatePromotion(2, 3, {7});
    auto run = [&](int gates) {
        std::string pattern;
        for (int i = 0; i < gates; ++i) {
            GateResult r = Gate(GameMode::LevelChallenge);
            EXPECT_EQ(r.continued, 1);
            // Every chance must end in exactly one of the two, an ad or a promotion.
            EXPECT_NE(r.ad, r.promotion);
            pattern += r.promotion ? 'P' : 'A';
        }
        return pattern;
    };
    // The ads between promotions number 2, 2 and 5. The first promotion of the day sets the target
    // to begin (2), and each later one adds the interval (3), giving 5 and then 8. The nine ads
    // are 2 + 2 + 5.
    EXPECT_EQ(run(12), "AAPAAPAAAAAP");
    EXPECT_EQ(Data().Data_AdsCount.Cnt_InterAdView, 9) << "promotions are not counted as ads";
    // A full day lands on the next date whatever the starting hour.
    AdvanceSeconds(24 * 3600);
    // The day's target is still the last one (8); the day's first promotion sets it back to begin.
    EXPECT_EQ(run(12), "AAAAAAAAPAAP");
}

TEST_F(InterstitialTest, PromotionRestartsTheCoolDown) {
    AddPopup();
    Data().Config_CrossPromotionList = {Promoted(7, 1000)};
    // With begin and interval both 0, a promotion is due at every chance.
    ActivatePromotion(0, 0, {7});
    // The count and the 50 s start away from their reset values, so the checks below can tell a
    // reset from no change.
    game->countNotEnoughElapsedTime = 3;
    AdvanceSeconds(50);
    GateResult r = Gate(GameMode::LevelChallenge);
    EXPECT_TRUE(r.promotion);
    EXPECT_FALSE(game->isFirstInterstitial);
    EXPECT_EQ(game->countNotEnoughElapsedTime, 0);
    EXPECT_EQ(game->dtPreviousInterstitialView, platform::DateTime::Now());
    EXPECT_TRUE(ads.adsStarts.empty());
}

TEST_F(InterstitialTest, EachGameShownItsViewCountThenTheOrderMovesOn) {
    AddPopup();
    Data().Config_CrossPromotionList = {Promoted(1, 2), Promoted(2, 1)};
    ActivatePromotion(0, 0, {1, 2});
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        // Stops at the first chance without a promotion, since the popup would then still hold the
        // previous game.
        ASSERT_TRUE(Gate(GameMode::WinningDeal).promotion);
        shown.push_back(popup->crossPromotionData.id);
    }
    // Game 1 is shown twice and game 2 once, as their view counts say; then the order wraps round
    // to game 1.
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 1, 1, 2}));
}

TEST_F(InterstitialTest, TargetingByCountryLanguageOrNeither) {
    struct Case {
        std::vector<std::string> countries, langs;
        std::string deviceCountry, deviceLanguage;
        bool suits;
    };
    // Country codes match without regard to case, as kr suits KR. When both lists are filled one
    // match is enough: Korean in the US suits a game aimed at Japan or Korean speakers. With both
    // lists empty the game suits everyone.
    const Case cases[] = {
        {{"kr"}, {}, "KR", "en", true},  {{"kr"}, {}, "US", "en", false},   {{}, {}, "US", "en", true},
        {{}, {"ko"}, "US", "ko", true},  {{}, {"ko"}, "US", "en", false},   {{"jp"}, {"ko"}, "US", "ko", true},
        {{"jp"}, {"ko"}, "JP", "en", true},
    };
    for (const Case& c : cases) {
        ads.country = c.deviceCountry;
        // The controller's idea of the device language is steered through this variable; TearDown
        // removes it.
        setenv("LANGUAGE", c.deviceLanguage.c_str(), 1);
        Data().Config_CrossPromotionList = {Promoted(3, 1, c.countries, c.langs)};
        // Id 4 has no entry in the list. After an unsuitable game 3 the index must be 1, so one
        // call moves on by a single place and finds nothing.
        Data().NowConfigData.CrossPromotion.listOrder = {3, 4};
        game->indexTargetCossPromotion = 0;
        AppDefine::CrossPromotionData found;
        SCOPED_TRACE(testing::Message() << c.deviceCountry << "/" << c.deviceLanguage);
        EXPECT_EQ(game->TryGetCurrentCrossPromotionData(found), c.suits);
        EXPECT_EQ(game->indexTargetCossPromotion, c.suits ? 0 : 1) << "an unsuitable game is skipped at once";
        if (c.suits) { EXPECT_EQ(found.id, 3); }
    }

    // No store link, an id without entry, and an empty order promote nothing.
    AppDefine::CrossPromotionData found;
    Data().Config_CrossPromotionList = {Promoted(3, 1)};
    Data().Config_CrossPromotionList[0].url_AOS.clear();
    game->indexTargetCossPromotion = 0;
    // The missing link refuses game 3 and moves the index on, so the same call repeated meets id
    // 4.
    EXPECT_FALSE(game->TryGetCurrentCrossPromotionData(found));
    EXPECT_FALSE(game->TryGetCurrentCrossPromotionData(found)) << "id 4 has no entry";
    Data().NowConfigData.CrossPromotion.listOrder.clear();
    EXPECT_FALSE(game->TryGetCurrentCrossPromotionData(found));
}

TEST_F(InterstitialTest, DebugPromotionShowsTheDueGameWithoutTouchingTheCoolDown) {
    AddPopup();
    Data().Config_CrossPromotionList = {Promoted(5, 1)};
    // With begin at 2 an ordinary chance would not promote yet, so a popup at once shows that the
    // debug call does not wait for the count.
    ActivatePromotion(2, 0, {5});
    const platform::DateTime before = game->dtPreviousInterstitialView;
    // Moves the clock so that a restarted cool-down would differ from the saved time.
    AdvanceSeconds(5);
    game->CheckShowCrossPromotion();
    ASSERT_TRUE(popup->gameObject().activeSelf());
    popup->OnClickClose();
    EXPECT_EQ(game->dtPreviousInterstitialView, before);
    EXPECT_EQ(ads.shows, 0);
}

TEST_F(InterstitialTest, RemindersAtNoonOfTheNextThreeDays) {
    struct Case {
        int hour, minute;
        std::vector<int> delays;
    };
    const int h = 3600;
    // Counting starts at noon of the following day, not at the next noon. From 23:00 that is 13 h
    // away; from 00:30 it is 35.5 h, since the noon 11.5 h ahead belongs to the same day and is
    // passed over. The others follow 24 h apart.
    const Case cases[] = {
        {23, 0, {13 * h, 37 * h, 61 * h}},
        {0, 30, {35 * h + 1800, 59 * h + 1800, 83 * h + 1800}},
    };
    platform::Preferences::SetInt("OPTIONPUSH", 1);
    for (const Case& c : cases) {
        const platform::DateTime midnight = platform::DateTime::Today();
        // Aims at the given time on the next day, so the clock only moves forward from case to
        // case. Dividing by 60.0 keeps the half hour, which whole-number division would drop.
        const platform::DateTime target = midnight.AddHours(24 + c.hour + c.minute / 60.0);
        platform::Clock::AdvanceTestNow((target - platform::DateTime::Now()).Ticks() /
                                        platform::TimeSpan::TicksPerMillisecond);
        ads.pushes.clear();
        game->SetLocalPushes();
        ASSERT_EQ(ads.pushes.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ads.pushes[i].afterSec, c.delays[i]) << c.hour << ":" << c.minute;
            // The ids equal the hours from today's midnight to each noon: 24 + 12, 48 + 12 and 72
            // + 12. They are therefore the same at any time of day.
            EXPECT_EQ(ads.pushes[i].id, std::vector<int>({36, 60, 84})[i]);
            EXPECT_EQ(ads.pushes[i].title, "");
            EXPECT_FALSE(ads.pushes[i].msg.empty());
        }
    }
    // With the option off, no reminder may be sent at all.
    platform::Preferences::SetInt("OPTIONPUSH", 0);
    ads.pushes.clear();
    game->SetLocalPushes();
    EXPECT_TRUE(ads.pushes.empty());
}

}  // namespace
}  // namespace play_test
