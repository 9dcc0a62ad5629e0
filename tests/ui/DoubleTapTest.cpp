// Two taps in one frame on a button that starts a rewarded ad or moves a
// page: one ad is asked for, one page is turned. The ads answer only after
// both taps, as a real ad does once it has covered the screen.

#include <filesystem>
#include <functional>
#include <vector>

#include "app/define/PlayerPrefsKey.h"
#include "platform/input/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "play/CardCtr.h"
#include "tests/ui/challenge/DailyFixture.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/ResultUIADReward.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

using namespace ui_test;
using State = InGameMgr::GameState;

namespace {

// Sends two taps to one button with no frame between them, then counts the ad requests they
// caused. LateAds parks each reward callback, so both taps land before an answer arrives. For each
// table row the test boots a fresh game through Restart, brings the button up, taps twice, counts
// the parked requests, releases them and runs the row's own check. The count has to come before
// the release, because AnswerAll empties the list.
class LateAds : public AppServices {
public:
    bool isRewardAdsAble(int) const override { return true; }
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override { waiting.push_back(std::move(callBack)); }
    // Every ad asked for is watched to its reward.
    void AnswerAll() {
        // The list is swapped out before the calls, so a callback that asks for another ad adds to
        // the emptied member and not to the vector being walked. Such a request waits for the next
        // AnswerAll.
        std::vector<std::function<void(bool)>> now;
        now.swap(waiting);
        for (auto& answer : now)
            if (answer) answer(true);
    }
    std::vector<std::function<void(bool)>> waiting;
};

class DoubleTapTest : public DailyFixture {
protected:
    void SetUp() override {
        DailyFixture::SetUp();
        // The date is fixed before Boot. With today as the 10th, day 12 in the calendar row lies
        // two days ahead, inside the three future days allowed below.
        SetToday(2024, 6, 10);
        platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::MODE_DAILY_OPENED, 1);
        Boot(540, 960, [](AppDataMgr& data) {
            // DealAndDrawStockDry sets exactly 5 wins to meet this value, so the extra-card offers
            // show their ad form.
            data.NowConfigData.FreeExtraCardWin = 5;
            data.NowConfigData.RvPlayableFutureDays = 3;
        });
        // A fatal assertion leaves only the function it stands in, so a failed boot has to be
        // noticed here before the setup goes on.
        if (HasFatalFailure()) return;
        AppServices::Set(&ads);
    }
    void TearDown() override {
        // The service is registered as a raw pointer to a member of this fixture, so it is
        // withdrawn before the fixture goes away.
        AppServices::Set(nullptr);
        DailyFixture::TearDown();
    }
    // The next case starts afresh: a new run over an empty data folder.
    void Restart() {
        // The running game is shut down before its files are deleted, and the new one boots only
        // after that, so it finds no saved data. The pairing with the framework holds: its SetUp
        // is undone by the first Restart, and its TearDown ends the last run.
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
        SetUp();
    }
    // A winning deal played until its stock is empty, by taps on the stock.
    void DealAndDrawStockDry() {
        Data().Data_User.Cloud_Statistics.Cnt_TotalWon.SetNumber(5);  // extra cards cost an ad
        // Level and seed are set before the deal is requested, so each row that needs a dry stock
        // asks for the same deal.
        Game().useLevelSelect = true;
        Game().stageWinningDeal = 1;
        Game().seedLevelSelect = 1;
        Game().NewWinningDeal(1);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; }));
        Frames(30);
        while (!Game().listStockCards.empty()) {
            // The front card is looked up again on each pass because the previous tap drew the old
            // one. Taps take screen coordinates, so the card's world position goes through the
            // camera first.
            const platform::Vector3 s =
                platform::Camera::main()->WorldToScreenPoint(Game().listStockCards.front()->transform().position());
            platform::Input::InjectTap({s.x, s.y});
            Frames(20);
        }
    }

    LateAds ads;
};

}  // namespace

