// The global game manager: tier skins granted once with their notices, ad
// skins shown complete, and the shared random seed.

#include "EventsFixture.h"
#include "app/util/LocalSettings.h"
#include "platform/core/Random.h"
#include "services/GameManager.h"
#include "support/EnvGuard.h"

namespace {

using events_test::EventsFixture;
using ZAV::Common::GameManager;
using Unlock = AppDefine::ECardUnlockType;

// Builds one card front row for the fixture's small catalogue. The meaning of the value depends on
// the unlock type: for Tier it is the tier that has to be reached, for WatchAD the number of ads
// that completes the counter.
AppDefine::Table_CardFrontSkinData Front(int id, Unlock unlock, int value) {
    AppDefine::Table_CardFrontSkinData row;
    row.card_front_skin_id = id;
    row.unlock_type = static_cast<int32_t>(unlock);
    row.UnlockValue = value;
    return row;
}

// Card backs have a row type and id field of their own, so they need a separate builder, but the
// value is read in the same way.
AppDefine::Table_CardBackSkinData Back(int id, Unlock unlock, int value) {
    AppDefine::Table_CardBackSkinData row;
    row.card_back_skin_id = id;
    row.unlock_type = static_cast<int32_t>(unlock);
    row.UnlockValue = value;
    return row;
}

// Adds a tier ladder, a few skins of each kind and a player who owns only skin 1 to the shared
// events setup. Tests set the stars, call one of the manager's checks and compare the owned lists,
// the notice counts and the saved file.
struct GameManagerFixture : EventsFixture {
    void SetUp() override {
        EventsFixture::SetUp();
        AppDataMgr& data = AppDataMgr::Instance();
        // Tier n until 10 * n stars.
        for (int level = 1; level <= 10; ++level) {
            AppDefine::Table_TierLevelData row;
            row.level = level;
            // The limit is the upper end of a tier: 25 stars are past tier 2's 20 but within tier
            // 3's 30, so the player is in tier 3. In the same way 15 stars give tier 2.
            row.absolute_max_exp = 10 * level;
            data.TableDataList_Tier.push_back(row);
        }
        // At tier 3 only front 2 is newly earned: front 3 needs tier 8, and front 4 is earned by
        // ads, whatever the tier.
        data.TableDataList_CardFrontSkin = {Front(1, Unlock::None, 0), Front(2, Unlock::Tier, 3),
                                            Front(3, Unlock::Tier, 8), Front(4, Unlock::WatchAD, 5)};
        data.TableDataList_CardBackSkin = {Back(1, Unlock::None, 0), Back(5, Unlock::Tier, 2)};
        data.Data_User.List_CardFrontSkin = {1};
        data.Data_User.List_CardBackSkin = {1};
    }
    // Changes the stars without granting anything; a test has to call the matching check
    // afterwards.
    static void SetStars(int stars) { AppDataMgr::Instance().Data_User.Tier_Exp.SetNumber(stars); }
    // Whether this file exists tells the tests if a check saved the user data.
    std::filesystem::path UserFile() const { return dir.path() / "DATA_USER.bytes"; }
};

TEST_F(GameManagerFixture, AReachedTierSkinIsGrantedAndSavedOnceAndShowsANoticeUntilOpened) {
    auto& manager = GameManager::Instance();
    SetStars(25);  // tier 3
    manager.CheckNewThemeFrontNotice();
    EXPECT_EQ(AppDataMgr::Instance().Data_User.List_CardFrontSkin, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(manager.NotiCardFrontThemeCount, 1);
    EXPECT_TRUE(manager.IsNotiTheme());
    ASSERT_TRUE(std::filesystem::exists(UserFile()));

    // Removing the file makes a second save visible. Skin 2 is already owned by now, so the
    // repeated check must neither add it twice nor write the file again.
    std::filesystem::remove(UserFile());
    manager.CheckNewThemeFrontNotice();
    EXPECT_EQ(AppDataMgr::Instance().Data_User.List_CardFrontSkin, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(std::filesystem::exists(UserFile())) << "nothing added, nothing saved";

    // Marking the skin as opened does not touch the count by itself; the next check works it out
    // again and drops the notice.
    LocalSettings::SetCardFrontThemeNotiClicked(2);
    manager.CheckNewThemeFrontNotice();
    EXPECT_EQ(manager.NotiCardFrontThemeCount, 0);
    EXPECT_FALSE(manager.IsNotiTheme());
    EXPECT_EQ(manager.NotiBGThemeCount, 0);
}

TEST_F(GameManagerFixture, CardBacksFollowTheSameRuleAndAnEmptyTableCountsNothing) {
    auto& manager = GameManager::Instance();
    SetStars(15);  // tier 2
    manager.CheckNewThemeBackNotice();
    EXPECT_EQ(AppDataMgr::Instance().Data_User.List_CardBackSkin, (std::vector<int32_t>{1, 5}));
    EXPECT_EQ(manager.NotiCardBackThemeCount, 1);

    // Skin 5 is still owned, yet the count falls from 1 to 0, because it is rebuilt from the table
    // rows on each check instead of being carried over.
    AppDataMgr::Instance().TableDataList_CardBackSkin.clear();
    manager.CheckNewThemeBackNotice();
    EXPECT_EQ(manager.NotiCardBackThemeCount, 0);
}

TEST_F(GameManagerFixture, OwnedAdSkinsShowTheirAdCounterComplete) {
    auto& manager = GameManager::Instance();
    AppDataMgr::Instance().Data_User.List_CardFrontSkin = {1, 4, 99};  // 99: no table row
    // The counter stands at 2 of the 5 ads that front 4 asks for. Since the skin is owned, the
    // check raises it to the full 5, and the id without a row is passed over.
    LocalSettings::SetCardFrontThemeCount(4, 2);
    manager.CheckAlreadyGetCardFrontThemeAD();
    EXPECT_EQ(LocalSettings::GetCardFrontThemeCount(4), 5);
    EXPECT_EQ(LocalSettings::GetCardFrontThemeCount(1), 0) << "skins owned from the start keep their counter";
    EXPECT_EQ(manager.NotiCardFrontThemeCount, 0) << "ad skins make no notice";
}

TEST_F(GameManagerFixture, SeedsTheSharedRandomSourceFromAHighResolutionClock) {
    auto& manager = GameManager::Instance();
    // Drawn before reseeding: if the same seed then gives the same first number, the manager
    // seeded the shared source with randomSeed and nothing else had drawn from it in between.
    const int drawn = platform::Random::Range(0, 1 << 30);
    platform::Random::Seed(manager.randomSeed);
    EXPECT_EQ(platform::Random::Range(0, 1 << 30), drawn);
    // Made in the first frame, yet not a small number of game time.
    EXPECT_GT(manager.randomSeed, uint64_t{1} << 40);
    EXPECT_EQ(&GameManager::Instance(), &manager);
    EXPECT_FALSE(manager.IsWatchTierUpRewardAD);
}

TEST_F(GameManagerFixture, ATestConfigurationFixesTheSeed) {
    EnvGuard env;
    // The variable has to be set before the manager is asked for, because the manager takes its
    // seed when it is created.
    env.Set("LUMO_SETTING_GAME_RANDOM_SEED", std::string("4242"));
    auto& manager = GameManager::Instance();
    EXPECT_EQ(manager.randomSeed, 4242u);
    const int drawn = platform::Random::Range(0, 1 << 30);
    platform::Random::Seed(4242);
    EXPECT_EQ(platform::Random::Range(0, 1 << 30), drawn);
}

}  // namespace
