// The level-challenge screen's layout: the chapter page between its arrows,
// the level to play with the tier icon, the chapter-list popup and the
// return buttons. One panel serves both orientations; the page keeps five
// columns of four rows (a chapter's 20 levels) in either.

#include <string>

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/ClassicScreens.h"
#include "ui/UiKit.h"
#include "ui/challenge/ChallengeArt.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeItemChapter.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// MakeLevelButton gives its root this same size, so the button and its grid cell agree.
constexpr Vector2 kCell{100, 100};
constexpr Vector2 kGap{12, 18};
constexpr int kColumns = 5;
// The page is exactly as large as its cells and the gaps between them: 5 * 100 + 4 * 12 = 548 wide
// and 4 * 100 + 3 * 18 = 454 high. A change here moves the page's edges, and the fixed offsets of
// the arrows beside it must follow.
constexpr Vector2 kPage{kColumns * kCell.x + (kColumns - 1) * kGap.x, 4 * kCell.y + 3 * kGap.y};

// Builds one level button and hands its parts to the item component. The screen keeps this
// function as PRF_Item and can call it in place of a prefab. The two looks hang under the root as
// UnLock and Lock, so each can be switched as a whole.
Ctr_LevelChallengeItem& MakeLevelButton(platform::Transform& parent) {
    RectTransform& rect = uikit::Rect(parent, "LevelItem", {0, 1}, {0, 1}, {0, 0}, kCell, {0, 1});
    // The clear image draws nothing but gives the button an area to hit over the whole cell,
    // whichever look is shown.
    platform::Image& hit = uikit::Plain(rect, Color::clear(), true);
    auto& item = rect.gameObject().AddComponent<Ctr_LevelChallengeItem>();
    auto& button = rect.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &hit;
    button.onClick.AddListener([&item] { item.BtnClick_Level(); });

    RectTransform& unlock = uikit::Fill(rect, "UnLock");
    RectTransform& glow = uikit::At(unlock, "NowLevelPTC", {0.5f, 0.5f}, {0, 0}, {150, 150});
    uikit::Sprite(glow, "fx_sparkle", false, {1.0f, 0.9f, 0.45f, 0.9f});
    item.Obj_NowLevelPTC = &glow.gameObject();
    item.img_Main = &challenge_art::Sprite(uikit::Fill(unlock, "Main"), "level_btn_1");
    for (const char* name : {"level_btn_1", "level_btn_2", "level_btn_3", "level_btn_4"})
        item.List_SprMain.push_back(challenge_art::Get(name));
    // The label is 20 shorter than the cell, so 80 high, and raised by 8, which leaves room for
    // the star at the bottom edge.
    item.lbl_Level = &uikit::Label(uikit::Rect(unlock, "Level", {0, 0}, {1, 1}, {0, 8}, {0, -20}), "", 38,
                                   Color::white(), TextAnchor::MiddleCenter, true);
    // Both stars share one spot and stay active here, so whatever fills in the button has to show
    // one and hide the other.
    RectTransform& clear = uikit::At(unlock, "ClearStar", {0.5f, 0}, {0, 16}, {40, 40});
    uikit::Sprite(clear, "icon_star_full");
    item.Obj_imgClearStar = &clear.gameObject();
    RectTransform& empty = uikit::At(unlock, "EmptyStar", {0.5f, 0}, {0, 16}, {40, 40});
    uikit::Sprite(empty, "icon_star_empty");
    item.Obj_imgEmptyStar = &empty.gameObject();
    item.Obj_PanUnLock = &unlock.gameObject();

    RectTransform& lock = uikit::Fill(rect, "Lock");
    challenge_art::Sprite(lock, "level_btn_locked");
    item.Img_Lock = &uikit::Sprite(uikit::At(lock, "Padlock", {0.5f, 0.5f}, {0, 2}, {54, 54}), "icon_lock");
    item.Obj_PanLock = &lock.gameObject();
    lock.gameObject().SetActive(false);

    RectTransform& hard = uikit::At(rect, "Hard", {0.5f, 1}, {0, 0}, {76, 28});
    uikit::Sprite(hard, "badge", true);
    uikit::Term(uikit::Fill(hard, "Label"), "KEY_LEVELCHALLENGE_HARD", 18, Color::white(), TextAnchor::MiddleCenter,
                true);
    item.Obj_Hard = &hard.gameObject();
    return item;
}

