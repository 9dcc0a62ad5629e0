// The widgets over the board: the combo row, the start banner and the skinned
// background.

#include "platform/render/SpriteLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/SpriteRenderer.h"
#include "play/ComboSlot.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_ComboIndicator.h"
#include "ui/Ctr_GameStartNotice.h"
#include "ui/Ctr_GameUiBG.h"

using namespace ui_test;
using AppDefine::CardType;
using AppDefine::GameMode;

namespace {

// The scene boots with a combo table replaced by the fixture, and each test then drives one widget
// through the game state and its own calls. The combo row is read through the red and blue images
// of its cells, the banner through its active panels and callbacks as frames pass, and the
// background through which of its layers is on. Steps within a test build on each other, since
// many checks are about what the previous step left behind.
class HudWidgetsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot(540, 960, [](AppDataMgr& data) {
            data.NowConfigData.listComboInfo.clear();
            // The largest count stands in the middle, so taking the first or the last entry would
            // not give the seven cells expected below.
            for (int count : {3, 7, 5}) {
                AppDataMgr::ConfigData::ComboInfo info;
                info.count = count;
                info.rate = 1;
                data.NowConfigData.listComboInfo.push_back(info);
            }
        });
    }

    static bool Red(const ComboSlot* slot) { return slot->Img_Red->gameObject().activeSelf(); }
    static bool Blue(const ComboSlot* slot) { return slot->Img_Blue->gameObject().activeSelf(); }
};

}  // namespace

TEST_F(HudWidgetsTest, ComboRowHasTheLargestTargetsCellsAndColoursBySuit) {
    Ctr_ComboIndicator& combo = *screens.comboIndicator;
    ASSERT_EQ(combo.ComboSlots().size(), 7u);
    // The row already has its cells after Boot, so this is a repeated call.
    combo.Initialize();
    EXPECT_EQ(combo.ComboSlots().size(), 7u) << "cells are never added twice";

    // A target of 5 on seven cells shows indexes 0 to 4 and hides 5 and 6.
    AppDefine::ComboTargetData target(5);
    combo.SetComboTarget(target);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(combo.ComboSlots()[i]->gameObject().activeSelf(), i < 5) << i;

    // A wild card leaves its cell unchanged: a colour from before stays.
    target.listCombo = {{CardType::Spade, 4}, {CardType::Heart, 5}, {CardType::Wild, 0}};
    combo.SetComboTarget(target);
    // Leftover colours are planted on two cells before the refresh. Cell 2 holds the wild card and
    // keeps its red; cell 3 lies past the three counted cards and must be blanked.
    combo.ComboSlots()[2]->SetRed();
    combo.ComboSlots()[3]->SetBlue();
    combo.RefreshUI();
    const auto& cells = combo.ComboSlots();
    EXPECT_TRUE(Blue(cells[0]));
    EXPECT_FALSE(Red(cells[0]));
    EXPECT_TRUE(Red(cells[1]));
    EXPECT_TRUE(Red(cells[2])) << "the wild card's cell keeps what it showed";
    EXPECT_FALSE(Blue(cells[3]) || Red(cells[3]));
    EXPECT_FALSE(Blue(cells[4]) || Red(cells[4]));

    combo.ClearComboTarget();
    for (const ComboSlot* cell : cells) EXPECT_FALSE(cell->gameObject().activeSelf());
}

// The row follows the snapshot's target as the controller counts cards into it.
TEST_F(HudWidgetsTest, ComboRowShowsCardsCountedIntoTheSnapshotsTarget) {
    Playing().NowGameMode = GameMode::WinningDeal;
    // Counting starts from an empty history, so the first card added lands in cell 0.
    Playing().comboHistory.clear();
    Game().SetNewComboTarget(5);
    // The test never refreshes the row itself: adding a card through the controller has to be
    // enough to colour its cell.
    Game().AddCardToCombo(CardType::Diamond, 3);
    Game().AddCardToCombo(CardType::Clover, 4);
    const auto& cells = screens.comboIndicator->ComboSlots();
    EXPECT_TRUE(Red(cells[0]));
    EXPECT_TRUE(Blue(cells[1]));
    EXPECT_FALSE(Blue(cells[2]) || Red(cells[2]));
}

