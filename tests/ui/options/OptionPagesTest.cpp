// The screens of the options area: statistics (time texts, no wins, the PvP
// rate, the reset), the language list and its choice, the best scores and
// the how-to-play pager.

#include <string>

#include "app/define/DailyChallengeData.h"
#include "app/define/StatisticsData.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/options/Ctr_OptGameScoreItem.h"
#include "ui/options/Ctr_OptGameScoreUi.h"
#include "ui/options/Ctr_OptHowToPlayUi.h"
#include "ui/options/Ctr_OptScoringUi.h"
#include "platform/input/Screen.h"
#include "ui/options/Ctr_OptLanguageItem.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/OptionScreens.h"

using namespace ui_test;

namespace {

class OptionPagesTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
    }
    Ctr_OptStatisticsUi& Stats() { return *screens.options.statistics; }
    // Switching the screen off first makes the second call a real activation even when the screen
    // was already open. The tests change the data and then call this to have the texts filled
    // again.
    void Show(platform::GameObject& screen) {
        screen.SetActive(false);
        screen.SetActive(true);
        Frames(1);
    }
    // Gives the items in the grid's child order, which the tests match by index with Languages().
    // It is called again after another Show, so no pointers from before that showing are used.
    std::vector<Ctr_OptLanguageItem*> LanguageItems() {
        std::vector<Ctr_OptLanguageItem*> items;
        platform::Transform* grid = screens.options.language->TR_NodeGrid;
        for (int i = 0; i < grid->childCount(); ++i)
            items.push_back(grid->GetChild(i).gameObject().GetComponent<Ctr_OptLanguageItem>());
        return items;
    }
};

}  // namespace