Ctr_LevelChallengeItemChapter& MakeChapterEntry(platform::Transform& parent) {
    RectTransform& rect = uikit::Rect(parent, "ChapterItem", {0, 1}, {0, 1}, {0, 0}, {520, 84}, {0, 1});
    platform::Image& face = uikit::Sprite(rect, "panel_dark", true);
    face.raycastTarget = true;
    auto& entry = rect.gameObject().AddComponent<Ctr_LevelChallengeItemChapter>();
    auto& button = rect.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &face;
    button.onClick.AddListener([&entry] { entry.BtnClick_Level(); });
    RectTransform& selected = uikit::Fill(rect, "Selected");
    uikit::Sprite(selected, "panel", true, colors::kGold);
    entry.Obj_PanSelected = &selected.gameObject();
    // The row splits at 72% of its 520 width, at 374.4. The name runs from 24 to that point and
    // the count from there to 496, which leaves a margin of 24 at both ends.
    RectTransform& name = uikit::Rect(rect, "Chapter", {0, 0}, {0.72f, 1}, {24, 0}, {-24, 0}, {0, 0.5f});
    entry.LZP_Chapter = &uikit::Term(name, "KEY_LEVELCHALLENGE_CHAPTER_NAME", 28, Color::white(),
                                     TextAnchor::MiddleLeft, true);
    entry.lbl_Chapter = name.gameObject().GetComponent<platform::Text>();
    entry.lbl_Collect = &uikit::Label(uikit::Rect(rect, "Collect", {0.72f, 0}, {1, 1}, {0, 0}, {-24, 0}, {0, 0.5f}),
                                      "", 26, Color::white(), TextAnchor::MiddleRight, true);
    // White reads on the dark face and ink on the gold of Selected, so the text colour has to
    // change together with Obj_PanSelected.
    entry.ColorText_UnSelect = Color::white();
    entry.ColorText_Selected = colors::kInk;
    return entry;
}

// A return button on one side of the page: its face and the current chapter's number.
platform::GameObject& ReturnButton(RectTransform& parent, const char* name, float x, platform::Image*& image,
                                   platform::Text*& text, Ctr_LevelChallengeUi& screen) {
    // The sign of x picks the side in both layouts: 220 gives (220, -400) in the tall panel and
    // (500, -60) in the wide one, where the button stands outside the chapter arrow.
    RectTransform& rect = uikit::Placed(parent, name, {120, 76}, {x, -400}, {x > 0 ? 500.0f : -500.0f, -60});
    platform::Button& button = uikit::Button(rect, "btn_green");
    // The face is fetched after uikit::Button has put it on the object. image and text are
    // references, so this fills the screen's own fields.
    image = rect.gameObject().GetComponent<platform::Image>();
    text = &uikit::Label(uikit::Fill(rect, "Number"), "1", 34, Color::white(), TextAnchor::MiddleCenter, true);
    // The number alone reads as a level: the caption says it takes you back.
    uikit::Term(uikit::At(rect, "Caption", {0.5f, 0}, {0, -18}, {220, 30}), "KEY_LEVELCHALLENGE_CURRENT_CHAPTER", 22,
                colors::kInk, TextAnchor::MiddleCenter, true);
    button.onClick.AddListener([&screen] { screen.OnClickMoveCurrentChapter(); });
    rect.gameObject().SetActive(false);
    return rect.gameObject();
}

// The popup fills the root instead of the panel, so its shade covers the whole screen and catches
// taps meant for the page below.
void BuildChapterList(RectTransform& root, Ctr_LevelChallengeUi& screen) {
    RectTransform& popup = uikit::Fill(root, "ChapterList");
    uikit::Plain(popup, colors::kShade, true);
    RectTransform& box = uikit::At(popup, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 640});
    uikit::Sprite(box, "popup_frame", true);
    uikit::Term(uikit::Rect(box, "Title", {0, 1}, {1, 1}, {0, -26}, {-160, 64}, {0.5f, 1}),
                "KEY_LEVELCHALLENGE_CHAPTER_LIST", 34, colors::kInk, TextAnchor::MiddleCenter, true);
    uikit::CloseButton(box, 64).onClick.AddListener([&screen] { screen.OnClickCloseSelectChapterUI(); });

    // The view is inset to 540 by 480 and lowered by 30, so its top lies 110 below the box's,
    // clear of the title that ends at 90. Rows of 520 fit into it with 20 to spare.
    RectTransform& view = uikit::Rect(box, "Scroll", {0, 0}, {1, 1}, {0, -30}, {-60, -160});
    auto& scroll = uikit::VerticalScrollList(view, 0.08f, 8, 10);
    screen.Scroll_Chapter = &scroll;
    screen.PRF_ItemChapter = &MakeChapterEntry;
    screen.List_ObjPanChapter.push_back(&popup.gameObject());
    popup.gameObject().SetActive(false);
}

}  // namespace

