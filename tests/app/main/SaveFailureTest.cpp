// A disk that fails every write (full, or a data folder that cannot be
// written), made through the storage layer's own seam since permissions do not
// stop a test that runs as root: the new player plays on, is told once in a
// message box that progress cannot be saved, the preferences are not written
// again every frame, and once the disk takes writes again the quit saves what
// was waiting.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "app/define/PlayerPrefsKey.h"
#include "app/main/AutoTest.h"
#include "app/main/GameScenes.h"
#include "app/main/HeadlessRun.h"
#include "app/ui/CommonUi.h"
#include "app/ui/SaveFailureNotice.h"
#include "platform/core/Settings.h"
#include "platform/input/Input.h"
#include "platform/l10n/Localization.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Text.h"
#include "platform/window/HeadlessWindow.h"
#include "support/EnvGuard.h"
#include "tests/app/main/HeadlessStartTest.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class SaveFailureTest : public HeadlessStartTest<> {
protected:
    void TearDown() override {
        platform::storage::SimulateWriteFailure(0);
        HeadlessStartTest::TearDown();
    }

    // Whether the box now on screen tells that progress cannot be saved.
    static bool NoticeShown() {
        CommonUi* ui = CommonUi::Instance();
        return ui && ui->isShowMgsPopup() && ui->lbl_alertMsg &&
               ui->lbl_alertMsg->text() ==
                   platform::Localization::Instance().GetTranslation(SaveFailureNotice::kTermKey);
    }

};

TEST_F(SaveFailureTest, ANewPlayerOnAFullDiskIsToldOnceAndTheQuitSavesWhatWaited) {
    platform::storage::SimulateWriteFailure(ENOSPC);
    platform::Preferences::ResetForTests(dir.path());
    run = Lumo::HeadlessRun::Start(360, 640);
    ASSERT_TRUE(run);
    Lumo::AutoTest autotest(run->window().engine(),
                            [](platform::Vector2 screen) { platform::Input::InjectTap(screen); }, [] {}, "reachgame");
    ASSERT_TRUE(autotest.Install());
    int showings = 0;
    bool shownBefore = false;
    const auto watch = [&] {
        const bool shown = NoticeShown();
        if (shown && !shownBefore) ++showings;
        shownBefore = shown;
    };
    ASSERT_TRUE(run->RunUntil([&] { watch(); return autotest.done(); }, 30000));
    EXPECT_EQ(autotest.exitCode(), 0) << autotest.message();
    EXPECT_EQ(run->SceneName(), Lumo::GameScenes::kGameScene);

    // Ten seconds of play: the consent's preferences wait to be written, tried
    // again after a doubling wait, not at every frame.
    const auto before = platform::storage::WriteCounts().failures;
    run->RunUntil([&] { watch(); return false; }, 600);
    EXPECT_LE(platform::storage::WriteCounts().failures - before, 6u);
    if (NoticeShown()) CommonUi::Instance()->BtnClick_MsgOK();
    run->RunUntil([&] { watch(); return false; }, 120);
    EXPECT_EQ(showings, 1) << "the player is told once a run";
    EXPECT_FALSE(fs::exists(dir.path() / platform::Preferences::kFileName));

    // The disk takes writes again: the quit writes the consent that waited.
    platform::storage::SimulateWriteFailure(0);
    run.reset();
    platform::Preferences::ResetForTests(dir.path());
    EXPECT_EQ(platform::Preferences::GetInt(AppDefine::PlayerPrefsKey::AgreeTerm), 1);
}

}  // namespace
