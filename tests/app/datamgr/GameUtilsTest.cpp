// Card sprite names, mode mapping, battle identity, AI names and idle times,
// Unix-time conversion, language codes, the theme counters and the sprite cache.

#include <cstdlib>

#include "app/util/GameUtils.h"
#include "app/util/LanguageCode.h"
#include "app/util/LocalSettings.h"
#include "app/util/SpriteManager.h"
#include "app/util/TimeUtil.h"
#include "support/EnvGuard.h"
#include "tests/app/datamgr/DataMgrFixture.h"

using namespace datamgr_test;
using AppDefine::CardType;

namespace {
// Adds nothing to the shared fixture; the separate type only gives these tests their own suite
// name.
class GameUtilsTest : public DataMgrTest {};
}  // namespace

// Ranks count from 1 while the sprite numbers count from 00, so rank 13 gives num12. The skin
// decides the form of the main name and whether a background is named; the small suit and number
// names depend on suit and rank alone.
TEST_F(GameUtilsTest, CardSpriteNamesBySuitRankAndSkin) {
    struct Case {
        CardType suit;
        int rank, skin;
        const char *main, *type, *num, *bg;
    };
    // Skins 2 and 3 use letters for rank 11 to 13: Diamond 12 with skin 3 gives card_dia_L_Q plus
    // a background, while Heart 10 with the same skin gives card_red_L_num09. Wild and UNKNOWN
    // fall back to the black spade names. Skin 5 has no main or background name, yet its type and
    // number are still filled in.
    const Case cases[] = {
        {CardType::Heart, 1, 1, "card_red_L_num00", "card_heart_s", "card_red_num00", ""},
        {CardType::Clover, 13, 2, "card_club_L_K", "card_club_s", "card_black_num12", ""},
        {CardType::Diamond, 11, 2, "card_dia_L_J", "card_dia_s", "card_red_num10", ""},
        {CardType::Spade, 7, 2, "card_spade_L", "card_spade_s", "card_black_num06", ""},
        {CardType::Heart, 10, 3, "card_red_L_num09", "card_heart_s", "card_red_num09", "card_bg_L_heart"},
        {CardType::Diamond, 12, 3, "card_dia_L_Q", "card_dia_s", "card_red_num11", "card_bg_L_dia"},
        {CardType::Clover, 5, 4, "card_black_L_num04", "card_club_s", "card_black_num04", "card_bg_L_black"},
        {CardType::Wild, 2, 1, "card_black_L_num01", "card_spade_s", "card_black_num01", ""},
        {CardType::UNKNOWN, 3, 4, "card_black_L_num02", "card_spade_s", "card_black_num02", "card_bg_L_black"},
        {CardType::Clover, 13, 5, "", "card_club_s", "card_black_num12", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.rank) + " skin " + std::to_string(c.skin));
        // The two outputs that may end up empty start as "stale", so a call that leaves them
        // untouched fails instead of passing by luck.
        std::string main = "stale", type, num, bg = "stale";
        GameUtils::GetCardSpriteNames(c.suit, c.rank, c.skin, main, type, num, bg);
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(num, c.num);
        EXPECT_EQ(bg, c.bg);
    }
}

TEST_F(GameUtilsTest, PlayModesMapToEngineModes) {
    using AppDefine::GameMode;
    using Lumo::GAME_MODE;
    // Both battle modes share one engine mode, so the mapping can't be reversed.
    const std::pair<GameMode, GAME_MODE> cases[] = {
        {GameMode::WinningDeal, GAME_MODE::WINNING}, {GameMode::LevelChallenge, GAME_MODE::LEVEL},
        {GameMode::DailyChallenge, GAME_MODE::DAILY}, {GameMode::Tutorial, GAME_MODE::TUTORIAL},
        {GameMode::Battle_PVP, GAME_MODE::BATTLE},    {GameMode::Battle_Survival, GAME_MODE::BATTLE},
    };
    for (auto [mode, logic] : cases) EXPECT_EQ(GameUtils::InGameMode2LogicGameMode(mode), logic);
    // Has to come before the None call below, which logs an error of its own.
    EXPECT_TRUE(log.errors.empty());
    // A mode without a counterpart is logged and still yields a usable value, LEVEL.
    EXPECT_EQ(GameUtils::InGameMode2LogicGameMode(GameMode::None), GAME_MODE::LEVEL);
    EXPECT_TRUE(log.HasError("Can't Match InGameMode to logic: None"));
}

