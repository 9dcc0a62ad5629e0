// The result screen's layout: a tall panel in portrait, a wide one in
// landscape (the same widgets, placed per orientation), over a dimmed board;
// and the mode-opened notice it shows during its chain.

#include <string>

#include "app/ui/Ctr_ModeOpenUI.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/ResultUIADReward.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_TierUpUi.h"
#include "ui/options/Ctr_SkinGiftPopup.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Half the height, 560, bounds the stacked column. Measured from the panel's centre, the header
// spans 450 to 530, the stats 150 to 420, the tier -210 to 120, the ranking button -310 to -240
// and the button row -470 to -370.
constexpr Vector2 kPanelPortrait{660, 1120};
// Here the blocks sit side by side: the stats span x -560 to 0 and the tier 0 to 560, inside the
// half width of 590. Below them the ranking button ends at x -160 and the button row starts at
// -140.
constexpr Vector2 kPanelLandscape{1180, 660};

// The "NEW" mark of a best.
platform::GameObject& NewMark(RectTransform& row) {
    RectTransform& rect = uikit::Rect(row, "New", {1, 0.5f}, {1, 0.5f}, {-4, 0}, {78, 36}, {1, 0.5f});
    uikit::Sprite(rect, "btn_red", true);
    uikit::Term(uikit::Fill(rect, "Text", 3), "KEY_RESULT_NEW", 18, Color::white(), TextAnchor::MiddleCenter, true);
    return rect.gameObject();
}

// One statistics row: caption, value, new mark.
void StatRow(RectTransform& block, const char* name, float y, const char* term, platform::Text*& value,
             platform::GameObject*& mark) {
    // The row is 20 units short of the block on each side and hangs from its top by y. BuildResult
    // steps y by 62 for rows 58 high, so 4 units part them; the last row runs from -202 to -260 in
    // a block 270 high.
    RectTransform& row = uikit::Rect(block, name, {0, 1}, {1, 1}, {0, y}, {-40, 58}, {0.5f, 1});
    uikit::Term(uikit::Rect(row, "Caption", {0, 0}, {0.55f, 1}, {0, 0}, {0, 0}), term, 26, colors::kInk,
                TextAnchor::MiddleLeft, false);
    // value and mark are references to pointers, so these assignments fill the result component's
    // own fields, such as Txt_Score and Obj_ScoreNew for the first row.
    value = &uikit::Label(uikit::Rect(row, "Value", {0.45f, 0}, {1, 1}, {-98, 0}, {-156, 0}), "0", 32, colors::kInk,
                          TextAnchor::MiddleRight, true);
    mark = &NewMark(row);
}

// Hands the icon and the name back through the reference parameters, both still without content.
// Of the 200 units of height the icon takes the upper 144 and the name the lower 48, which leaves
// 8 between them.
void TierFace(RectTransform& parent, const char* name, Vector2 pos, platform::Image*& icon, platform::Text*& label) {
    RectTransform& face = uikit::At(parent, name, {0.5f, 1}, pos, {180, 200});
    icon = &uikit::Plain(uikit::Rect(face, "Icon", {0.5f, 1}, {0.5f, 1}, {0, 0}, {120, 144}, {0.5f, 1}), Color::white());
    icon->preserveAspect = true;
    label = &uikit::Label(uikit::Rect(face, "Name", {0, 0}, {1, 0}, {0, 0}, {40, 48}, {0.5f, 0}), "", 24, colors::kInk,
                          TextAnchor::MiddleCenter, true);
}

// Builds a display-only bar: a track, an area inset by 4 and the fill that the slider sizes.
// Interaction is off so that a drag cannot change the value, and the None transition keeps that
// disabled state from tinting it.
platform::Slider& StarBar(RectTransform& parent) {
    RectTransform& bar = uikit::Rect(parent, "ExpBar", {0.5f, 0}, {0.5f, 0}, {0, 66}, {440, 34}, {0.5f, 0.5f});
    uikit::Sprite(bar, "progress_bg", true);
    RectTransform& area = uikit::Fill(bar, "FillArea", 4);
    RectTransform& fill = uikit::Fill(area, "Fill");
    uikit::Sprite(fill, "progress_fill", true);
    auto& slider = bar.gameObject().AddComponent<platform::Slider>();
    slider.fillRect = &fill;
    slider.SetInteractable(false);
    slider.transition = platform::Selectable::Transition::None;
    return slider;
}

