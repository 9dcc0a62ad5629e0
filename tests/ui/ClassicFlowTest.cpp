// A whole classic game as a person plays it: the game menu starts a winning
// deal, taps on the solver's path clear it, the result screen runs its
// presentation, the clear joins the best scores of the options, and the
// result's button starts the next deal.

#include <nlohmann/json.hpp>

#include "app/records/Json.h"
#include "engine/SolutionFinder.h"
#include "platform/input/Camera.h"
#include "play/CardCtr.h"
#include "tests/ui/ScreensFixture.h"
#include "platform/ui/Text.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "ui/options/Ctr_OptGameScoreItem.h"
#include "ui/options/Ctr_OptGameScoreUi.h"

using namespace ui_test;
using AppDefine::GameMode;
using Phase = Ctr_GameResultUi::E_PostProcessPhase;

namespace {

class ClassicFlowTest : public ScreensFixture {
protected:
    void Tap(const CardCtr& card) {
        const platform::Vector3 screen = platform::Camera::main()->WorldToScreenPoint(card.transform().position());
        platform::Input::InjectTap({screen.x, screen.y});
        Frames(9);
    }

    // The solver's path through the deal on the board; empty when it does not clear it.
    std::vector<AiCardActionInfo> SolverPath() {
        SolutionFinder finder(nlohmann::json::parse(records::ToJsonText(Game().stageRawData)),
                              AiThinkTimes{{{0, 0.0f, 0.0f}}});
        std::vector<AiCardActionInfo> path = finder.FindSolution(1, 5);
        if (!finder.PathClearsBoard()) path.clear();
        return path;
    }

    bool Play(const AiCardActionInfo& move) {
        if (move.type == static_cast<int>(ActionType::STOCK_TOUCH)) {
            if (Game().listStockCards.empty()) return false;
            Tap(*Game().listStockCards.front());
            return true;
        }
        for (CardCtr* card : Game().listPlayCards)
            if (card->data->id == move.cardID) {
                Tap(*card);
                return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(ClassicFlowTest, MenuDealClearResultAndTheNextDeal) {
    Boot();
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::MODE_WINNING_OPENED, 1);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::PREREGISTRATION, 1);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::MODE_BATTLE_PVP_OPENED, 1);
    platform::Preferences::SetInt(AppDefine::PlayerPrefsKey::MODE_BATTLE_SURVIVAL_OPENED, 1);
    Ctr_GamePopupUi& menu = *screens.gameMenu;
    ASSERT_TRUE(menu.gameObject().activeSelf()) << "the scene opens the game menu";
    menu.gameObject().SetActive(false);
    menu.gameObject().SetActive(true);
    Frames(2);

    // Deal winning deals from the menu until one the solver can clear.
    std::vector<AiCardActionInfo> path;
    for (int attempt = 0; attempt < 20 && path.empty(); ++attempt) {
        if (!menu.gameObject().activeSelf()) {
            menu.gameObject().SetActive(true);
            Frames(2);
        }
        Click(menu.Obj_PanWinnginEnable);
        ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
        Frames(30);
        path = SolverPath();
    }
    ASSERT_FALSE(path.empty()) << "no clearable deal in 20 tries";
    const int clearedLevel = Playing().NowLevel;

    for (const auto& move : path) ASSERT_TRUE(Play(move));
    Ctr_GameResultUi& result = *screens.result;
    ASSERT_TRUE(RunUntil([&] { return result.gameObject().activeSelf(); }, 3000)) << "no result screen";
    ASSERT_TRUE(RunUntil([&] { return result.postPhase == Phase::END_OF_PHASE; }, 1200));
    Frames(2);
    EXPECT_TRUE(result.Obj_WinningBtns->activeSelf());
    EXPECT_EQ(Game().NowGameMode, GameMode::None);
    // The result's score reads as the HUD's beside it: the same total, grouped alike.
    const std::string shownScore = result.Txt_Score->text();
    ASSERT_GE(shownScore.size(), 5u) << shownScore;
    EXPECT_NE(shownScore.find(','), std::string::npos) << shownScore;
    EXPECT_NE(screens.hud->List_Txt_Score.front()->text().find(shownScore), std::string::npos)
        << screens.hud->List_Txt_Score.front()->text() << " vs " << shownScore;

    // The clear is now among the best scores the options list.
    Ctr_OptGameScoreUi& scores = *screens.options.scores;
    scores.gameObject().SetActive(true);
    Frames(2);
    ASSERT_EQ(scores.Scroll_Record->content->childCount(), 1);
    const auto* row = scores.Scroll_Record->content->GetChild(0).gameObject().GetComponent<Ctr_OptGameScoreItem>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->lbl_rank->text(), "1");
    EXPECT_EQ(row->lbl_score->text(), shownScore);
    scores.gameObject().SetActive(false);

    Click(&result.Obj_WinningBtns->transform().GetChild(0).gameObject());
    EXPECT_FALSE(result.gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return Game().NowGameState() == InGameMgr::GameState::PLAYING; }));
    EXPECT_EQ(Playing().NowGameMode, GameMode::WinningDeal);
    EXPECT_EQ(Playing().NowLevel, clearedLevel + 1);
}
