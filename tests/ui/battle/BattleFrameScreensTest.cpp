// The screens that frame a battle, headless in the real game scene: the
// matching overlay's loop and cancel, the start notices' finish events and
// the banners' pictures.

#include <algorithm>

#include "app/ui/AnimEventListener.h"
#include "app/ui/BattleScreenInterfaces.h"
#include "app/util/SpriteManager.h"
#include "battle/PvpGameHooks.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/Ctr_BattleOverPopup.h"
#include "ui/battle/Ctr_PvpStartNotice.h"
#include "ui/battle/Ctr_SurvivalStartNotice.h"

using namespace ui_test;

namespace {

// The renderer's battle pictures, as the game hands them to the sprite manager.
class NamedAtlas : public UiSpriteAtlas {
public:
    // Ignores which atlas object it is called on and looks the name up under one fixed library
    // path. A loader that hands this class out for another path would therefore still serve the
    // popup atlas.
    std::shared_ptr<const platform::render::Sprite> GetSprite(std::string_view name) const override {
        return platform::render::SpriteLibrary::Instance().GetSprite("Atlas/UI/PopupUIAtlas", std::string(name));
    }
};

// Boots the whole scene for each test with the popup atlas in place. The counters below read the
// silent device's call list because Played in the base class counts Play calls alone, not loops or
// stops.
class BattleFrameScreensTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // Set before Boot, so a screen that asks for the atlas while being built already finds it.
        // Every other path gets null. The lambda holds `this`, so it must not outlive the fixture.
        SpriteManager::SetAtlasLoader([this](const std::string& path) -> std::shared_ptr<const UiSpriteAtlas> {
            return path == "Atlas/UI/PopupUIAtlas" ? atlas : nullptr;
        });
        // A fatal assertion inside Boot returns from Boot alone, but googletest then skips the
        // test body, so the tests can use the screens without checking for a failed boot.
        Boot();
    }
    void TearDown() override {
        ScreensFixture::TearDown();
        // Cleared after the base teardown, which destroys the engine first: the loader stays valid
        // for as long as the scene exists, and the captured `this` is dropped before the fixture
        // goes.
        SpriteManager::SetAtlasLoader({});
    }
    // Counts how often a loop was started, not how many are sounding now. An unknown key gives 0
    // here, whereas Played gives -1.
    int LoopsOf(std::string_view soundKey) const {
        const auto* clip = AudioMgr::Instance().AssetData_GameSound.GetGameSoundByKey(soundKey);
        int count = 0;
        for (const auto& call : audio.Calls())
            if (call.kind == platform::audio::AudioCall::Kind::Loop && clip && call.clip == clip->name()) ++count;
        return count;
    }
    // Counts stops of any clip since the fixture was made, so an exact count also shows that no
    // other sound was stopped in the test.
    int Stops() const {
        int count = 0;
        for (const auto& call : audio.Calls())
            if (call.kind == platform::audio::AudioCall::Kind::Stop) ++count;
        return count;
    }
    // The null check keeps a comparison from passing merely because the expected and the displayed
    // sprite are both missing.
    std::shared_ptr<const platform::render::Sprite> Named(const std::string& name) {
        auto sprite = atlas->GetSprite(name);
        EXPECT_NE(sprite, nullptr) << name;
        return sprite;
    }
    // Converts seconds to frames at the fixture's 60 per second, rounded down, plus 3 spare frames
    // to get past the end: 2 s gives 123.
    int FramesOf(float seconds) const { return static_cast<int>(seconds * 60) + 3; }

    std::shared_ptr<NamedAtlas> atlas = std::make_shared<NamedAtlas>();
};

}  // namespace

TEST_F(BattleFrameScreensTest, TheOverlayLoopsAndOnlyTheLatestCancelRunsOnce) {
    IBattleLoadingUI* overlay = Game().UI_BattleLoading;
    ASSERT_NE(overlay, nullptr);
    auto& loading = *screens.battle.loading;
    int queueCancels = 0, rematchCancels = 0;
    overlay->ShowPvpLoading([&] { ++queueCancels; });
    EXPECT_TRUE(overlay->ScreenObject().activeSelf());
    EXPECT_TRUE(loading.Obj_Pvp->activeSelf());
    EXPECT_FALSE(loading.Obj_Survival->activeSelf());
    // A rematch's show over the queue's: no hide between, the sound keeps looping.
    overlay->ShowPvpLoading([&] { ++rematchCancels; });
    Frames(30);
    // Each show starts the loop once, hence 2 starts. With no stop recorded, the second show did
    // not pass through a hide.
    EXPECT_EQ(LoopsOf("KEY_BATTLE_POPUP_MATCHING"), 2);
    EXPECT_EQ(Stops(), 0);

    // The close button cancels the latest match only.
    ASSERT_TRUE(overlay->ScreenObject().activeSelf());
    loading.OnClickClose();
    EXPECT_FALSE(overlay->ScreenObject().activeSelf());
    EXPECT_EQ(queueCancels, 0);
    EXPECT_EQ(rematchCancels, 1);
    EXPECT_EQ(Stops(), 1);
}

