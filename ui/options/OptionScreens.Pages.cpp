// The screens the options panel opens: statistics in six collapsible groups,
// the languages, the best scores, the how-to-play pages and the scoring rules.

#include <string>

#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/UiKit.h"
#include "ui/options/Ctr_OptGameScoreItem.h"
#include "ui/options/Ctr_OptGameScoreUi.h"
#include "ui/options/Ctr_OptHowToPlayUi.h"
#include "ui/options/Ctr_OptLanguageItem.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptScoringUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/OptionLayout.h"
#include "ui/options/OptionScreens.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// kValueRow is both the height of a statistics line and the step between lines in StatGroup, so
// changing it resizes the sections as well.
constexpr float kValueRow = 46;
constexpr float kHeaderRow = 64;

// ---- statistics ----

struct StatRow {
    // The term serves twice in StatGroup: as the localisation key of the label and as the object
    // name of the line. KEY_STATISTICS_STREAK_NOW occurs in three groups, so a line's name is
    // unique only inside its own section.
    const char* term;
    // A pointer to member, so that a row table can say which text field of the screen receives the
    // value label made for that row.
    platform::Text* Ctr_OptStatisticsUi::*text;
};

// Adds two siblings to the list content, first the header button and then the section with its
// value lines. The section is separate from the header, so it can be hidden while the header stays
// tappable. The returned group only points at scene objects; the value labels go straight into the
// screen's own fields.
Ctr_OptStatisticsUi::Group StatGroup(RectTransform& content, const std::string& name, const char* titleTerm,
                                     std::initializer_list<StatRow> rows, Ctr_OptStatisticsUi& screen,
                                     void (Ctr_OptStatisticsUi::*onTap)()) {
    Ctr_OptStatisticsUi::Group group;
    RectTransform& header =
        uikit::Rect(content, name + "Header", {0, 1}, {1, 1}, {0, 0}, {0, kHeaderRow}, {0.5f, 1});
    platform::Button& button = uikit::Button(header, "btn_blue");
    // onTap is copied because the parameter is gone by the time of a tap. The screen is held by
    // reference, so it has to outlive this button; both sit under the same popup root.
    button.onClick.AddListener([&screen, onTap] { (screen.*onTap)(); });
    uikit::Term(uikit::Rect(header, "Title", {0, 0}, {1, 1}, {24, 0}, {-100, 0}, {0, 0.5f}), titleTerm, 28,
                Color::white(), TextAnchor::MiddleLeft, true);
    // The up and down arrows share one rectangle at the header's right edge, and both are still
    // active when this function returns. They are handed over in the group so that the screen can
    // switch between them.
    RectTransform& up = uikit::Rect(header, "Up", {1, 0.5f}, {1, 0.5f}, {-20, 0}, {50, 50}, {1, 0.5f});
    uikit::Label(up, "\u25B2", 26, Color::white(), TextAnchor::MiddleCenter, true);
    RectTransform& down = uikit::Rect(header, "Down", {1, 0.5f}, {1, 0.5f}, {-20, 0}, {50, 50}, {1, 0.5f});
    uikit::Label(down, "\u25BC", 26, Color::white(), TextAnchor::MiddleCenter, true);
    group.btnUp = &up.gameObject();
    group.btnDown = &down.gameObject();

    // The extra 8 is a margin of 4 above the first line and 4 below the last. Eleven rows give 46
    // * 11 + 8 = 514: the last line starts at -4 - 460 = -464 and ends at -510, 4 short of the
    // section's end.
    const float height = kValueRow * static_cast<float>(rows.size()) + 8;
    RectTransform& section = uikit::Rect(content, name, {0, 1}, {1, 1}, {0, 0}, {0, height}, {0.5f, 1});
    uikit::Sprite(section, "panel", true, {1, 1, 1, 0.9f});
    float y = -4;
    for (const StatRow& row : rows) {
        // Lines hang from the section's top edge, so y is negative and falls by one row height per
        // pass. The width of -32 is relative to the section and leaves 16 free on either side.
        RectTransform& line = uikit::Rect(section, row.term, {0, 1}, {1, 1}, {0, y}, {-32, kValueRow}, {0.5f, 1});
        uikit::Term(uikit::Rect(line, "Label", {0, 0}, {0.7f, 1}, {0, 0}, {0, 0}, {0, 0.5f}), row.term, 24,
                    colors::kInk, TextAnchor::MiddleLeft, false);
        // Stores the new label in the field that the row names. It reads "0" until the screen
        // writes a real value.
        screen.*row.text = &uikit::Label(uikit::Rect(line, "Value", {0.7f, 0}, {1, 1}, {0, 0}, {0, 0}, {1, 0.5f}), "0",
                                         26, colors::kInk, TextAnchor::MiddleRight, true);
        y -= kValueRow;
    }
    group.section = &section.gameObject();
    return group;
}