TEST_F(DoubleTapTest, TwoTapsInOneFrameAskForOneAdOrTurnOnePage) {
    struct Case {
        const char* name;
        std::function<void()> reach;  // brings the button on screen
        std::function<void()> tap;    // one tap on it
        int ads;                                    // ads asked for by the two taps
        std::function<void()> check;  // what the player sees after the answers
    };
    // The lambdas capture the fixture and read the screens only when called. That matters because
    // Restart replaces the whole game between rows, and a pointer taken here would belong to an
    // earlier run.
    const Case cases[] = {
        {"the calendar's play after an ad",
         [this] {
             screens.gameMenu->gameObject().SetActive(true);
             Frames(2);
             Click(screens.gameMenu->Obj_PanDailyEnable);
             Frames(2);
             // The number alone is not enough to pick a cell: its day pane must also be visible.
             for (auto* cell : screens.dailyChallenge->Cells())
                 if (cell->CVG_DayPan->alpha > 0 && cell->NowDay == 12) Click(&cell->gameObject());
             ASSERT_TRUE(Shown(screens.dailyChallenge->Obj_BtnPlayAd));
         },
         [this] { Click(screens.dailyChallenge->Obj_BtnPlayAd); }, 1,
         [this] {
             EXPECT_EQ(Data().Data_User.Data_RvOpenedDailyChallenge.size(), 1u);
             EXPECT_TRUE(RunUntil([&] { return Game().NowGameState() == State::PLAYING; }));
         }},
        {"the extra-card button's ad face",
         [this] {
             DealAndDrawStockDry();
             // The button appears some time after the last stock card is drawn, so the row waits
             // up to 120 frames for it.
             ASSERT_TRUE(RunUntil([&] { return screens.extraCardButton->IsShow(); }, 120));
             ASSERT_TRUE(screens.extraCardButton->Obj_BtnAD->activeSelf());
         },
         [this] { Click(screens.extraCardButton->Obj_BtnAD); }, 1,
         [this] {
             ASSERT_TRUE(RunUntil([&] { return !Game().addExtraCardInProgress; }, 120));
             // One grant is five cards; a second one from the other tap would make ten.
             EXPECT_EQ(Game().listStockCards.size(), 5u);
         }},
        {"the extra-card offer's ad button",
         [this] {
             DealAndDrawStockDry();
             // The panel is switched on directly here, without the tap on an unplayable card that
             // opens it in play.
             screens.extraCardPanel->gameObject().SetActive(true);
             Frames(2);
             ASSERT_TRUE(screens.extraCardPanel->Obj_BtnAd->activeSelf());
         },
         [this] { Click(screens.extraCardPanel->Obj_BtnAd); }, 1,
         [this] {
             ASSERT_TRUE(RunUntil([&] { return !Game().addExtraCardInProgress; }, 120));
             EXPECT_EQ(Game().listStockCards.size(), 5u);
             EXPECT_EQ(Playing().countWatchExtraCardAd, 1);
         }},
        {"undo after an ad",
         [this] {
             DealAndDrawStockDry();
             // With no undos left, the next undo has to ask for an ad.
             Playing().remainUndo = 0;
         },
         [this] { Game().OnClickUndo(); }, 1, {}},
        {"the result's extra star after an ad",
         [this] {
             // A winning deal cleared at tier 5, where the extra star is offered, with every notice seen.
             for (auto key : {AppDefine::PlayerPrefsKey::PREREGISTRATION, AppDefine::PlayerPrefsKey::MODE_WINNING_OPENED,
                              AppDefine::PlayerPrefsKey::MODE_BATTLE_PVP_OPENED,
                              AppDefine::PlayerPrefsKey::MODE_BATTLE_SURVIVAL_OPENED})
                 platform::Preferences::SetInt(key, 1);
             Data().NowConfigData.DailyInduceCount = 1000;
             const int exp = Data().TableDataList_Tier[3].absolute_max_exp;
             Game().NowGameMode = AppDefine::GameMode::WinningDeal;
             Playing().NowGameMode = AppDefine::GameMode::WinningDeal;
             Playing().isClearProcessed = true;
             Data().Data_User.Tier_Exp.SetNumber(exp);
             // The tier is read while the experience still has its value from before the clear.
             // SetResultData gets that earlier state, and the stored value is then moved on by
             // one, so the screen has a before and an after.
             const int tier = Data().NowUserTier();
             Data().Data_User.Tier_Exp.SetNumber(exp + 1);  // the clear's own star
             screens.result->SetResultData(tier, exp, true, false, false, false, false);
             screens.result->gameObject().SetActive(true);
             ASSERT_TRUE(RunUntil([&] { return screens.result->postPhase == Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE; }, 1200));
             // The tap below calls the handler and not the button, so the button's own readiness
             // is checked here.
             ASSERT_TRUE(screens.result->ADRewardWinning->btnAdReward->interactable());
         },
         [this] { screens.result->ADRewardWinning->OnClickRewardTier(); }, 1,
         [this] {
             // The total is the starting value plus one star for the clear and one for the ad. A
             // reward paid twice would give plus 3.
             EXPECT_EQ(Data().Data_User.Tier_Exp.Number(), Data().TableDataList_Tier[3].absolute_max_exp + 2);
         }},
        {"the last chapter's right arrow",
         [this] {
             screens.levelChallenge->gameObject().SetActive(true);
             Frames(2);
             // Chapter indexes start at 0, so count - 1 is the last chapter. With 10 chapters the
             // page goes from 9 to 10, the coming-soon page; a second turn would reach 11.
             screens.levelChallenge->ChangeSelectChapter(static_cast<int>(Data().TableDataList_Level.size()) - 1);
             Frames(2);
         },
         [this] { screens.levelChallenge->BtnClick_Chapter_Right(); }, 0,
         [this] {
             Frames(30);
             const int chapters = static_cast<int>(Data().TableDataList_Level.size());
             EXPECT_EQ(screens.levelChallenge->NowViewChapterIndex, chapters) << "the coming-soon page";
             EXPECT_TRUE(Shown(screens.levelChallenge->Obj_TxtComingSoon));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.reach();
        // A button that never came up makes the taps meaningless, so the whole test stops here,
        // not just the row.
        if (HasFatalFailure()) return;
        // No Frames call stands between the taps, which puts both in the same frame.
        c.tap();
        c.tap();
        Frames(3);
        EXPECT_EQ(static_cast<int>(ads.waiting.size()), c.ads);
        ads.AnswerAll();
        Frames(3);
        // The undo row has no check, and calling an empty std::function would throw.
        if (c.check) c.check();
    }
}