TEST_F(BattleFrameScreensTest, ThePvpMatchFindsTheSceneOverlayUntilTheSceneGoes) {
    PvpMatchingOverlay* overlay = PvpHooks::Overlay();
    ASSERT_EQ(overlay, static_cast<PvpMatchingOverlay*>(screens.battle.loading));
    int cancels = 0;
    overlay->ShowPvpLoading([&] { ++cancels; });
    EXPECT_TRUE(screens.battle.loading->gameObject().activeSelf());
    EXPECT_TRUE(screens.battle.loading->Obj_Pvp->activeSelf());
    overlay->Hide();
    EXPECT_EQ(cancels, 0);
    // Destroying the engine takes the scene with it, and the hook must then give null instead of a
    // pointer to the dead overlay. The reset in TearDown finds the pointer already empty, which is
    // harmless.
    engine.reset();
    EXPECT_EQ(PvpHooks::Overlay(), nullptr);
}

TEST_F(BattleFrameScreensTest, HideNeverCancelsAndTheBackKeyCancelsLikeTheButton) {
    IBattleLoadingUI* overlay = Game().UI_BattleLoading;
    auto& loading = *screens.battle.loading;
    int cancels = 0;
    overlay->ShowSurvivalLoading([&] { ++cancels; });
    EXPECT_TRUE(loading.Obj_Survival->activeSelf());
    EXPECT_FALSE(loading.Obj_Pvp->activeSelf());
    Frames(2);
    // A Survival room waits for players, not for one opponent.
    std::vector<std::string> shown;
    for (const platform::Text* text : loading.gameObject().GetComponentsInChildren<platform::Text>())
        shown.push_back(text->text());
    // Compares whole captions in the list gathered above, so a caption that merely contains the
    // line does not count. The list is a snapshot and does not follow later changes.
    const auto showing = [&](const char* line) { return std::ranges::find(shown, line) != shown.end(); };
    EXPECT_TRUE(showing("Looking for players..."));
    EXPECT_FALSE(showing("Looking for an opponent..."));
    overlay->Hide();  // the match has started
    Frames(2);
    EXPECT_FALSE(overlay->ScreenObject().activeSelf());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(Stops(), 1);
    // The handler is kept: a cancel after showing again still runs it.
    overlay->ShowSurvivalLoading([&] { ++cancels; });
    Frames(2);
    Game().OnAndroidBackKey();
    Frames(1);
    EXPECT_FALSE(overlay->ScreenObject().activeSelf());
    // Both shows raise the same counter, so 1 means that the back key ran one handler and that the
    // earlier show's handler did not run as well.
    EXPECT_EQ(cancels, 1);
}

TEST_F(BattleFrameScreensTest, APvpNoticeCallsBackOnceAtItsEndWithPlainNames) {
    IPvpStartNotice* notice = Game().uiPvpStartNotice;
    ASSERT_NE(notice, nullptr);
    auto& pvp = *screens.battle.pvpNotice;
    int first = 0, second = 0;
    notice->Show("Me", 0, "<color=red>Rival</color>", 3, [&] { ++first; });
    EXPECT_TRUE(notice->ScreenObject().activeSelf());
    EXPECT_EQ(pvp.txtMyName->text(), "Me");
    EXPECT_EQ(pvp.txtOtherName->text(), "<color=red>Rival</color>");
    EXPECT_FALSE(pvp.txtOtherName->supportRichText);
    // Grades 3 and 4 have the gold and platinum icons. Values outside 1 to 4 fall back to bronze,
    // as 0 does here and 5 does in the second show.
    EXPECT_EQ(pvp.imgMyBattleGrade->sprite(), Named("icon_battle_bronze"));
    EXPECT_EQ(pvp.imgOtherBattleGrade->sprite(), Named("icon_battle_gold"));

    // Shown again before its end: subscribed once, only the second callback runs.
    Frames(30);
    notice->Show("Me", 5, "Rival", 4, [&] { ++second; });
    EXPECT_EQ(pvp.imgMyBattleGrade->sprite(), Named("icon_battle_bronze"));
    EXPECT_EQ(pvp.imgOtherBattleGrade->sprite(), Named("icon_battle_platinum"));
    // Stops 7 frames short of the end. For a 2 s animation that is frame 113 of 120, while the
    // first show, begun 30 frames earlier, would have ended at frame 90. The 12 frames after it
    // then run 5 past the end.
    Frames(FramesOf(pvp.AnimationSeconds()) - 10);
    EXPECT_TRUE(notice->ScreenObject().activeSelf()) << "the second show restarts the animation";
    Frames(12);
    EXPECT_FALSE(notice->ScreenObject().activeSelf());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The finish event was taken once: a stray one later finds no subscriber.
    pvp.animEvtListener->OnAnimFinished();
    Frames(FramesOf(pvp.AnimationSeconds()));
    EXPECT_EQ(second, 1);
}