// ---- languages and scores ----

Ctr_OptLanguageItem& LanguageItem(RectTransform& parent) {
    // Builds a template row, with the flag sprite and the name left empty to be set per language.
    // The parts are spaced by hand: the flag covers 24 to 120 from the left, the name starts at
    // 140 and stops 90 from the right, and the selection mark takes the 80 nearest the right edge.
    RectTransform& row = uikit::Rect(parent, "LanguageItem", {0, 1}, {1, 1}, {0, 0}, {0, 96}, {0.5f, 1});
    platform::Button& button = uikit::Button(row, "panel");
    auto& item = row.gameObject().AddComponent<Ctr_OptLanguageItem>();
    item.img_country =
        &uikit::Plain(uikit::Rect(row, "Flag", {0, 0.5f}, {0, 0.5f}, {24, 0}, {96, 64}, {0, 0.5f}), Color::white());
    // Keeps the flag's own proportions inside the 96 by 64 box instead of stretching it.
    item.img_country->preserveAspect = true;
    item.lbl_language = &uikit::Label(uikit::Rect(row, "Name", {0, 0}, {1, 1}, {140, 0}, {-230, 0}, {0, 0.5f}), "",
                                      32, colors::kInk, TextAnchor::MiddleLeft, true);
    RectTransform& mark = uikit::Rect(row, "Selected", {1, 0.5f}, {1, 0.5f}, {-24, 0}, {56, 56}, {1, 0.5f});
    uikit::Plain(mark, Color::white())
        .SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(Ctr_OptLanguageItem::kFlagAtlas,
                                                                          "lang_selected"));
    // The mark is left active in the template, so a row has to set its state explicitly for
    // languages that are not selected.
    item.Obj_Selected = &mark.gameObject();
    item.btn_Select = &button;
    return item;
}

// Builds a template row for one score, with rank, score and date side by side. The rank covers 20
// to 100. The score starts at 120 and is 120 narrower than its 55% span, so it ends exactly where
// the date's span begins.
Ctr_OptGameScoreItem& ScoreItem(RectTransform& parent) {
    RectTransform& row = uikit::Rect(parent, "RecordItem", {0, 1}, {1, 1}, {0, 0}, {0, 80}, {0.5f, 1});
    auto& item = row.gameObject().AddComponent<Ctr_OptGameScoreItem>();
    auto& sprites = platform::render::SpriteLibrary::Instance();
    // The order matters: backgrounds and text colours are two parallel lists of four, so entry 0
    // of one belongs with entry 0 of the other. Add or reorder entries in both together. The
    // sprites come from the same atlas as the language flags.
    for (const char* name : {"rank_bg_1", "rank_bg_2", "rank_bg_3", "rank_bg_4"})
        item.List_SprRankBg.push_back(sprites.GetSprite(Ctr_OptLanguageItem::kFlagAtlas, name));
    item.List_ColorRankText = {{0.55f, 0.36f, 0.0f, 1}, {0.30f, 0.34f, 0.40f, 1}, {0.48f, 0.25f, 0.08f, 1},
                               colors::kInk};
    item.img_rankBG = &uikit::Plain(row, Color::white());
    // Sliced drawing keeps the sprite's borders undistorted when it is stretched to the row's
    // width.
    item.img_rankBG->type = platform::Image::Type::Sliced;
    item.lbl_rank = &uikit::Label(uikit::Rect(row, "Rank", {0, 0}, {0, 1}, {20, 0}, {80, 0}, {0, 0.5f}), "", 34,
                                  colors::kInk, TextAnchor::MiddleCenter, true);
    item.lbl_score = &uikit::Label(uikit::Rect(row, "Score", {0, 0}, {0.55f, 1}, {120, 0}, {-120, 0}, {0, 0.5f}), "",
                                   32, colors::kInk, TextAnchor::MiddleLeft, true);
    RectTransform& date = uikit::Rect(row, "Date", {0.55f, 0}, {1, 1}, {0, 0}, {-24, 0}, {0, 0.5f});
    item.LZP_date = &uikit::Term(date, "KEY_OPTION_SCORE_DATE", 24, colors::kInk, TextAnchor::MiddleRight, false);
    // Term has to run first, since this lookup expects the text component on the same object.
    // LZP_date and lbl_date thus refer to one piece of text, the first as a localised term and the
    // second as the plain text.
    item.lbl_date = date.gameObject().GetComponent<platform::Text>();
    return item;
}

