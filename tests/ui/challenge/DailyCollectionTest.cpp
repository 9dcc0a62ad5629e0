// The trophy collection: the selected month's count and what the next
// trophy needs, each month's trophy, the year buttons' limits and the scroll
// of each orientation's month list.

#include <string>

#include "platform/ui/ScrollRect.h"
#include "tests/ui/challenge/DailyFixture.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/Ctr_DailyCollectionItem.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"

using namespace ui_test;

namespace {

// Reads the trophy collection after opening it through the calendar, so the calendar's button is
// exercised too. No boot happens in a SetUp here: each test sets the date first and then calls
// BootAt, whose size decides between the portrait and the landscape list. Clear records may be
// added after the boot, as long as that is before Open, which makes the screen read them afresh.
class DailyCollectionTest : public DailyFixture {
protected:
    Ctr_DailyCollectionUi& Collection() { return *screens.dailyCollection; }
    void BootAt(int width, int height) {
        Boot(width, height);
        ASSERT_NE(screens.dailyCollection, nullptr);
    }
    // Opens it as a person does: the calendar's trophies button.
    void Open() {
        Collection().gameObject().SetActive(false);
        screens.dailyChallenge->gameObject().SetActive(true);
        Frames(2);
        // Searches the calendar's children at any depth and takes the first object of that name.
        platform::Transform* button = FindDeep(screens.dailyChallenge->transform(), "Collection");
        ASSERT_NE(button, nullptr);
        Click(&button->gameObject());
        Frames(10);
        ASSERT_TRUE(Collection().gameObject().activeInHierarchy());
    }
    // Gives an empty string when the line is hidden, which is how a complete month is written in
    // the tables.
    std::string Left() {
        const platform::GameObject* left = Collection().List_TextLeftCollect.front();
        return Shown(left) ? TextOf(Collection().List_LZPLeftCollect.front()) : "";
    }
    // Looks from the best trophy down, and the question mark stands for no widget shown at all, so
    // it matches no expected value.
    std::string BigTrophy() {
        if (Shown(Collection().List_ObjGoldTrophy.front())) return "gold";
        if (Shown(Collection().List_ObjSilverTrophy.front())) return "silver";
        if (Shown(Collection().List_ObjBronzeTrophy.front())) return "bronze";
        if (Shown(Collection().List_ObjNoTrophy.front())) return "none";
        return "?";
    }
};

}  // namespace