// Builds the object tree from the root down, storing the parts in the controller as they are made,
// and returns the controller with the root hidden. The click handlers hold a reference to the
// controller, which lives on the root above their buttons.
Ctr_LevelChallengeUi& ClassicScreens::BuildLevelChallenge(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "LevelChallengeUi");
    uikit::Plain(root, colors::kShade, true);
    auto& screen = root.gameObject().AddComponent<Ctr_LevelChallengeUi>();
    root.gameObject().AddComponent<BackKeyHandler>();

    RectTransform& panel = uikit::OrientedPanel(root, {680, 1060}, {1180, 660}, {0, 30}, {0, 10});
    uikit::CloseButton(panel).onClick.AddListener([&screen] { screen.OnClickClose(); });
    RectTransform& title = uikit::Placed(panel, "Title", {520, 70}, {0, 450}, {0, 275});
    screen.List_LPZChapterName.push_back(
        &uikit::Term(title, "KEY_LEVELCHALLENGE_CHAPTER_NAME", 40, colors::kInk, TextAnchor::MiddleCenter, true));

    // The level to play, with the tier icon, and the chapter-list button.
    RectTransform& info = uikit::Placed(panel, "LevelInfo", {300, 80}, {-150, 360}, {-380, 210});
    platform::Image& tier =
        uikit::Plain(uikit::Rect(info, "Tier", {0, 0.5f}, {0, 0.5f}, {0, 0}, {66, 80}, {0, 0.5f}), Color::white());
    tier.preserveAspect = true;
    screen.List_rImgTier.push_back(&tier);
    screen.List_LPZLevel.push_back(&uikit::Term(uikit::Rect(info, "Level", {0, 0}, {1, 1}, {40, 0}, {-80, 0}),
                                                "KEY_LEVELCHALLENGE_LEVEL", 32, colors::kInk, TextAnchor::MiddleCenter,
                                                true));
    RectTransform& listButton = uikit::Placed(panel, "ChapterListButton", {240, 76}, {170, 360}, {380, 210});
    uikit::TextButton(listButton, "btn_blue", "KEY_LEVELCHALLENGE_CHAPTER_LIST", 26)
        .onClick.AddListener([&screen] { screen.BtnClick_Chapter(); });

    // The page: a frame placed per orientation, the sliding page inside it.
    RectTransform& frame = uikit::Placed(panel, "PageFrame", kPage, {0, -20}, {0, -60});
    // The slide needs a transform of its own, because the frame's position belongs to the
    // orientation. The CanvasGroup sits here too, so its alpha applies to the level buttons and
    // the coming-soon notice together.
    RectTransform& page = uikit::Fill(frame, "PanStage");
    screen.RTR_PanStage = &page;
    screen.CVG_PanStage = &page.gameObject().AddComponent<platform::CanvasGroup>();
    // The buttons get their own parent because the grid lays out its children as cells; the
    // coming-soon notice would otherwise take a place among them.
    RectTransform& items = uikit::Fill(page, "ItemRoot");
    auto& grid = items.gameObject().AddComponent<platform::GridLayoutGroup>();
    grid.cellSize = kCell;
    grid.spacing = kGap;
    grid.constraint = platform::GridLayoutGroup::Constraint::FixedColumnCount;
    // With five columns fixed, 20 buttons fill four rows and the page exactly; a 21st would start
    // a fifth row below it.
    grid.constraintCount = kColumns;
    screen.TR_ItemRoot = &items;
    // An inactive parent hides whatever is parked in it, and it lies outside the grid, so spare
    // buttons take no cell.
    RectTransform& pool = uikit::Fill(root, "ItemPool");
    pool.gameObject().SetActive(false);
    screen.Pool_Item = &pool;
    screen.PRF_Item = &MakeLevelButton;
    RectTransform& soon = uikit::At(page, "ComingSoon", {0.5f, 0.5f}, {0, 0}, {560, 120});
    uikit::Sprite(soon, "panel_dark", true);
    uikit::Term(soon, "KEY_LEVELCHALLENGE_COMING_SOON", 40, colors::kGold, TextAnchor::MiddleCenter, true);
    screen.Obj_TxtComingSoon = &soon.gameObject();
    soon.gameObject().SetActive(false);

    // The chapter arrows beside the page.
    RectTransform& left = uikit::Placed(panel, "ChapterLeft", {64, 96}, {-314, -20}, {-380, -60});
    uikit::IconButton(left, "btn_blue", "icon_back").onClick.AddListener([&screen] { screen.BtnClick_Chapter_Left(); });
    screen.List_ObjChapterLeft.push_back(&left.gameObject());
    RectTransform& right = uikit::Placed(panel, "ChapterRight", {64, 96}, {314, -20}, {380, -60});
    uikit::IconButton(right, "btn_blue", "icon_play").onClick.AddListener([&screen] { screen.BtnClick_Chapter_Right(); });
    screen.List_ObjChapterRight.push_back(&right.gameObject());

    screen.Obj_BtnMoveLeft =
        &ReturnButton(panel, "MoveCurrentLeft", -220, screen.Img_BtnMoveLeft, screen.Txt_BtnMoveLeft, screen);
    screen.Obj_BtnMoveRight =
        &ReturnButton(panel, "MoveCurrentRight", 220, screen.Img_BtnMoveRight, screen.Txt_BtnMoveRight, screen);

    BuildChapterList(root, screen);
    root.gameObject().SetActive(false);
    return screen;
}