TEST_F(GameUtilsTest, BattleIdentityAndAiNames) {
    Mgr().Data_User.UserID = "player-7";
    // A stored user id isn't enough: until the services report a sign-in, the device id is the
    // battle identity.
    EXPECT_EQ(GameUtils::GetBattleUUID(), "device-0000-abcd");
    services.signedIn = true;
    EXPECT_EQ(GameUtils::GetBattleUUID(), "player-7");
    // The guest id stays the device id even after sign-in.
    EXPECT_EQ(GameUtils::GetBattleGuestUUID(), "device-0000-abcd");

    // Without a nickname the name is "User" plus the last four characters of the device id:
    // device-0000-abcd gives Userabcd.
    EXPECT_EQ(GameUtils::GetBattleNickName(), "Userabcd");
    services.nickname = "Aces";
    EXPECT_EQ(GameUtils::GetBattleNickName(), "Aces");

    for (bool dev : {false, true}) {
        services.devMode = dev;
        const std::string name = GameUtils::CreateAIName();
        const std::string prefix = dev ? "AI_" : "USER_";
        // Four characters follow the prefix, so the length is 7 with AI_ and 9 with USER_. This is
        // an assertion because substr below would throw on a name shorter than its prefix.
        ASSERT_EQ(name.size(), prefix.size() + 4);
        EXPECT_EQ(name.substr(0, prefix.size()), prefix);
        // The suffix may differ from call to call, so the check is membership in GameUtils::chars,
        // not an exact name.
        for (char c : name.substr(prefix.size())) EXPECT_NE(GameUtils::chars.find(c), std::string_view::npos);
    }

    // Each entry is a difficulty with its shortest and longest idle time. The two ranges don't
    // overlap, so a value taken from the wrong entry shows.
    Mgr().battleConfig.Common.aiDifficult = {{1, 2.0f, 3.0f}, {2, 0.5f, 0.75f}};
    // The idle time may vary within its range, so repeated calls give a value outside the bounds a
    // chance to appear.
    for (int i = 0; i < 50; ++i) {
        const float two = GameUtils::GetAiIdleTime(2);
        EXPECT_GE(two, 0.5f);
        EXPECT_LE(two, 0.75f);
        const float unknown = GameUtils::GetAiIdleTime(9);  // the first entry
        EXPECT_GE(unknown, 2.0f);
        EXPECT_LE(unknown, 3.0f);
    }
}

TEST_F(GameUtilsTest, TimesAndLanguageCodes) {
    // The input is in milliseconds: 86,400,000 is exactly one day after the epoch.
    const auto day = GameUtils::UnixTimeStampToDateTime(86'400'000);
    EXPECT_EQ(day, platform::DateTime(1970, 1, 2, 0, 0, 0, platform::DateTimeKind::Utc));
    EXPECT_EQ(day.Kind(), platform::DateTimeKind::Utc);
    // The fixture's clock stands at 2021-03-15 00:00:00 UTC. One function returns it in
    // milliseconds, the other as a string of seconds, hence the factor of 1000 between the two
    // values.
    EXPECT_EQ(TimeUtil::CurrentMilliSecond(), 1'615'766'400'000);
    EXPECT_EQ(TimeUtil::UnixTimeStampString(), "1615766400");
    // Neither the time of day nor the kind counts, only year, month and day.
    EXPECT_TRUE(DateTimeExtension::IsSameYMD(platform::DateTime(2021, 3, 8, 23, 59, 0),
                                             platform::DateTime(2021, 3, 8, 0, 0, 0, platform::DateTimeKind::Utc)));
    // The same day number in another month is a different date.
    EXPECT_FALSE(DateTimeExtension::IsSameYMD(platform::DateTime(2021, 3, 8), platform::DateTime(2021, 4, 8)));

    // Only the plain Chinese value gives zh. The simplified and traditional values fall back to
    // en, just as Unknown does.
    const std::pair<SystemLanguage, const char*> codes[] = {
        {SystemLanguage::Afrikaans, "af"}, {SystemLanguage::Korean, "ko"}, {SystemLanguage::Chinese, "zh"},
        {SystemLanguage::SerboCroatian, "sr"}, {SystemLanguage::Vietnamese, "vi"},
        {SystemLanguage::ChineseSimplified, "en"}, {SystemLanguage::ChineseTraditional, "en"},
        {SystemLanguage::Unknown, "en"},
    };
    for (auto [language, code] : codes) EXPECT_EQ(LanguageCodeOf(language), code);

    const std::pair<const char*, const char*> locales[] = {{"ko_KR.UTF-8", "ko"}, {"zh_CN.UTF-8", "en"}, {"C", "en"}};
    for (auto [locale, code] : locales) {
        SCOPED_TRACE(locale);
        EnvGuard env;
        // These three variables take precedence over LANG in the usual locale lookup, so a value
        // from the machine running the test would hide the one set below.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.Set(name, std::nullopt);
        env.Set("LANG", std::string(locale));
        EXPECT_EQ(GameUtils::GetLanguageCode(), code);
    }
}