// A page's body text: as large as the page holds, never below a size that
// reads comfortably (canvas units).
constexpr int kBodyMin = 22;
// Also passed to Term as the starting size of the body texts, so the nominal size and the upper
// limit of the fitting agree.
constexpr int kBodyMax = 42;
void ReadableBody(platform::Text& text) {
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = kBodyMin;
    text.resizeTextMaxSize = kBodyMax;
}

// A page of the how-to-play pager: a title and its text.
RectTransform& Page(RectTransform& parent, int index) {
    // The index counts from 1 and becomes part of both the object name and the localisation keys:
    // index 2 gives Page2, KEY_HOWTOPLAY_TITLE_2 and KEY_HOWTOPLAY_TEXT_2.
    const std::string n = std::to_string(index);
    RectTransform& page = uikit::Fill(parent, "Page" + n);
    uikit::Term(uikit::Rect(page, "Title", {0, 1}, {1, 1}, {0, -10}, {-40, 60}, {0.5f, 1}),
                "KEY_HOWTOPLAY_TITLE_" + n, 32, colors::kInk, TextAnchor::MiddleCenter, true);
    RectTransform& body = uikit::Rect(page, "Body", {0, 0}, {1, 1}, {0, -40}, {-60, -120});
    uikit::Term(body, "KEY_HOWTOPLAY_TEXT_" + n, kBodyMax, colors::kInk, TextAnchor::UpperLeft, false);
    // The lookup result is dereferenced without a check, so this must stay after the Term call
    // that gives the body its text.
    ReadableBody(*body.gameObject().GetComponent<platform::Text>());
    return page;
}

}  // namespace