TEST_F(HudWidgetsTest, StartBannerNamesTheModeAndOnlyTheLastCallbackRuns) {
    Ctr_GameStartNotice& notice = *screens.startNotice;
    Playing().NowGameMode = GameMode::LevelChallenge;
    // Level 20 is a multiple of ten and gets the hard panel; 21 below gets the ordinary one.
    Playing().NowLevel = 20;
    int first = 0, second = 0;
    notice.ShowNotice([&] { ++first; });
    EXPECT_TRUE(notice.Obj_HardLevelChallenge->activeSelf());
    EXPECT_FALSE(notice.Obj_LevelChallenge->activeSelf());
    EXPECT_EQ(notice.LZP_HardLevel->parameters().at("LEVEL"), "20");
    // Long enough for the first banner to be under way, but its callback must still be pending
    // when the next notice replaces it.
    Frames(10);

    Playing().NowLevel = 21;
    notice.ShowNotice([&] { ++second; });
    EXPECT_TRUE(notice.Obj_LevelChallenge->activeSelf());
    EXPECT_FALSE(notice.Obj_HardLevelChallenge->activeSelf());
    EXPECT_TRUE(RunUntil([&] { return second == 1; }, 600));
    // Checked only once the second callback has run: the first was started earlier, so it would
    // have fired by now had it survived.
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(notice.Obj_Notice->activeSelf());

    Playing().NowGameMode = GameMode::DailyChallenge;
    Game().NowDailyTime = platform::DateTime(2021, 3, 3);
    int cleared = 0;
    notice.ShowNotice([&] { ++cleared; });
    EXPECT_TRUE(notice.Obj_DailyChallenge->activeSelf());
    EXPECT_EQ(notice.LZP_Day->parameters().at("YEAR"), "2021");
    EXPECT_EQ(notice.LZP_Day->parameters().at("MONTH"), "3");
    EXPECT_EQ(notice.LZP_Day->parameters().at("DAY"), "3");
    Frames(10);
    notice.ClearNotice();
    // Clearing must cancel the pending callback as well as hide the panel, so many frames pass
    // before the count is read.
    Frames(200);
    EXPECT_EQ(cleared, 0);
    EXPECT_FALSE(notice.Obj_Notice->activeSelf());
}

TEST_F(HudWidgetsTest, BackgroundOfEachKindAndAMissingSkin) {
    Ctr_GameUiBG& background = *screens.background;
    auto& skins = Data().TableDataList_GameBgSkin;
    // Selects the first skin of a kind and returns its row by reference, so that a caller's edits
    // reach the table. The change shows only after the next RefreshUi.
    auto select = [&](const char* kind) -> AppDefine::Table_GameBgSkinData& {
        for (auto& row : skins)
            if (row.game_bg_skin_type == kind) {
                Data().Data_User.Selected_GameBgSkin = row.game_bg_skin_id;
                return row;
            }
        // ASSERT macros return void and cannot be used in a lambda that returns a value, so the
        // failure is recorded and some row is still returned, with the selection unchanged.
        ADD_FAILURE() << "no skin of kind " << kind;
        return skins.front();
    };

    AppDefine::Table_GameBgSkinData& wos = select("WOS");
    // The colour is set before the refresh, which reads it from the row to tint the image.
    wos.arrow_color = "#FF0000";
    background.RefreshUi();
    EXPECT_TRUE(background.List_imgBGWOS[0]->gameObject().activeSelf());
    EXPECT_EQ(background.List_imgBGWOS[0]->color(), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(background.List_imgBGWOSTheme[0]->sprite(),
              platform::render::SpriteLibrary::Instance().GetTextureSprite(wos.bg_skin_path));
    EXPECT_FALSE(background.List_imgBGTile[0]->gameObject().activeSelf());
    EXPECT_FALSE(background.List_imgBGPicture[0]->gameObject().activeSelf());

    // The WOS layer is still on from the step before, so this also checks that a change of kind
    // switches the old layer off.
    select("Tiling");
    background.RefreshUi();
    EXPECT_TRUE(background.List_imgBGTile[0]->gameObject().activeSelf());
    EXPECT_FALSE(background.List_imgBGWOS[0]->gameObject().activeSelf());

    select("Picture");
    background.RefreshUi();
    EXPECT_TRUE(background.List_imgBGPicture[0]->gameObject().activeSelf());
    EXPECT_FALSE(background.List_imgBGTile[0]->gameObject().activeSelf());

    // No row may have this id. The picture layer checked below is the one selected just before, so
    // this step has to stay after it.
    Data().Data_User.Selected_GameBgSkin = 9999;
    background.RefreshUi();
    EXPECT_TRUE(log.HasError("Ctr_GameUiBG Data Null!!"));
    EXPECT_TRUE(background.List_imgBGPicture[0]->gameObject().activeSelf()) << "the old background stays";
}