// A row button of a mode group.
platform::Button& GroupButton(RectTransform& group, const char* name, float x, float width, const char* face,
                              const char* term) {
    // x counts from the group's centre. In the level row, pieces 170, 200 and 170 wide at -200, 0
    // and 200 span -285 to 285 with gaps of 15, inside the 600 wide button area.
    RectTransform& rect = uikit::At(group, name, {0.5f, 0.5f}, {x, 0}, {width, 96});
    return uikit::TextButton(rect, face, term, 26);
}

// Builds two stacked buttons that share one ResultUIADReward: the visible one, which calls
// OnClickRewardTier, and a clear cover, which calls OnClickLocked. The level, daily and winning
// groups each get their own set.
ResultUIADReward& RewardButton(RectTransform& group, float x, Ctr_GameResultUi& result) {
    RectTransform& rect = uikit::At(group, "AdReward", {0.5f, 0.5f}, {x, 0}, {170, 96});
    platform::Button& button = uikit::Button(rect, "btn_blue");
    button.colors.disabledColor = {0.55f, 0.55f, 0.55f, 0.55f};
    uikit::Sprite(uikit::Rect(rect, "Star", {0, 0.5f}, {0, 0.5f}, {14, 4}, {46, 46}, {0, 0.5f}), "icon_star_full");
    uikit::Term(uikit::Rect(rect, "Label", {0, 0}, {1, 1}, {26, 4}, {-66, -12}), "KEY_RESULT_AD_STAR", 22,
                Color::white(), TextAnchor::MiddleCenter, true);
    auto& reward = rect.gameObject().AddComponent<ResultUIADReward>();
    reward.btnAdReward = &button;
    reward.resultUI = &result;
    button.onClick.AddListener([&reward] { reward.OnClickRewardTier(); });
    // The cover has to come after the star and the label. It fills the button and lies over them,
    // so while it is active it takes the tap instead of the button below. Its image is clear but
    // still there, because a button needs a graphic to be hit.
    RectTransform& why = uikit::Fill(rect, "WhyLocked");
    platform::Image& hit = uikit::Plain(why, Color::clear(), true);
    platform::Button& whyButton = why.gameObject().AddComponent<platform::Button>();
    whyButton.targetGraphic = &hit;
    whyButton.transition = platform::Selectable::Transition::None;
    whyButton.onClick.AddListener([&reward] { reward.OnClickLocked(); });
    reward.Obj_WhyLocked = &why.gameObject();
    return reward;
}

platform::LocalizedText& Caption(RectTransform& header, const char* name, const char* term) {
    return uikit::Term(uikit::Fill(header, name), term, 42, colors::kInk, TextAnchor::MiddleCenter, true);
}