Ctr_OptStatisticsUi& OptionScreens::BuildStatistics(RectTransform& canvas) {
    optionlayout::Popup popup = optionlayout::MakePopup(canvas, "OptStatisticsUi", "KEY_STATISTICS_TITLE");
    // The listener keeps the root's object pointer and not the local Popup, so it still works
    // after this function has returned.
    optionlayout::CloseOnTap(popup);
    auto& screen = popup.root->gameObject().AddComponent<Ctr_OptStatisticsUi>();
    platform::ScrollRect& list = optionlayout::List(*popup.panel, {600, 860}, {1100, 420}, {0, -20}, {0, -10});
    screen.Scroll_Statistics = &list;
    RectTransform& content = *list.content;
    using S = Ctr_OptStatisticsUi;
    // The rows appear in the order written here. Nothing checks that a group field, its value
    // fields and its tap handler belong together: a mismatched pair still compiles and would fold
    // the wrong group or fill the wrong line.
    screen.ToggleGameTotal = StatGroup(content, "Game", "KEY_STATISTICS_GROUP_GAME",
                                       {{"KEY_STATISTICS_WON", &S::Txt_GameWon},
                                        {"KEY_STATISTICS_LOST", &S::Txt_GameLost},
                                        {"KEY_STATISTICS_SHORTEST_TIME", &S::Txt_ShortestWinningTime},
                                        {"KEY_STATISTICS_AVG_TIME", &S::Txt_AvgWinningTime},
                                        {"KEY_STATISTICS_MOST_CARDS_LEFT", &S::Txt_MostCardsLeft},
                                        {"KEY_STATISTICS_AVG_CARDS_LEFT", &S::Txt_AvgCardsLeft},
                                        {"KEY_STATISTICS_WINS_WITHOUT_UNDO", &S::Txt_WinsWithoutUndo},
                                        {"KEY_STATISTICS_HIGH_SCORE", &S::Txt_HighScore},
                                        {"KEY_STATISTICS_AVG_SCORE", &S::Txt_AvgScore},
                                        {"KEY_STATISTICS_HIGHEST_RUN", &S::Txt_HighestCardRun},
                                        {"KEY_STATISTICS_HIGHEST_ORDERED_RUN", &S::Txt_HighestOrderedCardRun}},
                                       screen, &S::OnClickToggleGameTotal);
    screen.ToggleLevel = StatGroup(content, "Level", "KEY_STATISTICS_GROUP_LEVEL",
                                   {{"KEY_STATISTICS_STREAK_NOW", &S::Txt_LevelStreakNow},
                                    {"KEY_STATISTICS_STREAK_LONG", &S::Txt_LevelStreakLong}},
                                   screen, &S::OnClickToggleLevel);
    screen.ToggleDaily = StatGroup(content, "Daily", "KEY_STATISTICS_GROUP_DAILY",
                                   {{"KEY_STATISTICS_CROWNS", &S::Txt_Crowns},
                                    {"KEY_STATISTICS_TROPHIES", &S::Txt_Trophies},
                                    {"KEY_STATISTICS_STREAK_NOW", &S::Txt_DailyStreakNow},
                                    {"KEY_STATISTICS_STREAK_LONG", &S::Txt_DailyStreakLong}},
                                   screen, &S::OnClickToggleDaily);
    screen.ToggleWinning = StatGroup(content, "Winning", "KEY_STATISTICS_GROUP_WINNING",
                                     {{"KEY_STATISTICS_STREAK_NOW", &S::Txt_WinningStreakNow},
                                      {"KEY_STATISTICS_STREAK_LONG", &S::Txt_WinningStreakLong}},
                                     screen, &S::OnClickToggleWinning);
    screen.ToggleBattle = StatGroup(content, "Battle", "KEY_STATISTICS_GROUP_BATTLE",
                                    {{"KEY_STATISTICS_PVP_PLAYS", &S::Txt_PvpTotalPlay},
                                     {"KEY_STATISTICS_PVP_WIN_RATE", &S::Txt_PvpWinRate},
                                     {"KEY_STATISTICS_SURVIVAL_PLAYS", &S::Txt_SurvivalTotalPlay},
                                     {"KEY_STATISTICS_SURVIVAL_AVG_RANK", &S::Txt_SurvivalAvgRank}},
                                    screen, &S::OnClickToggleBattle);
    screen.ToggleTier = StatGroup(content, "Tier", "KEY_STATISTICS_GROUP_TIER",
                                  {{"KEY_STATISTICS_TIER", &S::Txt_Tier}, {"KEY_STATISTICS_STARS", &S::Txt_TotalStar}},
                                  screen, &S::OnClickToggleTier);

    // The offsets fit the button under the list. In portrait the list ends at -20 - 430 = -450 and
    // the button spans -464 to -536, inside a panel that ends at -550. In landscape the list ends
    // at -220 and the button spans -232 to -304, with the panel ending at -320.
    RectTransform& reset = uikit::Placed(*popup.panel, "Reset", {300, 72}, {0, -500}, {0, -268});
    uikit::TextButton(reset, "btn_red", "KEY_OPTION_STATISTICS_RESET", 28).onClick.AddListener([&screen] {
        screen.BtnClick_ClearStatisticsData();
    });
    // Hiding comes last, so the screen's fields are all wired before the popup can be shown again.
    popup.root->gameObject().SetActive(false);
    return screen;
}

Ctr_OptLanguageUi& OptionScreens::BuildLanguage(RectTransform& canvas) {
    optionlayout::Popup popup =
        optionlayout::MakePopup(canvas, "OptLanguageUi", "KEY_OPTION_LANGUAGE", {620, 700}, {760, 560});
    optionlayout::CloseOnTap(popup);
    auto& screen = popup.root->gameObject().AddComponent<Ctr_OptLanguageUi>();
    // Both shapes leave room for the title, which ends 98 below the panel's top. In portrait the
    // list's top is at -40 + 270 = 230, which is 120 below the edge at 350; in landscape it is 110
    // below.
    platform::ScrollRect& list = optionlayout::List(*popup.panel, {560, 540}, {680, 420}, {0, -40}, {0, -40});
    screen.TR_NodeGrid = list.content;
    RectTransform& pool = uikit::Fill(*popup.root, "Pool");
    // An inactive parent keeps the template out of sight and untappable although the template
    // itself stays active. The pool hangs on the root and not in the list, so the template never
    // takes up a row.
    pool.gameObject().SetActive(false);
    screen.TR_PoolItem = &pool;
    screen.PRF_LanguageItem = &LanguageItem(pool);
    popup.root->gameObject().SetActive(false);
    return screen;
}