TEST_F(GameUtilsTest, ThemeCountersAreSeparatePerKind) {
    // A counter that was never written reads as 0.
    EXPECT_EQ(LocalSettings::GetCardBackThemeCount(4), 0);
    LocalSettings::SetCardBackThemeCount(4, 3);
    EXPECT_EQ(LocalSettings::GetCardBackThemeCount(4), 3);
    EXPECT_EQ(LocalSettings::GetCardFrontThemeCount(4), 0);
    // The setter takes no count; clicking is stored as 1. The next three lines show that the same
    // id in the other kinds is unaffected.
    LocalSettings::SetCardFrontThemeNotiClicked(5);
    EXPECT_EQ(LocalSettings::GetCardFrontThemeNotiClicked(5), 1);
    EXPECT_EQ(LocalSettings::GetCardBackThemeNotiClicked(5), 0);
    EXPECT_EQ(LocalSettings::GetGameBGThemeNotiClicked(5), 0);
    // Reading the preferences directly pins the stored key, the counter's name, an underscore and
    // the id. Renaming a key would lose the values players already have.
    EXPECT_EQ(platform::Preferences::GetInt("CardBackThemeCount_4"), 3);
    EXPECT_EQ(platform::Preferences::GetInt("CardFrontThemeNotiClicked_5"), 1);
}

namespace {

struct FakeAtlas : UiSpriteAtlas {
    // The aliasing constructor makes the pointer own a throwaway int while pointing at the atlas
    // itself. Releasing the sprite frees the int and leaves the atlas alone. The result may be
    // tested for null but not used as a sprite.
    std::shared_ptr<const platform::render::Sprite> GetSprite(std::string_view name) const override {
        // Any non-null pointer stands for a found sprite.
        return name == "icon_battle_gold" ? std::shared_ptr<const platform::render::Sprite>(
                                                std::shared_ptr<int>(new int(1)), reinterpret_cast<const platform::render::Sprite*>(this))
                                          : nullptr;
    }
};

}  // namespace

TEST_F(GameUtilsTest, SpriteAtlasesLoadOnceAndMissingOnesAreNotKept) {
    std::vector<std::string> loads;
    // Records each requested path, so the test can tell a cached atlas from one loaded again. A
    // null result stands for an atlas that doesn't exist.
    SpriteManager::SetAtlasLoader([&](const std::string& path) -> std::shared_ptr<const UiSpriteAtlas> {
        loads.push_back(path);
        if (path != "Atlas/UI/PopupUIAtlas") return nullptr;
        return std::make_shared<FakeAtlas>();
    });
    int found = 0, none = 0;
    // Increments whichever counter the conditional selects. The totals are read right after the
    // calls, so the callbacks have to run before GetUISprite returns.
    auto count = [&](std::shared_ptr<const platform::render::Sprite> sprite) { ++(sprite ? found : none); };
    GameUtils::GetBattleGradeSprite(3, count);  // gold
    GameUtils::GetBattleGradeSprite(9, count);  // bronze: not in the atlas
    SpriteManager::Instance().GetUISprite("Missing", "x", count);
    SpriteManager::Instance().GetUISprite("Missing", "x", count);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(none, 3);
    // The two grade requests share one load of the popup atlas, although the second sprite isn't
    // in it. The missing atlas is asked for twice because a failed load isn't cached.
    EXPECT_EQ(loads, (std::vector<std::string>{"Atlas/UI/PopupUIAtlas", "Atlas/UI/Missing", "Atlas/UI/Missing"}));
    EXPECT_EQ(SpriteManager::Instance().cachedAtlasCount(), 1u);
    EXPECT_EQ(GameUtils::BattleGradeSpriteName(2), "icon_battle_silver");
    EXPECT_EQ(GameUtils::BattleGradeSpriteName(4), "icon_battle_platinum");
    // Grade 0 gets the bronze name, as the out-of-range grade 9 does above.
    EXPECT_EQ(GameUtils::BattleGradeSpriteName(0), "icon_battle_bronze");
    // The loader holds a reference to the local loads vector, so it must be removed before the
    // test returns.
    SpriteManager::SetAtlasLoader({});
}
