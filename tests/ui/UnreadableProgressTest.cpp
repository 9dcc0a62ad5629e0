// A data folder whose saved progress cannot be read: the game starts with a
// fresh player and tells the player once, in a message box over the menu.

#include <filesystem>
#include <fstream>

#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"

using namespace ui_test;
namespace fs = std::filesystem;

TEST_F(ScreensFixture, UnreadableProgressIsToldOnceAndTheFileKept) {
    std::ofstream(dir.path() / "DATA_USER.bytes", std::ios::binary) << "not a save file";
    Boot();
    ASSERT_TRUE(Common().isShowMgsPopup());
    ASSERT_TRUE(Common().Pan_AlertContent->activeInHierarchy());
    EXPECT_EQ(Common().lbl_alertMsg->text(),
              platform::Localization::Instance().GetTranslation("KEY_CODE_USERDATA_UNREADABLE"));
    EXPECT_TRUE(fs::exists(dir.path() / "DATA_USER.bytes.corrupt"));
    EXPECT_EQ(Data().Data_User.WinningDealLevel.Number(), 1);  // a fresh player

    // Once: the flag is spent, and the next start reads the fresh record.
    Common().HideMsgPopup();
    EXPECT_FALSE(Data().UserDataUnreadable);
    engine.reset();
    ClearInGameSceneBuilders();
    Boot();
    EXPECT_FALSE(Common().isShowMgsPopup());
}
