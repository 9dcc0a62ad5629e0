// The texts the HUD and the result screen write, checked against the cases
// the screens must show.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "ui/HtmlColor.h"
#include "ui/HudText.h"

using AppDefine::GameMode;

// Plain functions turn numbers, dates and modes into the strings and flags the screens show, so
// these tests need no scene and no set-up order. Most run a table of inputs against literal
// results, with SCOPED_TRACE naming the failing row. The battle clock is instead compared with the
// general formatter over many values, and the colour parser is checked for what it rejects as well
// as for what it reads.
TEST(HudText, PlayTimeCountsMinutesPastAnHour) {
    struct Case { int seconds; const char* hud; const char* result; };
    const Case cases[] = {
        {0, "00:00", "00:00"},   {59, "00:59", "00:59"},   {75, "01:15", "01:15"},
        {3600, "60:00", "60:00"}, {3725, "62:05", "62:05"}, {6000, "100:00", "100:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(HudText::PlayTime(c.seconds), c.hud);
        EXPECT_EQ(HudText::ResultTime(c.seconds), c.result);
    }
}

TEST(HudText, NumbersAsTheScreensWriteThem) {
    EXPECT_EQ(HudText::Score(1234567), "1,234,567");
    EXPECT_EQ(HudText::Score(0), "0");
    EXPECT_EQ(HudText::Score(999), "999");
    EXPECT_EQ(HudText::PvpRemainTime(7.456f), "07.46");
    EXPECT_EQ(HudText::PvpRemainTime(0.0f), "00.00");
    // The price goes in as a positive number and the text adds the minus sign.
    EXPECT_EQ(HudText::BattleUndoPrice(20), "-20");
    EXPECT_EQ(HudText::WinRate(85), "WIN % : 85");
    EXPECT_EQ(HudText::StarProgress(15, 20), "15/20");
    EXPECT_EQ(HudText::StarRange(10, 29), "10 ~ 29");
}

// The battle clock is formatted by hand (it is written every frame): it
// reads as the general "{0:00.00}" does over a clock's whole range, at every
// thousandth and at the floats a frame's steps give.
TEST(HudText, TheBattleClockReadsAsTheGeneralFormat) {
    // Mostly values with a 5 in the third decimal, where rounding can tip either way: 0.125 is an
    // exact tie in binary, while 0.005 is stored slightly off. 99.995 sits at the step to three
    // whole digits, and 1234.5 is well past it.
    std::vector<float> values = {0.0f, 0.005f, 0.015f, 0.125f, 0.995f, 9.995f, 59.995f, 60.0f, 99.995f, 1234.5f};
    // Dividing a whole number each time gives the float nearest to each thousandth; the loop after
    // it subtracts repeatedly, so its rounding errors build up as they would in a running clock.
    for (int k = 0; k <= 60000; ++k) values.push_back(static_cast<float>(k) / 1000.0f);
    for (float left = 60.0f; left > 0; left -= 1.0f / 60.0f) values.push_back(left);
    int mismatches = 0;
    for (float v : values) {
        const std::string want = platform::Format("{0:00.00}", v);
        // The count rises on every mismatch but only the first five are printed, so a broken
        // formatter does not flood the log with tens of thousands of lines.
        if (HudText::PvpRemainTime(v) != want && ++mismatches <= 5)
            ADD_FAILURE() << v << ": " << HudText::PvpRemainTime(v) << " where the general format reads " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(HudText, EveryTenthLevelIsHard) {
    const std::pair<int, bool> cases[] = {{1, false}, {9, false}, {10, true}, {20, true}, {21, false}, {300, true}};
    for (auto [level, hard] : cases) {
        SCOPED_TRACE(level);
        EXPECT_EQ(HudText::IsHardLevel(level), hard);
    }
}

TEST(HudText, DateParametersHaveNoLeadingZeros) {
    const auto params = HudText::DateParams(platform::DateTime(2024, 3, 5));
    EXPECT_EQ(params.at("YEAR"), "2024");
    EXPECT_EQ(params.at("MONTH"), "3");
    EXPECT_EQ(params.at("DAY"), "5");
}

TEST(HudText, UndoBadgesByModeAndAllowance) {
    struct Case { const char* name; GameMode mode; int remain; bool count, ad; const char* text; };
    // The mode is weighed before the allowance: survival with 0 left offers no ad. The text is
    // separate from the flags, so with no game it still reads "3" although no badge shows.
    const Case cases[] = {
        {"three left", GameMode::WinningDeal, 3, true, false, "3"},
        {"none left offers an ad", GameMode::LevelChallenge, 0, false, true, ""},
        {"one left", GameMode::DailyChallenge, 1, true, false, "1"},
        {"pvp shows neither", GameMode::Battle_PVP, 999, false, false, ""},
        {"survival shows neither", GameMode::Battle_Survival, 0, false, false, ""},
        {"no game has no counter", GameMode::None, 3, false, false, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto badges = HudText::Undo(c.mode, c.remain);
        EXPECT_EQ(badges.showCount, c.count);
        EXPECT_EQ(badges.showAd, c.ad);
        EXPECT_EQ(badges.countText, c.text);
    }
}

TEST(HudText, TodaysChallengeKeysNeverCollide) {
    EXPECT_EQ(HudText::TodaysChallengeKey(platform::DateTime(2024, 3, 5)), "TODAYCHALLENGE_OPEN_20240305");
    // Without padding both days would be "2024111".
    EXPECT_NE(HudText::TodaysChallengeKey(platform::DateTime(2024, 1, 11)),
              HudText::TodaysChallengeKey(platform::DateTime(2024, 11, 1)));
    EXPECT_EQ(HudText::TodaysChallengeKey(platform::DateTime(2024, 11, 1)), "TODAYCHALLENGE_OPEN_20241101");
}

TEST(HudText, DeveloperDealInformation) {
    const std::string deal = HudText::DealInfo(12, 100014, 3, 1);
    EXPECT_EQ(deal, "MapID:12\nSeed:100014\nDifficulty:3\nA/B:1");
    // The AI text puts its own two lines in front of the finished deal text and leaves that
    // unchanged.
    EXPECT_EQ(HudText::AiDealInfo(4, deal), "< AI PLAY >\nAI Difficulty :4\n" + deal);
}

TEST(HtmlColor, HexFormsAndNamesParseOthersDoNot) {
    struct Case { const char* text; bool ok; platform::Color color; };
    // In the short form each digit is doubled, so "#f00" equals "#FF0000". A fourth pair is alpha:
    // 80 hex is 128, about 0.502; without it alpha is 1. Five digits match no form, and G is not a
    // hex digit.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}},
        {"#f00", true, {1, 0, 0, 1}},
        {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
        {"red", true, {1, 0, 0, 1}},
        {"White", true, {1, 1, 1, 1}},
        {"#12345", false, {}},
        {"#GG0000", false, {}},
        {"not a colour", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseHtmlColor(c.text);
        // This must stop the test on a mismatch, since reading the colour out of an empty optional
        // below would be undefined.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(parsed->r, c.color.r);
        EXPECT_FLOAT_EQ(parsed->g, c.color.g);
        EXPECT_FLOAT_EQ(parsed->b, c.color.b);
        EXPECT_FLOAT_EQ(parsed->a, c.color.a);
    }
}
