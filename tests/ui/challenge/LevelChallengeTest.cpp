// The level-challenge chapters: the page, the current chapter, the chapter
// list, the return button and the coming-soon page for a range of cleared
// levels, reached from the game menu and left by starting a level.

#include <string>
#include <vector>

#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/ui/challenge/DailyFixture.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeItemChapter.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

using namespace ui_test;
using AppDefine::GameMode;

namespace {

// Follows the level screen from one number, the last level cleared: the level after it is the
// current one, and its chapter is the page that opens. OpenFromMenu stores that number and then
// goes through the game menu, so the screen is filled anew on each call. The remaining helpers
// read the page back as level numbers and texts, and Page also lets the slide between two chapters
// finish. Tests of a game in progress set the play mode and level before opening.
class LevelChallengeTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        ASSERT_NE(screens.levelChallenge, nullptr);
        ASSERT_EQ(Game().UI_PanLevelChallenge, &Screen().gameObject());
    }
    Ctr_LevelChallengeUi& Screen() { return *screens.levelChallenge; }

    // Opens the screen from the game menu's level button, as a person would.
    void OpenFromMenu(int lastClear) {
        // Stored before the screen opens, since the page, the locks and the chapter counts follow
        // from it.
        Data().Data_User.LastClearLevel.SetNumber(lastClear);
        // Closed first, so that a second call in the same test is a real opening again. Any
        // message is hidden too, so one read later belongs to this opening.
        Screen().gameObject().SetActive(false);
        Common().HideMsgPopup();
        screens.gameMenu->gameObject().SetActive(true);
        Frames(2);
        platform::Transform* button = FindDeep(screens.gameMenu->transform(), "LevelChallenge");
        ASSERT_NE(button, nullptr);
        Click(&button->gameObject());
        Frames(2);
        ASSERT_TRUE(Screen().gameObject().activeInHierarchy());
    }
    // The numbers come in the order of the buttons, so comparing with Range checks the order as
    // well as the set.
    std::vector<int> PageLevels() {
        std::vector<int> levels;
        for (auto* item : Screen().PageItems()) levels.push_back(item->Level);
        return levels;
    }
    Ctr_LevelChallengeItem& ItemOf(int level) {
        for (auto* item : Screen().PageItems())
            if (item->Level == level) return *item;
        // Records the failure but still returns a button, because a reference must refer to
        // something. The page must therefore hold at least one.
        ADD_FAILURE() << "no button for level " << level;
        return *Screen().PageItems().front();
    }
    std::string Title() { return Screen().List_LPZChapterName.front()->gameObject().GetComponent<platform::Text>()->text(); }
    std::string LevelText() { return Screen().List_LPZLevel.front()->gameObject().GetComponent<platform::Text>()->text(); }
    std::string MessageText() { return Common().isShowMgsPopup() ? Common().lbl_msgText->text() : ""; }
    // Takes the arrow's handler as a pointer to member, so one helper serves both directions.
    void Page(void (Ctr_LevelChallengeUi::*arrow)()) {
        (Screen().*arrow)();
        Frames(30);  // out, rebuilt, back in
    }
    // Both ends are included, and the result is empty when first is greater than last.
    static std::vector<int> Range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i) out.push_back(i);
        return out;
    }
};

}  // namespace

