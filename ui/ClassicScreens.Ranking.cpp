// The classic leaderboard panel: a title per category, three tabs, a list of
// up to 20 rows per tab and the player's own rank and value under it. The
// panel stretches with its frame, so one layout serves both orientations.

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_RankItem.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/RankRow.h"
#include "ui/UiKit.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Leaves 8 units above and below the 48-unit medal.
constexpr float kRowHeight = 64;

// Creates one complete row under the given parent. BuildRanking hands this function itself to the
// panel as its row factory, so the signature has to match Prefab_ItemRank.
Ctr_RankItem& MakeRankRow(platform::Transform& parent) {
    RectTransform& row = uikit::Rect(parent, "ItemRank", {0, 1}, {1, 1}, {0, 0}, {0, kRowHeight}, {0.5f, 1});
    auto& item = row.gameObject().AddComponent<Ctr_RankItem>();
    // Medal and rank number start at the same left edge and share one column: the medal ends at 64
    // and the number at 72. The named fields must stay in the order in which the struct declares
    // them, or this won't compile.
    rank_rows::BuildDecoration(row, item, {.medalLeft = 16, .medalSize = 48, .rankLeft = 16, .rankWidth = 56,
                                           .rankFontSize = 26});
    item.RI_tier = &rank_rows::BuildTierIcon(row, 84, 46);
    item.Txt_Name = &rank_rows::BuildName(row, 140, 0.68f, 24);
    // The value starts at 68% of the width, the same fraction that is passed to the name, so
    // change both together. In a 600-wide row it spans 408 to 582, which leaves 18 free on the
    // right.
    item.Txt_value = &uikit::Label(uikit::Rect(row, "Value", {0.68f, 0}, {1, 1}, {-18, 0}, {-18, 0}, {1, 0.5f}), "",
                                   24, Color::white(), TextAnchor::MiddleRight, true);
    return item;
}

// Carries the handles of one tab's page from BuildPage to BuildRanking. The pointers own nothing;
// the objects belong to the scene.
struct Page {
    platform::GameObject* page = nullptr;
    platform::ScrollRect* scroll = nullptr;
    platform::Text* rank = nullptr;
    platform::Text* value = nullptr;
};

Page BuildPage(RectTransform& area, const char* name) {
    Page out;
    RectTransform& page = uikit::Fill(area, name);
    out.page = &page.gameObject();
    // Taking 100 off the height and shifting up by 50 keeps the top edge in place and frees 100
    // units at the bottom. The player's line takes 84 of them, leaving a gap of 16.
    RectTransform& view = uikit::Rect(page, "Scroll", {0, 0}, {1, 1}, {0, 50}, {0, -100});
    auto& scroll = uikit::VerticalScrollList(view, 0.08f, 6, 8);
    out.scroll = &scroll;

    // The player's own line.
    RectTransform& mine = uikit::Rect(page, "MyRank", {0, 0}, {1, 0}, {0, 0}, {0, 84}, {0.5f, 0});
    uikit::Sprite(mine, "panel", true, {1, 1, 1, 0.95f});
    // The line is split 40/20/40 into caption, rank and value by anchors, so the columns keep
    // their proportions as the panel changes width.
    uikit::Term(uikit::Rect(mine, "Caption", {0, 0}, {0.4f, 1}, {20, 0}, {-20, 0}, {0, 0.5f}), "KEY_RANKING_MY_RANK",
                24, colors::kInk, TextAnchor::MiddleLeft, true);
    // The dashes stand in until the panel has a rank to write; the value below starts the same
    // way.
    out.rank = &uikit::Label(uikit::Rect(mine, "Rank", {0.4f, 0}, {0.6f, 1}, {0, 0}, {0, 0}), "--", 30, colors::kInk,
                             TextAnchor::MiddleCenter, true);
    out.value = &uikit::Label(uikit::Rect(mine, "Value", {0.6f, 0}, {1, 1}, {-20, 0}, {-20, 0}, {1, 0.5f}), "--", 30,
                              colors::kInk, TextAnchor::MiddleRight, true);
    return out;
}

}  // namespace

