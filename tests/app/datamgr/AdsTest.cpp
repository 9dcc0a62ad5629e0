// The ad counters, their attribution reports, the first-rewarded-ad
// achievement and the banner counted once per showing.

#include <fstream>

#include "app/AppUtil.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
using RvAdType = AppDataMgr::RvAdType;

namespace {
// Adds nothing to the fixture; it only gives these tests their own suite name.
class AdsTest : public DataMgrTest {};
}  // namespace

// Each counted ad raises the counter of its kind and the common total, sends one attribution
// report and saves the counters.
TEST_F(AdsTest, RewardedAdsCountPerKindAndInTotal) {
    auto& m = Mgr();
    m.LoadUserAdsData();
    // Loading when there is no file yet also writes one, so the later saves are not the first to
    // create it.
    ASSERT_TRUE(AppUtil::ExistBinaryFile("UAD"));
    m.AddRewardAdsCount(RvAdType::AdUndo);
    m.AddRewardAdsCount(RvAdType::AdExtraCard);
    m.AddRewardAdsCount(RvAdType::AdCardFrontSkin);
    EXPECT_EQ(m.Data_AdsCount.Cnt_AdUndo, 1);
    EXPECT_EQ(m.Data_AdsCount.Cnt_AdExtraCards, 1);
    EXPECT_EQ(m.Data_AdsCount.Cnt_AdCardFrontSkin, 1);
    EXPECT_EQ(m.Data_AdsCount.Cnt_RewardView, 3);
    ASSERT_EQ(services.attribution.size(), 3u);
    EXPECT_EQ(services.attribution.back().first, "af_ad_imp_reward");
    // The report carries the total over all kinds, 3, and not the count of the last kind, which is
    // 1.
    EXPECT_EQ(services.attribution.back().second,
              (std::vector<std::string>{"user-id", "device-0000-abcd", "count", "3"}));

    m.AddInterAdsCount();
    EXPECT_EQ(services.attribution.back().first, "af_ad_imp_interstitial");
    m.OnClickAd_Interstitial();
    EXPECT_EQ(services.attribution.back().second,
              (std::vector<std::string>{"user-id", "device-0000-abcd", "count", "1", "ad_type", "interstital"}));
    m.OnClickAd_Reward();
    // Index 3 is the value after "count" in the list of names and values. The click reports the
    // views so far and leaves them as they are.
    EXPECT_EQ(services.attribution.back().second[3], "3");
    EXPECT_EQ(m.Data_AdsCount.Cnt_RewardView, 3);  // a click counts nothing

    // Every change is on disk; a fresh run reads it back.
    auto saved = AppUtil::LoadBinaryData<AppDataMgr::AdsCountData>("UAD");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Cnt_RewardView, 3);
    EXPECT_EQ(saved->Cnt_InterAdView, 1);
}

TEST_F(AdsTest, UnreadableCountersStartAfresh) {
    // Has to be written before the load, which must give up on it and start with zeros instead of
    // failing.
    std::ofstream(dir.path() / "UAD.bytes", std::ios::binary) << "junk";
    Mgr().LoadUserAdsData();
    EXPECT_EQ(Mgr().Data_AdsCount.Cnt_RewardView, 0);
    Mgr().AddBannerAdsCount();
    // The next count replaces the unreadable file with one that loads again.
    EXPECT_EQ(AppUtil::LoadBinaryData<AppDataMgr::AdsCountData>("UAD")->Cnt_BannerAdView, 1);
}

// The preference is the mark that stops further reports, so it may be set only after a report has
// gone out; a failed one is tried again at the next rewarded ad.
TEST_F(AdsTest, FirstRewardAchievementIsMarkedOnlyOnceSent) {
    struct Step {
        const char* name;
        bool signedIn, sent;
        size_t reports;
        int pref;
    };
    // The steps build on each other, and reports is a running total: 0 while signed out, 1 after
    // the failed try, 2 after the one that succeeds, and still 2 once marked.
    const Step steps[] = {
        {"signed out: not tried", false, true, 0, 0},
        {"signed in, report fails: tried, not marked", true, false, 1, 0},
        {"signed in, report goes out: marked", true, true, 2, 1},
        {"already marked: not reported again", true, true, 2, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        services.signedIn = s.signedIn;
        services.achievementSent = s.sent;
        Mgr().AddRewardAdsCount(RvAdType::AdGameBg);
        EXPECT_EQ(services.achievements.size(), s.reports);
        EXPECT_EQ(platform::Preferences::GetInt("AC_SHOWREWARDAD"), s.pref);
    }
}

// What counts is the change from hidden to shown. A second show while the banner is visible adds
// nothing, even under another name.
TEST_F(AdsTest, BannerShowingIsCountedOnce) {
    auto& m = Mgr();
    m.ShowBannerAd(false, "main");  // hiding a hidden banner does nothing
    EXPECT_TRUE(services.adsLogs.empty());
    m.ShowBannerAd(true, "main");
    m.ShowBannerAd(true, "result");
    EXPECT_TRUE(services.bannerVisible);
    EXPECT_EQ(m.Data_AdsCount.Cnt_BannerAdView, 1);
    EXPECT_EQ(services.adsLogs, (std::vector<std::string>{"ads_imps", "ads_start"}));
    m.ShowBannerAd(false, "main");
    EXPECT_FALSE(services.bannerVisible);
    m.ShowBannerAd(true, "main");
    EXPECT_EQ(m.Data_AdsCount.Cnt_BannerAdView, 2);
    // Two log entries for each real showing, and there were two showings.
    EXPECT_EQ(services.adsLogs.size(), 4u);
    EXPECT_FALSE(m.isInterAdShow_GameStart(true, true));
    EXPECT_EQ(m.GetIdxRvIDType(RvAdType::AdUndo), 0);
}

TEST_F(AdsTest, LocalRemindersAtSixInTheEveningOfTheNextThreeDays) {
    Mgr().CheckLocalPushSend();
    ASSERT_EQ(services.pushes.size(), 3u);
    // The ids are also hours after today's local midnight: 42 = 24 + 18, 66 = 48 + 18 and 90 = 72
    // + 18, so 18:00 on each of the next three days.
    const int ids[] = {42, 66, 90};
    const int64_t now = platform::Clock::Now().Ticks();
    const int64_t midnight = platform::Clock::LocalMidnight().Ticks();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(services.pushes[i].second, ids[i]);
        // The delay in seconds from now. At 10:00 the first one is 42 - 10 = 32 hours, or 115200
        // seconds.
        const int64_t expected = (midnight + ids[i] * platform::DateTime::TicksPerHour - now) / platform::DateTime::TicksPerSecond;
        EXPECT_EQ(services.pushes[i].first, expected);
    }
}