TEST_F(LevelChallengeTest, OpensOnTheCurrentChapterWithItsButtonsAndListEntries) {
    struct Case {
        int lastClear, chapter;
        std::vector<int> levels;
        std::string title, levelText;
        std::vector<std::string> collect;  // the first three list entries
    };
    // A chapter holds 20 levels. With 20 cleared the next level is 21, so the second chapter opens
    // although nothing in it is cleared. With 25 cleared the first entry is full and the second
    // counts 25 - 20 = 5.
    const Case cases[] = {
        {0, 0, Range(1, 20), "Sunrise Meadow", "Level 1", {"0 / 20", "0 / 20", "0 / 20"}},
        {20, 1, Range(21, 40), "Whispering Woods", "Level 21", {"20 / 20", "0 / 20", "0 / 20"}},
        {25, 1, Range(21, 40), "Whispering Woods", "Level 26", {"20 / 20", "5 / 20", "0 / 20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("L = " + std::to_string(c.lastClear));
        OpenFromMenu(c.lastClear);
        EXPECT_EQ(Screen().NowViewChapterIndex, c.chapter);
        EXPECT_EQ(PageLevels(), c.levels);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(LevelText(), c.levelText);
        EXPECT_FALSE(Shown(Screen().Obj_TxtComingSoon));
        // The page shown is the current chapter itself, so there is nowhere to return to and both
        // return buttons stay hidden.
        EXPECT_FALSE(Shown(Screen().Obj_BtnMoveLeft));
        EXPECT_FALSE(Shown(Screen().Obj_BtnMoveRight));
        EXPECT_TRUE(Shown(Screen().List_ObjChapterRight.front()));
        EXPECT_FALSE(Common().isShowMgsPopup());
        for (int level : c.levels) {
            SCOPED_TRACE("level " + std::to_string(level));
            Ctr_LevelChallengeItem& item = ItemOf(level);
            // With 25 cleared, 21 to 25 are cleared, 26 is current and 27 to 40 are locked. With 0
            // cleared, level 1 is current and nothing is cleared.
            const bool locked = level > c.lastClear + 1, current = level == c.lastClear + 1;
            EXPECT_EQ(item.IsLockedShown(), locked);
            EXPECT_EQ(Shown(item.Obj_PanUnLock), !locked);
            EXPECT_EQ(Shown(item.Obj_imgEmptyStar), current);
            EXPECT_EQ(Shown(item.Obj_NowLevelPTC), current);
            EXPECT_EQ(Shown(item.Obj_imgClearStar), !locked && !current);
            // Each tenth level carries the mark, locked or not: 30 and 40 on the second page.
            EXPECT_EQ(Shown(item.Obj_Hard), level % 10 == 0);
            if (locked) {
                // White is the lock of a real level; the placeholders of the coming-soon page have
                // a grey one.
                EXPECT_EQ(item.Img_Lock->color(), platform::Color::white());
            } else {
                EXPECT_EQ(item.lbl_Level->text(), std::to_string(level));
            }
        }
        Screen().BtnClick_Chapter();
        ASSERT_EQ(Screen().ChapterItems().size(), Data().TableDataList_Level.size());
        for (size_t i = 0; i < c.collect.size(); ++i) {
            EXPECT_EQ(Screen().ChapterItems()[i]->lbl_Collect->text(), c.collect[i]) << "entry " << i;
            // The entry of the current chapter is marked, which is the page on view at this point.
            EXPECT_EQ(Shown(Screen().ChapterItems()[i]->Obj_PanSelected), static_cast<int>(i) == c.chapter);
        }
        Screen().OnClickCloseSelectChapterUI();
    }
}

// Every level cleared: the coming-soon page, whose placeholders are locked
// even where the number is the one after the last level cleared.
TEST_F(LevelChallengeTest, EveryLevelClearedOpensTheComingSoonPageOfLockedPlaceholders) {
    const int last = Data().TableDataList_Level.back().end_level;
    // The texts and the placeholder number 501 below rest on this value, so the test stops here if
    // the table's end moves.
    ASSERT_EQ(last, 500);
    OpenFromMenu(last);
    const int count = static_cast<int>(Data().TableDataList_Level.size());
    // Chapter indexes start at 0, so an index equal to the count is the page after the last real
    // chapter.
    EXPECT_EQ(Screen().NowViewChapterIndex, count);
    EXPECT_TRUE(Shown(Screen().Obj_TxtComingSoon));
    EXPECT_EQ(Title(), std::to_string(count + 1));
    EXPECT_EQ(MessageText(), "New chapters are coming soon!");
    EXPECT_FALSE(Shown(Screen().List_ObjChapterRight.front()));
    // The placeholders go on counting where the table ends: with 20 levels to a chapter the first
    // one is 501.
    EXPECT_EQ(PageLevels(), Range(count * 20 + 1, count * 20 + 20));
    for (auto* item : Screen().PageItems()) {
        EXPECT_TRUE(item->IsLockedShown()) << item->Level;
        EXPECT_EQ(item->Img_Lock->color(), Ctr_LevelChallengeItem::kLockGrey);
    }
    EXPECT_EQ(LevelText(), "Level 501");

    // A tap on placeholder 501 (the one after the last cleared level) starts
    // nothing and says the chapters are still to come.
    Common().HideMsgPopup();
    // Emptied so that the text found after the tap must have been written by that tap.
    Common().lbl_MiddleToastMsg->SetText("");
    Click(&ItemOf(501).gameObject());
    Frames(5);
    EXPECT_TRUE(Screen().gameObject().activeSelf());
    EXPECT_NE(Playing().NowGameMode, GameMode::LevelChallenge);
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "New chapters are coming soon!");
}

TEST_F(LevelChallengeTest, ALockedLevelSaysWhichLevelOpensTheWay) {
    // Level 26 is the next to play, so 30 is locked and the toast has to name 26 and not 29.
    OpenFromMenu(25);
    Common().lbl_MiddleToastMsg->SetText("");
    Click(&ItemOf(30).gameObject());
    Frames(5);
    EXPECT_TRUE(Screen().gameObject().activeSelf()) << "a locked level starts nothing";
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "Clear level 26 first: levels open one after another.");
    // An open level still starts at once, with nothing said.
    Common().lbl_MiddleToastMsg->SetText("");
    // No frame runs before the checks: the screen closes within the click itself.
    Click(&ItemOf(26).gameObject());
    EXPECT_EQ(Common().lbl_MiddleToastMsg->text(), "");
    EXPECT_FALSE(Screen().gameObject().activeSelf());
}