TEST(OptStatisticsTime, MinutesUpToAnHourThenHoursAndAPlusBeyondADay) {
    struct Case {
        int seconds;
        const char* text;
    };
    // The cases sit on the limits: 3600 seconds still reads as 60 minutes, and one second more
    // brings in the hours. 86399 is the last exact time; from 86400 on the text stays at 23:59:59
    // with a plus.
    const Case cases[] = {{0, "00:00"},       {59, "00:59"},       {3600, "60:00"},         {3601, "01:00:01"},
                          {86399, "23:59:59"}, {86400, "23:59:59+"}, {999999, "23:59:59+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Ctr_OptStatisticsUi::SecToTimeText(c.seconds), c.text);
    }
}

TEST(OptStatisticsPvp, TheRateIsWinsPerGameInPercent) {
    struct Case {
        int games, wins;
        const char* text;
    };
    // No games gives 0.00 instead of a division by zero. 2 of 3 is 66.666... and is rounded up to
    // 66.67, not cut.
    const Case cases[] = {{0, 0, "0.00"}, {5, 0, "0.00"}, {4, 1, "25.00"}, {3, 2, "66.67"}, {7, 7, "100.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.games));
        EXPECT_EQ(Ctr_OptStatisticsUi::PvpWinRateText(c.games, c.wins), c.text);
    }
}

TEST_F(OptionPagesTest, WithoutAWinEveryAverageAndTimeShowsZero) {
    Data().Data_User.Statistics = AppDefine::StatisticsData();
    // Losses and PvP games are counted but no win is, so the averages per win have a divisor of
    // zero while the PvP rate is a plain 0 of 4.
    Data().Data_User.Statistics.Cnt_TotalLost.SetNumber(3);
    Data().Data_User.Statistics.Cnt_Pvp_TotalPlay.SetNumber(4);
    Show(Stats().gameObject());
    EXPECT_EQ(Stats().Txt_GameWon->text(), "0");
    EXPECT_EQ(Stats().Txt_GameLost->text(), "3");
    EXPECT_EQ(Stats().Txt_ShortestWinningTime->text(), "00:00");
    EXPECT_EQ(Stats().Txt_AvgWinningTime->text(), "00:00");
    // A zero average has no decimals here, while NumbersAreShownInTheirFormats expects 2.5 for a
    // fractional one.
    EXPECT_EQ(Stats().Txt_AvgCardsLeft->text(), "0");
    EXPECT_EQ(Stats().Txt_AvgScore->text(), "0");
    EXPECT_EQ(Stats().Txt_HighScore->text(), "0");
    EXPECT_EQ(Stats().Txt_PvpWinRate->text(), "0.00");
}

TEST_F(OptionPagesTest, NumbersAreShownInTheirFormats) {
    AppDefine::StatisticsData& s = Data().Data_User.Statistics;
    s.Cnt_TotalWon.SetNumber(4);
    s.Sec_ShortestWinningTime.SetNumber(59);
    // The totals are written as four times the wanted average, since the screen divides them by
    // the 4 wins: 14404 seconds / 4 = 3601, shown as 01:00:01. The 10 cards left give 2.5 in the
    // same way.
    s.Sec_TotalWinningTime.SetNumber(4 * 3601);
    s.Cnt_TotalCardsLeft.SetNumber(10);
    s.HighScore.SetNumber(12345);
    s.TotalScore.SetNumber(4 * 2500);
    s.Cnt_Pvp_TotalPlay.SetNumber(8);
    s.Cnt_Pvp_TotalWon.SetNumber(2);
    s.AVG_Survival_Rank.SetNumber(3.5f);
    Show(Stats().gameObject());
    EXPECT_EQ(Stats().Txt_ShortestWinningTime->text(), "00:59");
    EXPECT_EQ(Stats().Txt_AvgWinningTime->text(), "01:00:01");
    EXPECT_EQ(Stats().Txt_AvgCardsLeft->text(), "2.5");
    EXPECT_EQ(Stats().Txt_HighScore->text(), "12,345");
    EXPECT_EQ(Stats().Txt_AvgScore->text(), "2,500");
    // 2 wins of 8 games. The rate and the survival rank both keep two decimals, so 3.5 is shown as
    // 3.50.
    EXPECT_EQ(Stats().Txt_PvpWinRate->text(), "25.00");
    EXPECT_EQ(Stats().Txt_SurvivalAvgRank->text(), "3.50");
}

TEST_F(OptionPagesTest, AResetClearsTheStatisticsButKeepsCrownsTrophiesTierAndStars) {
    Data().Data_User.Tier_Exp.SetNumber(7);
    // The two daily challenge entries show as 2 crowns and the 7 experience as 7 stars. Both live
    // outside Statistics, so the reset leaves them alone.
    Data().Data_User.Data_DailyChallenge.resize(2);
    AppDefine::StatisticsData& s = Data().Data_User.Statistics;
    s.Cnt_TotalWon.SetNumber(9);
    s.HighScore.SetNumber(800);
    s.Sec_ShortestWinningTime.SetNumber(70);
    // The cloud copy starts with the same 9 wins, so a reset that reached it as well would show in
    // the check below.
    Data().Data_User.Cloud_Statistics.Cnt_TotalWon.SetNumber(9);
    Show(Stats().gameObject());
    // Tier and trophies are remembered as shown before the reset, so the test needs no knowledge
    // of how they are worked out.
    const std::string tier = Stats().Txt_Tier->text();
    const std::string trophies = Stats().Txt_Trophies->text();

    // The button only opens the question. The statistics change when the popup is answered with
    // OK, and answering No leaves the 9 wins in place.
    Stats().BtnClick_ClearStatisticsData();
    ASSERT_TRUE(Common().isShowMgsPopup());
    Common().BtnClick_MsgNo();
    EXPECT_EQ(Data().Data_User.Statistics.Cnt_TotalWon.Number(), 9) << "No keeps everything";

    Stats().BtnClick_ClearStatisticsData();
    Common().BtnClick_MsgOK();
    // The screen refreshes its texts as part of the reset; Show is not called again here.
    EXPECT_EQ(Stats().Txt_GameWon->text(), "0");
    EXPECT_EQ(Stats().Txt_HighScore->text(), "0");
    EXPECT_EQ(Stats().Txt_ShortestWinningTime->text(), "00:00");
    // The reset stores the largest int as the shortest time, so that any real time is shorter. The
    // screen must show this value as 00:00 and not as a time beyond a day.
    EXPECT_EQ(Data().Data_User.Statistics.Sec_ShortestWinningTime.Number(), 2147483647);
    EXPECT_EQ(Data().Data_User.Cloud_Statistics.Cnt_TotalWon.Number(), 9) << "the cloud copy is not reset";
    EXPECT_EQ(Stats().Txt_Crowns->text(), "2");
    EXPECT_EQ(Stats().Txt_Trophies->text(), trophies);
    EXPECT_EQ(Stats().Txt_Tier->text(), tier);
    EXPECT_EQ(Stats().Txt_TotalStar->text(), "7");
}

TEST_F(OptionPagesTest, GroupsCollapseAndEveryShowingExpandsThemAgain) {
    Show(Stats().gameObject());
    Stats().OnClickToggleBattle();
    EXPECT_FALSE(Stats().ToggleBattle.section->activeSelf());
    // The arrows swap with the section: btnUp is active while the group is open, btnDown while it
    // is collapsed. The level group below stays open, so each group folds by itself.
    EXPECT_FALSE(Stats().ToggleBattle.btnUp->activeSelf());
    EXPECT_TRUE(Stats().ToggleBattle.btnDown->activeSelf());
    EXPECT_TRUE(Stats().ToggleLevel.section->activeSelf());
    // The collapsed state lasts only as long as the showing; opening the screen again unfolds the
    // group.
    Show(Stats().gameObject());
    EXPECT_TRUE(Stats().ToggleBattle.section->activeSelf());
    EXPECT_TRUE(Stats().ToggleBattle.btnUp->activeSelf());
}

TEST_F(OptionPagesTest, EveryLanguageShowsItsFlagAndOwnNameAndTheCurrentOneIsMarked) {
    Show(screens.options.language->gameObject());
    const auto& languages = platform::Localization::Instance().Languages();
    auto items = LanguageItems();
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(items.size(), languages.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(languages[i].name);
        EXPECT_EQ(items[i]->str_language, languages[i].name);
        // English is the current language at this point, so exactly the item with that name may
        // carry the mark.
        EXPECT_EQ(items[i]->Obj_Selected->activeSelf(), languages[i].name == "English");
        EXPECT_NE(items[i]->img_country->sprite(), nullptr) << "no flag";
        EXPECT_EQ(items[i]->lbl_language->font, items[i]->Font_Default);
    }
    EXPECT_EQ(items[1]->lbl_language->text(), "한국어");
    // Different flags show that each item gets its own picture and doesn't keep the one of the
    // item it was copied from.
    EXPECT_NE(items[0]->img_country->sprite(), items[1]->img_country->sprite());

    // Russian alone takes its own font.
    Ctr_OptLanguageItem& item = *items[0];
    // A made-up face name can't be confused with the default font, so the next check passes only
    // if RefreshUi really picks this field.
    item.Font_Russian = "Russian face";
    item.RefreshUi("Russian");
    EXPECT_EQ(item.lbl_language->font, "Russian face");
    // Refreshing the same item with another language must put the default font back, or an item
    // used again would keep the Russian one.
    item.RefreshUi("English");
    EXPECT_EQ(item.lbl_language->font, item.Font_Default);
}

TEST_F(OptionPagesTest, ChoosingALanguageSwitchesTheGameAtOnceAndIsStored) {
    Show(screens.options.language->gameObject());
    auto items = LanguageItems();
    ASSERT_EQ(items.size(), 2u);
    // A tap on the item's own face: the second item is a copy of the first.
    Click(&items[1]->gameObject());
    EXPECT_EQ(platform::Localization::Instance().CurrentLanguage(), "Korean");
    // The choice goes to the preferences in the same tap, with no closing of the screen needed.
    EXPECT_EQ(platform::Preferences::GetString(AppDefine::PlayerPrefsKey::OptLanguage), "Korean");
    // The HUD speaks Korean at once.
    Frames(1);
    // The path follows the object names of the HUD's portrait layout, so renaming or moving one of
    // them makes Find return null here.
    const auto* caption = screens.hud->gameObject().transform().Find("BottomMenu/Portrait/BottomMenu/Options/Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->gameObject().GetComponent<platform::Text>()->text(), "옵션");
    // The mark moves at once, on the list still open.
    EXPECT_FALSE(items[0]->Obj_Selected->activeSelf());
    EXPECT_TRUE(items[1]->Obj_Selected->activeSelf());
    // Shown again, still one item per language and the same mark.
    Show(screens.options.language->gameObject());
    // The items are collected again after the second showing, and a count still at two means that
    // showing added no duplicates.
    items = LanguageItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->Obj_Selected->activeSelf());
    EXPECT_TRUE(items[1]->Obj_Selected->activeSelf());
    // The way back uses the first item, so the original reacts to a tap just as its copy does.
    Click(&items[0]->gameObject());
    EXPECT_EQ(platform::Localization::Instance().CurrentLanguage(), "English");
}

TEST_F(OptionPagesTest, BestScoresAreRankedWithTheirOwnLooksForTheFirstThree) {
    Data().Data_ListGameRecord.clear();
    Show(screens.options.scores->gameObject());
    EXPECT_EQ(screens.options.scores->Scroll_Record->content->childCount(), 0) << "an empty list shows no row";

    // The records go in from best to worst, 5000 down to 1000, dated March 1 to 5. Row i therefore
    // belongs to record i, and the checks below can work out its score and date.
    for (int i = 0; i < 5; ++i)
        Data().Data_ListGameRecord.push_back({5000 - i * 1000, platform::DateTime(2024, 3, 1 + i)});
    Show(screens.options.scores->gameObject());
    platform::Transform& content = *screens.options.scores->Scroll_Record->content;
    ASSERT_EQ(content.childCount(), 5);
    // Rows are looked up by their place under the content, so index 0 is rank 1.
    auto row = [&](int i) { return content.GetChild(i).gameObject().GetComponent<Ctr_OptGameScoreItem>(); };
    EXPECT_EQ(row(0)->lbl_rank->text(), "1");
    EXPECT_EQ(row(0)->lbl_score->text(), "5,000");
    EXPECT_EQ(row(0)->img_rankBG->sprite(), row(0)->List_SprRankBg[0]);
    EXPECT_EQ(row(2)->img_rankBG->sprite(), row(0)->List_SprRankBg[2]);
    // Ranks 4 and 5 share the fourth look, index 3; the first three ranks have one each. The score
    // and date colours follow the same index.
    EXPECT_EQ(row(3)->img_rankBG->sprite(), row(0)->List_SprRankBg[3]);
    EXPECT_EQ(row(4)->img_rankBG->sprite(), row(0)->List_SprRankBg[3]);
    EXPECT_EQ(row(4)->lbl_score->color(), row(0)->List_ColorRankText[3]);
    EXPECT_EQ(row(1)->lbl_date->color(), row(0)->List_ColorRankText[1]);
    // Row 1 holds the record of March 2: the month comes first and neither number is padded with a
    // zero.
    EXPECT_EQ(row(1)->lbl_date->text(), "3/2/2024");

    // Shown again, the rows come from the pool.
    Show(screens.options.scores->gameObject());
    // Rows left over from the first showing would make this 10.
    EXPECT_EQ(content.childCount(), 5);
}

TEST_F(OptionPagesTest, PagerWrapsBothWaysAndStartsAgainAtTheFirstPage) {
    Ctr_OptHowToPlayUi& pager = *screens.options.howToPlay;
    // Shortening the list drops the later pages from the pager's round. The scene needs at least
    // three pages, as growing the list would add null pointers that shown() follows.
    pager.List_ObjPage.resize(3);  // three pages, as a short pager has
    Show(pager.gameObject());
    // Gives the index of the first active page, or -1 when none is active.
    auto shown = [&] {
        for (size_t i = 0; i < pager.List_ObjPage.size(); ++i)
            if (pager.List_ObjPage[i]->activeSelf()) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(shown(), 0);
    // From page 0, two steps right reach the last page and the third wraps to 0. The first step
    // left then wraps the other way, to 2.
    const int rights[] = {1, 2, 0};
    for (int expected : rights) {
        pager.OnClickRight();
        EXPECT_EQ(shown(), expected);
    }
    pager.OnClickLeft();
    EXPECT_EQ(shown(), 2);
    pager.OnClickLeft();
    EXPECT_EQ(shown(), 1);
    // The pager stands on page 1 here, so a return to 0 comes from the showing and not from the
    // wrap.
    Show(pager.gameObject());
    EXPECT_EQ(shown(), 0);
}

// The rule pages read at a comfortable size and use their page: the body is
// either at its largest size or fills most of its box, and always fits it.
TEST_F(OptionPagesTest, RulePagesSetTheirBodyReadableAndFillTheirPage) {
    struct Body {
        std::string name;
        platform::GameObject* screen;
        const platform::Text* text;
    };
    std::vector<Body> bodies;
    Ctr_OptHowToPlayUi& pager = *screens.options.howToPlay;
    // The list keeps its full length in this test, so each rule page of the pager is measured,
    // along with the scoring text added below.
    for (size_t i = 0; i < pager.List_ObjPage.size(); ++i) {
        const auto* body = pager.List_ObjPage[i]->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        bodies.push_back({"how to play page " + std::to_string(i + 1), &pager.gameObject(),
                          body->gameObject().GetComponent<platform::Text>()});
    }
    const auto* rules = screens.options.scoring->gameObject().transform().Find("Panel/Rules");
    ASSERT_NE(rules, nullptr);
    bodies.push_back({"scoring", &screens.options.scoring->gameObject(), rules->gameObject().GetComponent<platform::Text>()});
    // One portrait and one landscape size, since the page boxes change shape and the best-fit size
    // changes with them.
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{960, 540}}) {
        // The screen size and the renderer's size are set together, so that layout and drawing
        // work with the same dimensions.
        platform::Screen::SetSize(width, height);
        renderer->Resize(width, height);
        for (const Body& body : bodies) {
            SCOPED_TRACE(body.name + " at " + std::to_string(width) + "x" + std::to_string(height));
            Show(*body.screen);
            // The pager shows one page at a time, so the others are switched on to get a layout
            // too. This has to come after Show, which goes back to the first page alone.
            for (size_t i = 0; i < pager.List_ObjPage.size(); ++i) pager.List_ObjPage[i]->SetActive(true);
            // The font size and the box are read below only after these frames, so that the newly
            // activated pages have been laid out.
            Frames(2);
            ASSERT_NE(body.text, nullptr);
            ASSERT_FALSE(body.text->text().empty());
            const int size = body.text->fontSizeUsedForBestFit();
            const platform::Rect box = body.text->gameObject().GetComponent<platform::RectTransform>()->rect();
            // The text is measured at the chosen size and wrapped to the box's width, so this is
            // the height the lines really take.
            const float inkHeight = body.text->Measure(body.text->text(), size, box.width).y;
            EXPECT_GE(size, 22) << "too small to read";
            // One unit of slack allows for rounding in the measured height.
            EXPECT_LE(inkHeight, box.height + 1) << "cut at the bottom";
            // Text below its largest size must fill 60 percent of the box: in a box 500 high, at
            // least 300. Short text already at the largest size can't grow and may leave more
            // room.
            EXPECT_TRUE(size == body.text->resizeTextMaxSize || inkHeight >= 0.6f * box.height)
                << "size " << size << " leaves the page mostly empty: " << inkHeight << " of " << box.height;
            // The screen is closed before the next body, so the pager and the scoring screen are
            // not left open over each other.
            body.screen->SetActive(false);
        }
    }
}