// Lays four groups over the same rectangle and stores each group's object in the result component,
// so that a whole row can be switched at once. None is hidden here, so the component has to choose
// one before the player sees the screen.
void BuildButtons(RectTransform& buttons, Ctr_GameResultUi& result, InGameMgr& controller) {
    auto group = [&](const char* name) -> RectTransform& { return uikit::Fill(buttons, name); };
    // Gives back a check to run later, not an answer now: Build assigns both challenge panels to
    // the controller only after BuildResult has returned. The inner lambda copies level because
    // that parameter ends with the outer call.
    auto listAvailable = [&controller](bool level) {
        return [&controller, level] {
            return (level ? controller.UI_PanLevelChallenge : controller.UI_PanDailyChallenge) != nullptr;
        };
    };

    RectTransform& tutorial = group("TutorialBtns");
    GroupButton(tutorial, "Next", 0, 300, "btn_green", "KEY_RESULT_TUTORIAL_NEXT")
        .onClick.AddListener([&result] { result.OnNextTutorialClick(); });
    result.Obj_TutorialBtns = &tutorial.gameObject();

    RectTransform& level = group("LevelBtns");
    platform::Button& levelList = GroupButton(level, "List", -200, 170, "btn_blue", "KEY_RESULT_LEVEL_LIST");
    uikit::RequireScreen(levelList, listAvailable(true));
    levelList.onClick.AddListener([&result] { result.OnClickLevelList(); });
    // Next and Menu have the same place and size, so they are stored separately to be shown one at
    // a time. With both active, Menu would cover Next.
    platform::Button& next = GroupButton(level, "Next", 0, 200, "btn_green", "KEY_RESULT_NEXT_LEVEL");
    next.onClick.AddListener([&result] { result.OnNextLevelClick(); });
    result.Obj_LevelNextBtn = &next.gameObject();
    platform::Button& menu = GroupButton(level, "Menu", 0, 200, "btn_green", "KEY_RESULT_MENU");
    menu.onClick.AddListener([&result] { result.OnMenuBtnClick(); });
    result.Obj_LevelMenuBtn = &menu.gameObject();
    result.ADRewardLevelChallenge = &RewardButton(level, 200, result);
    result.Obj_LevelBtns = &level.gameObject();

    RectTransform& daily = group("DailyBtns");
    platform::Button& dailyList = GroupButton(daily, "List", -200, 170, "btn_blue", "KEY_RESULT_DAILY_LIST");
    uikit::RequireScreen(dailyList, listAvailable(false));
    dailyList.onClick.AddListener([&result] { result.OnClickDailyList(); });
    GroupButton(daily, "Next", 0, 200, "btn_green", "KEY_RESULT_NEXT_DAY")
        .onClick.AddListener([&result] { result.OnNextDayClick(); });
    result.ADRewardDaily = &RewardButton(daily, 200, result);
    result.Obj_DailyBtns = &daily.gameObject();

    RectTransform& winning = group("WinningBtns");
    GroupButton(winning, "NewDeal", -90, 240, "btn_green", "KEY_RESULT_NEW_DEAL")
        .onClick.AddListener([&result] { result.OnNewDealClick(); });
    result.ADRewardWinning = &RewardButton(winning, 130, result);
    result.Obj_WinningBtns = &winning.gameObject();
}

}  // namespace