TEST_F(LevelChallengeTest, ALevelGameInProgressIsTheLevelOffered) {
    Playing().NowGameMode = GameMode::LevelChallenge;
    // Without this game the text would name level 31, the one after the last cleared.
    Playing().NowLevel = 37;
    OpenFromMenu(30);
    EXPECT_EQ(LevelText(), "Level 37");
    EXPECT_EQ(Screen().NowViewChapterIndex, 1);  // the chapter of level 31
}

TEST_F(LevelChallengeTest, ArrowsPageChaptersAndTheReturnButtonLeadsBack) {
    OpenFromMenu(20);  // current chapter: the second
    // Goes from levels 21 to 40 to the third chapter, so the current one is now to the left and
    // the button carries its number, counted from 1.
    Page(&Ctr_LevelChallengeUi::BtnClick_Chapter_Right);
    EXPECT_EQ(PageLevels(), Range(41, 60));
    EXPECT_EQ(Title(), "Crystal Lake");
    EXPECT_TRUE(Shown(Screen().Obj_BtnMoveLeft));  // the current chapter lies to the left
    EXPECT_FALSE(Shown(Screen().Obj_BtnMoveRight));
    EXPECT_EQ(Screen().Txt_BtnMoveLeft->text(), "2");
    // Its number alone would read as a level: a caption says where it leads.
    const auto* caption = Screen().Obj_BtnMoveLeft->transform().Find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->gameObject().GetComponent<platform::Text>()->text(), "Your chapter");
    // The page has come to rest in the middle after its slide.
    EXPECT_FLOAT_EQ(Screen().RTR_PanStage->anchoredPosition().x, 0);
    Frames(60);  // the return button fades in after its delay
    EXPECT_FLOAT_EQ(Screen().Txt_BtnMoveLeft->color().a, 1);

    // Two steps, from the third chapter past the current one to the first, which moves the return
    // button to the other side.
    Page(&Ctr_LevelChallengeUi::BtnClick_Chapter_Left);
    Page(&Ctr_LevelChallengeUi::BtnClick_Chapter_Left);
    EXPECT_EQ(PageLevels(), Range(1, 20));
    EXPECT_FALSE(Shown(Screen().Obj_BtnMoveLeft));
    EXPECT_TRUE(Shown(Screen().Obj_BtnMoveRight));

    // The first chapter has nothing before it.
    Page(&Ctr_LevelChallengeUi::BtnClick_Chapter_Left);
    // The step is refused: the index stays at 0 and does not go below it.
    EXPECT_EQ(Screen().NowViewChapterIndex, 0);
    EXPECT_EQ(PageLevels(), Range(1, 20));
    EXPECT_EQ(MessageText(), "This is the first chapter.");
    Common().HideMsgPopup();

    // The return button goes straight to the current chapter and then has nothing left to offer,
    // so both buttons disappear.
    Click(Screen().Obj_BtnMoveRight);
    Frames(30);
    EXPECT_EQ(PageLevels(), Range(21, 40));
    EXPECT_FALSE(Shown(Screen().Obj_BtnMoveLeft));
    EXPECT_FALSE(Shown(Screen().Obj_BtnMoveRight));

    // From the last chapter the right arrow leads to the coming-soon page.
    Screen().ChangeSelectChapter(static_cast<int>(Data().TableDataList_Level.size()) - 1);
    // One step past the last index, the same page that opens when the whole table is cleared.
    Page(&Ctr_LevelChallengeUi::BtnClick_Chapter_Right);
    EXPECT_TRUE(Shown(Screen().Obj_TxtComingSoon));
    EXPECT_FALSE(Shown(Screen().List_ObjChapterRight.front()));
}