// The caller supplies the root's name. The function creates the three titles, tabs and pages,
// passes their handles to the panel component and returns it hidden.
Ctr_RankingUi& ClassicScreens::BuildRanking(platform::Transform& canvas, const std::string& name) {
    RectTransform& root = uikit::Fill(canvas, name);
    uikit::Plain(root, colors::kShade, true);
    auto& panelUi = root.gameObject().AddComponent<Ctr_RankingUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1080}, {1000, 660}, {0, 20}, {0, 0});
    uikit::CloseButton(panel, 68).onClick.AddListener([&panelUi] { panelUi.OnClickClose(); });

    RectTransform& title = uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -26}, {-180, 64}, {0.5f, 1});
    // Each title fills the same rectangle, so the three lie on top of each other. None is hidden
    // here; the panel gets a handle to each so that just the one for the current category can be
    // shown.
    auto titleTerm = [&title](const char* objectName, const char* term) {
        return &uikit::Term(uikit::Fill(title, objectName), term, 36, colors::kInk, TextAnchor::MiddleCenter, true)
                    .gameObject();
    };
    panelUi.Obj_TitleLevel = titleTerm("TitleLevel", "KEY_RANKING_TITLE_LEVEL");
    panelUi.Obj_TitleDaily = titleTerm("TitleDaily", "KEY_RANKING_TITLE_DAILY");
    panelUi.Obj_TitleWinning = titleTerm("TitleWinning", "KEY_RANKING_TITLE_WINNING");

    RectTransform& tabs = uikit::Rect(panel, "Tabs", {0, 1}, {1, 1}, {5, -104}, {-50, 66}, {0.5f, 1});
    // Each tab ends at the fraction where the next one begins, so together they fill the strip
    // without gaps at whatever width the panel has.
    panelUi.Toggle_Score = &rank_rows::BuildTab(tabs, "TabScore", 0, 1 / 3.0f, "KEY_RANKING_TAB_SCORE");
    panelUi.Toggle_Time = &rank_rows::BuildTab(tabs, "TabTime", 1 / 3.0f, 2 / 3.0f, "KEY_RANKING_TAB_TIME");
    panelUi.Toggle_Streak = &rank_rows::BuildTab(tabs, "TabStreak", 2 / 3.0f, 1, "KEY_RANKING_TAB_STREAK");
    // A toggle reports being switched off as well as on, so the state is passed along and the
    // handler can tell the two apart.
    panelUi.Toggle_Score->onValueChanged.AddListener([&panelUi](bool on) { panelUi.ChangeTab_Score(on); });
    panelUi.Toggle_Time->onValueChanged.AddListener([&panelUi](bool on) { panelUi.ChangeTab_Time(on); });
    panelUi.Toggle_Streak->onValueChanged.AddListener([&panelUi](bool on) { panelUi.ChangeTab_Streak(on); });

    // The area begins 185 below the panel's top and ends 65 above its bottom. The tabs end at 104
    // + 66 = 170, so 15 units remain between them and the pages.
    RectTransform& area = uikit::Rect(panel, "Pages", {0, 0}, {1, 1}, {0, -60}, {-60, -250});
    // The three pages fill the same area and are all left active, so picking the visible one is
    // done through the Obj_Page handles.
    const Page score = BuildPage(area, "PageScore");
    const Page time = BuildPage(area, "PageTime");
    const Page streak = BuildPage(area, "PageStreak");
    panelUi.Obj_PageScore = score.page;
    panelUi.Obj_PageTime = time.page;
    panelUi.Obj_PageStreak = streak.page;
    panelUi.Scroll_Score = score.scroll;
    panelUi.Scroll_Time = time.scroll;
    panelUi.Scroll_Streak = streak.scroll;
    panelUi.Txt_MyScoreRank = score.rank;
    panelUi.Txt_MyScoreValue = score.value;
    panelUi.Txt_MyTimeRank = time.rank;
    panelUi.Txt_MyTimeValue = time.value;
    panelUi.Txt_MyStreakRank = streak.rank;
    panelUi.Txt_MyStreakValue = streak.value;

    // Hangs on the root and not in a page, so the rows parked here are independent of which tab is
    // showing; the inactive parent keeps them out of sight.
    RectTransform& pool = uikit::Rect(root, "Pool_ItemRank", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    pool.gameObject().SetActive(false);
    panelUi.Pool_ItemRank = &pool;
    // This is a function and not a template object: calling it with a parent builds a fresh row
    // there, so no hidden sample row is needed.
    panelUi.Prefab_ItemRank = &MakeRankRow;

    root.gameObject().SetActive(false);
    return panelUi;
}