// Builds the screen and fills the component's fields on the way, then adds the chain's popups and
// the leaderboards as siblings on the same canvas. It also writes modeOpen, tierUp and skinGift
// into built; Build reads tierUp from there, so it must call this before it wires the controller.
Ctr_GameResultUi& ClassicScreens::BuildResult(platform::Transform& canvas, InGameMgr& controller,
                                              ClassicScreens& built) {
    RectTransform& root = uikit::Fill(canvas, "GameResultUi");
    uikit::Plain(root, colors::kShade, true);
    auto& result = root.gameObject().AddComponent<Ctr_GameResultUi>();

    result.Obj_PanBannerAdBG = &uikit::BannerBackdrop(root).gameObject();
    // Sizes and positions are given portrait first, then landscape. The Placed calls below take
    // one size and then the two positions in that order.
    RectTransform& panel = uikit::OrientedPanel(root, kPanelPortrait, kPanelLandscape, {0, 40}, {0, 30});
    platform::Button& close = uikit::CloseButton(panel);
    close.onClick.AddListener([&result] { result.OnClickClose(); });
    result.Obj_CloseBtn = &close.gameObject();

    // The mode caption.
    RectTransform& header = uikit::Placed(panel, "Header", {480, 80}, {-20, 490}, {0, 260});
    // The four captions fill the same header, so they would overlap unless just one is active.
    // Daily and level also keep their LocalizedText, which lets the text itself be changed later.
    result.Obj_TutorialInfo = &Caption(header, "TutorialInfo", "KEY_RESULT_TUTORIAL").gameObject();
    result.LZP_DailyInfo = &Caption(header, "DailyInfo", "KEY_RESULT_DAILY");
    result.Obj_DailyInfo = &result.LZP_DailyInfo->gameObject();
    result.LZP_LevelInfo = &Caption(header, "LevelInfo", "KEY_RESULT_LEVEL");
    result.Obj_LevelInfo = &result.LZP_LevelInfo->gameObject();
    result.Obj_WinningInfo = &Caption(header, "WinningInfo", "KEY_RESULT_WINNING").gameObject();

    // Score, time, highest run and cards left.
    RectTransform& stats = uikit::Placed(panel, "Stats", {560, 270}, {0, 285}, {-280, 60});
    uikit::Sprite(stats, "panel", true, {1, 1, 1, 0.9f});
    StatRow(stats, "Score", -16, "KEY_RESULT_SCORE", result.Txt_Score, result.Obj_ScoreNew);
    StatRow(stats, "Time", -78, "KEY_RESULT_TIME", result.Txt_Time, result.Obj_TimeNew);
    StatRow(stats, "CardRun", -140, "KEY_RESULT_CARD_RUN", result.Txt_HighestCardRun, result.Obj_HighestCardRun);
    StatRow(stats, "CardsLeft", -202, "KEY_RESULT_CARDS_LEFT", result.Txt_CardsLeft, result.Obj_CardsLeftNew);

    // The tier with the star bar.
    RectTransform& tier = uikit::Placed(panel, "Tier", {560, 330}, {0, -45}, {280, 45});
    uikit::Sprite(tier, "panel", true, {1, 1, 1, 0.9f});
    TierFace(tier, "CurrentTier", {-130, -110}, result.RI_CurrentTier, result.Txt_CurrentTier);
    // The arrow, the next face, the badge, the glow, the bar and the star count hang under this
    // one group, so hiding it clears everything about a next tier in one step.
    RectTransform& nextTier = uikit::Fill(tier, "NextTier");
    uikit::Sprite(uikit::At(nextTier, "Arrow", {0.5f, 1}, {0, -95}, {56, 56}), "icon_play", false, colors::kGold);
    TierFace(nextTier, "Face", {130, -110}, result.RI_NextTier, result.Txt_NextTier);
    RectTransform& badge = uikit::At(nextTier, "NewTheme", {0.5f, 1}, {205, -30}, {88, 36});
    uikit::Sprite(badge, "btn_red", true);
    uikit::Term(uikit::Fill(badge, "Text", 3), "KEY_RESULT_NEW_THEME", 17, Color::white(), TextAnchor::MiddleCenter,
                true);
    result.NewTheme = &badge.gameObject();
    // A glow behind the bar while it fills.
    RectTransform& fx = uikit::Rect(nextTier, "ExpFX", {0.5f, 0}, {0.5f, 0}, {0, 66}, {480, 60});
    uikit::Sprite(fx, "panel", true, {1.0f, 0.9f, 0.45f, 0.6f});
    fx.gameObject().SetActive(false);
    result.Obj_FX_ExpSlider = &fx.gameObject();
    result.Slider_Exp = &StarBar(nextTier);
    // The stars inside the tier: a star, then how many of how many.
    uikit::Sprite(uikit::At(nextTier, "ExpStar", {0.5f, 0}, {-22, 26}, {30, 30}), "icon_star_full").preserveAspect = true;
    result.Txt_Exp = &uikit::Label(uikit::Rect(nextTier, "Exp", {0.5f, 0}, {0.5f, 0}, {-4, 26}, {120, 34}, {0, 0.5f}),
                                   "0/0", 22, colors::kInk, TextAnchor::MiddleLeft, true);
    result.Obj_NextTier = &nextTier.gameObject();
    // A child of the tier block and not of NextTier, so it can stay visible while that group is
    // hidden. It takes the strip where the bar would be.
    RectTransform& maxTier = uikit::Rect(tier, "MaxTier", {0.5f, 0}, {0.5f, 0}, {0, 60}, {500, 80});
    uikit::Term(maxTier, "KEY_RESULT_MAX_TIER", 26, colors::kGreen, TextAnchor::MiddleCenter, true);
    result.Obj_MaxTier = &maxTier.gameObject();

    // The leaderboard button, then the mode's button group.
    RectTransform& ranking = uikit::Placed(panel, "Ranking", {240, 70}, {0, -275}, {-280, -175});
    platform::Button& rankingButton = uikit::TextButton(ranking, "btn_blue", "KEY_RESULT_RANKING", 24);
    rankingButton.onClick.AddListener([&result] { result.OnClickRankingButton(); });
    result.Obj_RankingButton = &ranking.gameObject();

    RectTransform& buttons = uikit::Placed(panel, "Buttons", {600, 100}, {0, -420}, {160, -240});
    BuildButtons(buttons, result, controller);

    // The build order is the drawing order: the notice lands over the result screen, the tier-up
    // over the notice, the skin gift over that, and the leaderboards on top.
    built.modeOpen = &BuildModeOpen(canvas);
    built.tierUp = &BuildTierUp(canvas);
    built.skinGift = &BuildSkinGift(canvas);
    result.Ctr_ModeOpen = built.modeOpen;
    result.Ctr_PanTierUP = built.tierUp;
    result.Ctr_SkinGiftPopup = &built.skinGift->gameObject();
    // One leaderboard panel per classic category, over the result screen.
    result.UI_RankingLevel = &BuildRanking(canvas, "RankingLevelUi");
    result.UI_RankingDaily = &BuildRanking(canvas, "RankingDailyUi");
    result.UI_RankingWinning = &BuildRanking(canvas, "RankingWinningUi");

    root.gameObject().SetActive(false);
    return result;
}