TEST_F(BattleFrameScreensTest, ANoticeSwitchedOffFromOutsideStillCallsBack) {
    auto& pvp = *screens.battle.pvpNotice;
    int finished = 0;
    pvp.Show("Me", 1, "Rival", 2, [&] { ++finished; });
    Frames(20);
    // The callback runs inside SetActive: the count is checked with no frame stepped in between.
    // The full wait afterwards shows that the animation's own end does not call it a second time.
    pvp.gameObject().SetActive(false);  // e.g. the game closes its popups
    EXPECT_EQ(finished, 1);
    Frames(FramesOf(pvp.AnimationSeconds()));
    EXPECT_EQ(finished, 1);

    // Its parent switched off counts too; showing afterwards plays normally.
    auto& survival = *screens.battle.survivalNotice;
    int survived = 0;
    survival.Show(8, [&] { ++survived; });
    // Here the notice is hidden through its parent, without being switched off itself. The final
    // count of 2 is one callback for each of the two shows.
    platform::GameObject& canvas = survival.transform().parent()->gameObject();
    canvas.SetActive(false);
    EXPECT_EQ(survived, 1);
    canvas.SetActive(true);
    survival.Show(8, [&] { ++survived; });
    Frames(FramesOf(survival.AnimationSeconds()));
    EXPECT_EQ(survived, 2);
    EXPECT_FALSE(survival.gameObject().activeSelf());
}

TEST_F(BattleFrameScreensTest, ASurvivalNoticeCountsEveryParticipant) {
    ISurvivalStartNotice* notice = Game().uiSurvivalStartNotice;
    ASSERT_NE(notice, nullptr);
    int finished = 0;
    notice->Show(8, [&] { ++finished; });
    EXPECT_EQ(screens.battle.survivalNotice->txtPlayerCount->text(), "Players: <color='#4aefe9'>8</color>");
    // The frame limit doubles as the check on time: the callback has to arrive within the
    // animation's length plus the spare frames.
    EXPECT_TRUE(RunUntil([&] { return finished == 1; }, FramesOf(screens.battle.survivalNotice->AnimationSeconds())));
    EXPECT_FALSE(notice->ScreenObject().activeSelf());
    // An empty callback is simply not called.
    notice->Show(7, {});
    Frames(FramesOf(screens.battle.survivalNotice->AnimationSeconds()));
    EXPECT_FALSE(notice->ScreenObject().activeSelf());
    EXPECT_EQ(finished, 1);
}

TEST_F(BattleFrameScreensTest, EachBattleEndShowsItsPictureOnItsBannerUntilItSwitchesOff) {
    struct Case {
        const char* end;
        bool onWin;
        std::string sprite;
    };
    // The banners are reused: the win banner serves two cases and the lose banner three, so each
    // must be able to show again, with a new picture, after switching itself off.
    const Case cases[] = {
        {"PvP won", true, BattleOverSprites::kPvpWin},
        {"PvP lost", false, BattleOverSprites::kPvpLose},
        {"PvP drawn", false, BattleOverSprites::kPvpDraw},
        {"Survival 1st with points", BattleOverSprites::SurvivalOnWinBanner(30), BattleOverSprites::SurvivalRank(1)},
        {"Survival 9th without", BattleOverSprites::SurvivalOnWinBanner(0), BattleOverSprites::SurvivalRank(9)},
    };
    EXPECT_EQ(BattleOverSprites::SurvivalRank(9), "img_battle_result_num_9");
    // Indexes 3 and 4 are the Survival rows. The banner follows the points gained, 30 against 0,
    // and not the rank; the rank only picks the picture.
    EXPECT_TRUE(cases[3].onWin);
    EXPECT_FALSE(cases[4].onWin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        // The game's interface pointer and the concrete view should be the same banner: it is
        // opened through the first and its picture is read through the second.
        IBattleOverPopup* banner = c.onWin ? Game().UI_BattleOverWin : Game().UI_BattleOverLose;
        ASSERT_NE(banner, nullptr);
        Ctr_BattleOverPopup& view = c.onWin ? *screens.battle.overWin : *screens.battle.overLose;
        banner->ShowPopup(c.sprite);
        EXPECT_TRUE(banner->ScreenObject().activeSelf());
        EXPECT_EQ(view.img->sprite(), Named(c.sprite));
        // The same window as for the notices: still showing 7 frames before the end, gone 5 frames
        // after it.
        Frames(FramesOf(view.AnimationSeconds()) - 10);
        EXPECT_TRUE(banner->ScreenObject().activeSelf());
        Frames(12);
        EXPECT_FALSE(banner->ScreenObject().activeSelf());
    }
}