TEST_F(LevelChallengeTest, AChapterChosenFromTheListIsShownAtOnce) {
    OpenFromMenu(0);
    Screen().BtnClick_Chapter();
    ASSERT_TRUE(Shown(Screen().List_ObjPanChapter.front()));
    // Entry 5 is the sixth chapter, which starts at 5 * 20 + 1 = 101.
    Click(&Screen().ChapterItems()[5]->gameObject());
    // Checked without running a frame: a choice from the list closes it and rebuilds the page at
    // once, without the slide of the arrows.
    EXPECT_FALSE(Shown(Screen().List_ObjPanChapter.front()));
    EXPECT_EQ(PageLevels(), Range(101, 120));
    EXPECT_TRUE(Shown(Screen().Obj_BtnMoveLeft));
    // With nothing cleared the current chapter is the first, so the button names 1.
    EXPECT_EQ(Screen().Txt_BtnMoveLeft->text(), "1");
}

TEST_F(LevelChallengeTest, TheCurrentLevelStartsAndTheScreenCloses) {
    OpenFromMenu(25);
    Click(&ItemOf(27).gameObject());  // locked: nothing happens
    Frames(2);
    ASSERT_TRUE(Screen().gameObject().activeSelf());

    Click(&ItemOf(26).gameObject());
    EXPECT_FALSE(Screen().gameObject().activeSelf());
    // The screen is gone at once, but the game takes further frames to reach play.
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::LevelChallenge);
    EXPECT_EQ(Playing().NowLevel, 26);
}

TEST_F(LevelChallengeTest, TheResultScreensLevelListOpensIt) {
    // Three levels cleared make level 4 the current one, which lies on the first page.
    Data().Data_User.LastClearLevel.SetNumber(3);
    screens.result->gameObject().SetActive(true);
    Frames(1);
    screens.result->postPhase = Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE;  // its chain has ended
    // The handler is called directly, once the phase has been set to its end by hand instead of
    // waiting for the result's sequence.
    screens.result->OnClickLevelList();
    Frames(2);
    EXPECT_TRUE(Screen().gameObject().activeInHierarchy());
    EXPECT_EQ(PageLevels(), Range(1, 20));
}