// Builds one panel with three pages. The root and each page start hidden, so showing the notice
// takes two steps: activating the root and activating one page.
Ctr_ModeOpenUI& ClassicScreens::BuildModeOpen(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "ModeOpenUI");
    uikit::Plain(root, colors::kShade, true);
    auto& notice = root.gameObject().AddComponent<Ctr_ModeOpenUI>();
    RectTransform& panel = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 20}, {600, 460});
    uikit::Sprite(panel, "popup_frame", true);
    uikit::CloseButton(panel, 70).onClick.AddListener([&notice] { notice.OnClickClose(); });

    // go is taken by value and moved into the listener, which outlives this call. A null text
    // leaves out the description; the battle page uses that to add two of its own.
    auto page = [&](const char* name, const char* icon, const char* title, const char* text,
                    std::function<void()> go) -> RectTransform& {
        RectTransform& rect = uikit::Fill(panel, name);
        uikit::Term(uikit::Rect(rect, "Title", {0, 1}, {1, 1}, {0, -36}, {-160, 60}, {0.5f, 1}), title, 36,
                    colors::kInk, TextAnchor::MiddleCenter, true);
        uikit::Sprite(uikit::At(rect, "Icon", {0.5f, 0.5f}, {0, 50}, {120, 120}), icon).preserveAspect = true;
        if (text)
            uikit::Term(uikit::At(rect, "Text", {0.5f, 0.5f}, {0, -50}, {500, 70}), text, 26, colors::kInk,
                        TextAnchor::MiddleCenter, false);
        uikit::TextButton(uikit::At(rect, "Go", {0.5f, 0}, {0, 70}, {260, 90}), "btn_green", "KEY_MODE_OPEN_GO", 28)
            .onClick.AddListener(std::move(go));
        rect.gameObject().SetActive(false);
        return rect;
    };
    notice.Obj_ChallengeOpen = &page("ChallengeOpen", "icon_calendar", "KEY_MODE_OPEN_DAILY", "KEY_MODE_OPEN_DAILY_DESC",
                                     [&notice] { notice.OnClickChallengeGo(); })
                                    .gameObject();
    notice.Obj_WinningOpen = &page("WinningOpen", "icon_trophy", "KEY_MODE_OPEN_WINNING", "KEY_MODE_OPEN_WINNING_DESC",
                                   [&notice] { notice.OnClickWinningGo(); })
                                  .gameObject();
    RectTransform& battle = page("BattleOpen", "icon_battle", "KEY_MODE_OPEN_BATTLE", nullptr,
                                 [&notice] { notice.OnClickBattleGo(); });
    // The two battle descriptions share one spot and both start active, so the component has to
    // leave just one of them on.
    RectTransform& pvp = uikit::At(battle, "Pvp", {0.5f, 0.5f}, {0, -50}, {500, 70});
    uikit::Term(pvp, "KEY_MODE_OPEN_PVP_DESC", 26, colors::kInk, TextAnchor::MiddleCenter, false);
    RectTransform& survival = uikit::At(battle, "Survival", {0.5f, 0.5f}, {0, -50}, {500, 70});
    uikit::Term(survival, "KEY_MODE_OPEN_SURVIVAL_DESC", 26, colors::kInk, TextAnchor::MiddleCenter, false);
    notice.Obj_BattleOpen = &battle.gameObject();
    notice.Obj_TxtBattlePvp = &pvp.gameObject();
    notice.Obj_TxtBattleSurvival = &survival.gameObject();
    root.gameObject().SetActive(false);
    return notice;
}