Ctr_OptGameScoreUi& OptionScreens::BuildScores(RectTransform& canvas) {
    optionlayout::Popup popup = optionlayout::MakePopup(canvas, "OptGameScoreUi", "KEY_OPTION_SCORES");
    optionlayout::CloseOnTap(popup);
    auto& screen = popup.root->gameObject().AddComponent<Ctr_OptGameScoreUi>();
    // This screen receives the whole scroll view, whereas the language screen gets just the
    // content node.
    screen.Scroll_Record = &optionlayout::List(*popup.panel, {600, 940}, {1100, 500}, {0, -40}, {0, -40});
    RectTransform& pool = uikit::Fill(*popup.root, "Pool");
    pool.gameObject().SetActive(false);
    screen.TR_PoolItem = &pool;
    screen.PRF_RecordItem = &ScoreItem(pool);
    popup.root->gameObject().SetActive(false);
    return screen;
}

Ctr_OptHowToPlayUi& OptionScreens::BuildHowToPlay(RectTransform& canvas) {
    optionlayout::Popup popup = optionlayout::MakePopup(canvas, "OptHowToPlayUi", "KEY_OPTION_HOWTOPLAY");
    optionlayout::CloseOnTap(popup);
    auto& screen = popup.root->gameObject().AddComponent<Ctr_OptHowToPlayUi>();
    RectTransform& pages = uikit::Placed(*popup.panel, "Pages", {600, 860}, {0, -20}, {0, -20});
    // The pages do not scroll, so they cannot use the shared list helper and need their own
    // component to change size with the orientation.
    auto& shape = pages.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    shape.TR_OrientObject = &pages;
    shape.SizeDelta_Portait = {600, 860};
    // 940 leaves room for the arrows beside the text. The area ends 470 from the centre, while an
    // arrow's inner edge lies at 590 - 24 - 72 = 494. In landscape the two overlap in height, so a
    // wider area would run into the arrows.
    shape.SizeDelta_Landscape = {940, 460};
    constexpr int kPages = 4;
    // Pages are stored in reading order, so page 1 is entry 0. They all fill the same area and are
    // all active here, which leaves it to the screen to show one at a time. Raising kPages also
    // needs title and text terms for the added numbers.
    for (int i = 1; i <= kPages; ++i) screen.List_ObjPage.push_back(&Page(pages, i).gameObject());

    // The arrows sit in the bottom corners, under the page's text.
    RectTransform& left = uikit::Rect(*popup.panel, "Left", {0, 0}, {0, 0}, {24, 20}, {72, 72}, {0, 0});
    // The arrows are anchored to the panel's corners, so they follow its size in both orientations
    // without a resizing component.
    uikit::IconButton(left, "btn_blue", "icon_back").onClick.AddListener([&screen] { screen.OnClickLeft(); });
    RectTransform& right = uikit::Rect(*popup.panel, "Right", {1, 0}, {1, 0}, {-24, 20}, {72, 72}, {1, 0});
    uikit::IconButton(right, "btn_blue", "icon_play").onClick.AddListener([&screen] { screen.OnClickRight(); });
    popup.root->gameObject().SetActive(false);
    return screen;
}

Ctr_OptScoringUi& OptionScreens::BuildScoring(RectTransform& canvas) {
    optionlayout::Popup popup = optionlayout::MakePopup(canvas, "OptScoringUi", "KEY_OPTION_SCORING");
    optionlayout::CloseOnTap(popup);
    auto& screen = popup.root->gameObject().AddComponent<Ctr_OptScoringUi>();
    // The rules are a single text placed straight on this rectangle, with no scrolling. Resizing
    // the rectangle and fitting the font are therefore what makes the same text suit both
    // orientations.
    RectTransform& body = uikit::Placed(*popup.panel, "Rules", {580, 860}, {0, -30}, {0, -30});
    auto& shape = body.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    shape.TR_OrientObject = &body;
    shape.SizeDelta_Portait = {580, 860};
    shape.SizeDelta_Landscape = {1080, 480};
    uikit::Term(body, "KEY_SCORING_RULES", kBodyMax, colors::kInk, TextAnchor::UpperLeft, false);
    ReadableBody(*body.gameObject().GetComponent<platform::Text>());
    // Nothing fills the accumulated score: the screen explains the rules only.
    screen.lbl_VegasAccScore =
        &uikit::Label(uikit::Rect(body, "AccScore", {0, 0}, {1, 0}, {0, 0}, {0, 40}, {0.5f, 0}), "", 24);
    popup.root->gameObject().SetActive(false);
    return screen;
}