TEST_F(DailyCollectionTest, TheSelectedMonthSaysWhatTheNextTrophyNeeds) {
    // The month's last day, so that even 30 clears include no day still to come.
    SetToday(2024, 6, 30);  // June: 30 days
    BootAt(540, 960);
    struct Case { int clears; const char* left; const char* trophy; };
    // The steps are 10, 20 and the whole month. At 19 clears 20 - 19 = 1 is missing for Silver; at
    // 20 clears Gold needs 30 - 20 = 10 more.
    const Case cases[] = {
        {0, "10 more for Bronze", "none"},  {9, "1 more for Bronze", "none"},
        {10, "10 more for Silver", "bronze"}, {19, "1 more for Silver", "bronze"},
        {20, "10 more for Gold", "silver"}, {30, "", "gold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.clears) + " clears");
        // ClearDays only appends, so the records of the case before are dropped first.
        Data().Data_User.Data_DailyChallenge.clear();
        ClearDays(2024, 6, c.clears);
        Open();
        EXPECT_EQ(TextOf(Collection().List_LZPDate.front()), "June 2024");
        EXPECT_EQ(TextOf(Collection().List_LZPNowCollect.front()), std::to_string(c.clears) + " / 30 days cleared");
        EXPECT_EQ(Left(), c.left);
        EXPECT_EQ(BigTrophy(), c.trophy);
        EXPECT_EQ(Shown(Collection().List_PtcTrophy.front()), c.clears == 30);
        EXPECT_EQ(Shown(Collection().List_TextCompleteCollect.front()), c.clears == 30);
        // The June item of either list shows the same trophy.
        for (auto* list : {&Collection().List_CollectionItem, &Collection().List_CollectionItem_Landscape}) {
            ASSERT_EQ(list->size(), 12u);
            // The list starts with January at index 0, so June is at 5.
            const Ctr_DailyCollectionItem& june = *(*list)[5];
            EXPECT_TRUE(Shown(june.Obj_Select));
            // Shown from the first trophy on, unlike the large List_PtcTrophy above, which needs
            // the complete month.
            EXPECT_EQ(Shown(june.Obj_Ptc), c.clears >= 10);
            EXPECT_EQ(Shown(june.Obj_GoldTrophy), c.clears == 30);
            EXPECT_EQ(Shown(june.Obj_NoTrophy), c.clears < 10);
            EXPECT_EQ(Shown(june.Obj_BronzeTrophy), c.clears >= 10 && c.clears < 20);
            EXPECT_EQ(Shown(june.Obj_SilverTrophy), c.clears >= 20 && c.clears < 30);
        }
    }
}

TEST_F(DailyCollectionTest, TheYearButtonsStopAt2017AndAtThisYear) {
    SetToday(2018, 3, 15);
    BootAt(540, 960);
    // February 2017 has 28 days, so this month is complete and earns gold with fewer than 30
    // clears.
    ClearDays(2017, 2, 28);
    Open();
    EXPECT_EQ(Collection().Select_Year, 2018);
    EXPECT_EQ(Collection().Select_Month, 3);
    Collection().BtnClick_YearNext();  // this year is the last
    EXPECT_EQ(Collection().Select_Year, 2018);
    Collection().BtnClick_YearPreview();
    EXPECT_EQ(Collection().List_lblSelectYear.front()->text(), "2017");
    // An earlier year opens on January; only the current year opens on the current month.
    EXPECT_EQ(Collection().Select_Month, 1);
    const Ctr_DailyCollectionItem& february = *Collection().List_CollectionItem[1];
    EXPECT_TRUE(Shown(february.Obj_GoldTrophy));
    EXPECT_TRUE(Shown(february.Obj_Ptc));
    Collection().BtnClick_YearPreview();  // nothing before 2017
    EXPECT_EQ(Collection().Select_Year, 2017);
    Collection().BtnClick_YearNext();
    EXPECT_EQ(Collection().Select_Year, 2018);
    EXPECT_EQ(Collection().Select_Month, 3);  // back in this year: this month
}

// Selecting July: the portrait list (six months a screen) goes to its
// bottom, the landscape list (eight months) stays at its top.
TEST_F(DailyCollectionTest, JulyScrollsThePortraitListToTheBottom) {
    SetToday(2024, 3, 15);
    BootAt(540, 960);
    Open();
    // Index 6 is July, the first month of the second half.
    Click(&Collection().List_CollectionItem[6]->gameObject());
    EXPECT_EQ(Collection().Select_Month, 7);
    Frames(30);
    // Position 0 is the bottom. With six months in view, July to December fill the lower screen
    // exactly.
    EXPECT_FLOAT_EQ(Collection().Scroll_Collection->verticalNormalizedPosition(), 0.0f);
}

TEST_F(DailyCollectionTest, JulyKeepsTheLandscapeListAtTheTop) {
    SetToday(2024, 3, 15);
    // Wider than high, so the landscape list is the one in use.
    BootAt(960, 540);
    Open();
    Click(&Collection().List_CollectionItem_Landscape[6]->gameObject());
    EXPECT_EQ(Collection().Select_Month, 7);
    Frames(30);
    // Position 1 is the top. July is the seventh of the eight months in view there, so no
    // scrolling is needed.
    EXPECT_FLOAT_EQ(Collection().Scroll_Collection_Landscape->verticalNormalizedPosition(), 1.0f);
}
