// The HUD's layout: a top bar and a bottom menu per orientation (portrait
// 720 units wide, landscape 1280 wide, the shorter side 720), and the battle
// widgets shared by both.

#include <string>

#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/BoardCameraFit.h"
#include "play/GameBoard.h"
#include "play/InGameMgr.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/ScreenFit.h"
#include "ui/UiKit.h"
#include "ui/WorldBoxBackdrop.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Sizes of one copy.
struct HudMetrics {
    // Picks between the two hand-placed layouts in the builders below; the other fields are plain
    // sizes.
    bool landscape;
    float topHeight, bottomHeight;
    Vector2 button;    // bottom-menu button
    float slotWidth;   // one bottom-menu slot
    int labelSize;     // bottom-menu captions
};

// Six slots need 6 * 118 = 708 of the 720 units in portrait, so a wider slot or a seventh one
// would not fit.
constexpr HudMetrics kPortrait{false, 176, 156, {104, 84}, 118, 20};
// Here six slots take 6 * 128 = 768 units, well inside even the 960 of a 4:3 window.
constexpr HudMetrics kLandscape{true, 98, 98, {86, 58}, 128, 17};
// The landscape top row: mode panel, time and score, tier icon side by side.
constexpr float kLandscapeRowWidth = 1120;

// A small dot or pill with a number or a word, at the top-right of a button.
platform::GameObject& Badge(RectTransform& parent, const std::string& name, Vector2 size, platform::Text** text,
                            const std::string& term = "") {
    // The pivot is the badge's centre, so it straddles the button's corner instead of sitting
    // inside it.
    RectTransform& rect = uikit::Rect(parent, name, {1, 1}, {1, 1}, {-4, -2}, size, {0.5f, 0.5f});
    uikit::Sprite(rect, "badge", true);
    RectTransform& label = uikit::Fill(rect, "Text", 3);
    // A term wins over the text pointer, which is then left untouched. With neither, the badge
    // stays a bare dot.
    if (!term.empty()) {
        uikit::Term(label, term, static_cast<int>(size.y * 0.5f), Color::white(), TextAnchor::MiddleCenter, true);
    } else if (text) {
        *text = &uikit::Label(label, "", static_cast<int>(size.y * 0.62f), Color::white(), TextAnchor::MiddleCenter,
                              true);
    }
    return rect.gameObject();
}

// One slot of the bottom menu: returns its rectangle (button area above, caption below).
RectTransform& Slot(RectTransform& bar, const std::string& name, int index, int count, const HudMetrics& m) {
    // Centres the slots on the bar. With six slots of 118 the middle is 2.5, so index 0 lands at
    // -295, index 2 at -59 and index 5 at 295.
    const float x = (static_cast<float>(index) - (static_cast<float>(count) - 1) * 0.5f) * m.slotWidth;
    return uikit::At(bar, name, {0.5f, 0.5f}, {x, 0}, {m.slotWidth, m.bottomHeight});
}

RectTransform& ButtonArea(RectTransform& slot, const HudMetrics& m) {
    // Each call makes a new rectangle at the same place, which is how the greyed twin and the
    // badges come to lie exactly on the button. In portrait the centre is 42 + 16 = 58 below the
    // slot's top, leaving 16 units above the button.
    return uikit::At(slot, "Button", {0.5f, 1}, {0, -m.button.y * 0.5f - (m.landscape ? 8 : 16)}, m.button);
}

void Caption(RectTransform& slot, const std::string& term, const HudMetrics& m) {
    // In landscape the bar is the window's bottom edge: the caption sits clear
    // of it (letters of every language), under the button.
    RectTransform& rect = uikit::Rect(slot, "Caption", {0, 0}, {1, 0}, {0, m.landscape ? 18.0f : 24.0f},
                                      {-6, static_cast<float>(m.labelSize) + 8});
    // The sizes are tight in landscape: the button ends 98 - 8 - 58 = 32 units above the bar's
    // bottom, and the caption box, 25 high around 18, reaches 30.5. A larger label or button would
    // make them meet.
    uikit::Term(rect, term, m.labelSize, colors::kCream, TextAnchor::MiddleCenter, true);
}

// A button of the bottom menu with its greyed twin at the same place.
struct SlotButton {
    // The button is always filled in by MenuButton; greyed stays null unless a twin was asked for,
    // so callers should read it only then.
    platform::Button* button = nullptr;
    platform::GameObject* greyed = nullptr;
};

SlotButton MenuButton(RectTransform& slot, const std::string& face, const std::string& icon, const HudMetrics& m,
                      bool withGreyedTwin) {
    SlotButton result;
    RectTransform& area = ButtonArea(slot, m);
    result.button = &uikit::IconButton(area, face, icon);
    if (withGreyedTwin) {
        RectTransform& twin = ButtonArea(slot, m);
        // ButtonArea names each rectangle "Button", so the twin is renamed to tell the two apart.
        twin.gameObject().SetName("Greyed");
        result.greyed = &uikit::GreyedButton(twin, icon, "", m.labelSize, false);
    }
    return result;
}

// A soft gold halo behind a button (the game-menu and theme highlights).
platform::GameObject& Halo(RectTransform& slot, const HudMetrics& m) {
    // Shares ButtonArea's centre and is 18 units larger each way, so 9 show on every side. The two
    // position formulas must change together. Callers create the halo before the button so that it
    // lies behind.
    RectTransform& rect = uikit::At(slot, "Light", {0.5f, 1}, {0, -m.button.y * 0.5f - (m.landscape ? 8 : 16)},
                                    {m.button.x + 18, m.button.y + 18});
    uikit::Sprite(rect, "panel", true, {1.0f, 0.84f, 0.35f, 0.85f});
    return rect.gameObject();
}

// Runs once per orientation and adds one entry to each HUD list it touches. BuildHud calls it for
// portrait first, so index 0 is portrait and index 1 landscape throughout; a push left out or
// doubled would put the lists out of step.
void BuildTopBar(RectTransform& parent, const HudMetrics& m, Ctr_GameMainUi& hud, platform::GameObject* tierScreen) {
    RectTransform& bar = uikit::Rect(parent, "TopMenu", {0, 1}, {1, 1}, {0, 0}, {0, m.topHeight}, {0.5f, 1});
    uikit::Plain(bar, colors::kBar, true);
    uikit::Plain(uikit::Rect(bar, "Rim", {0, 0}, {1, 0}, {0, 0}, {0, 3}, {0.5f, 0}), {1.0f, 0.84f, 0.35f, 0.55f});
    hud.List_ObjTopMenu.push_back(&bar.gameObject());
    // The landscape row needs kLandscapeRowWidth units; a narrower window
    // (4:3) shows it scaled down, a wider one spreads it out.
    RectTransform& row = m.landscape ? uikit::Fill(bar, "Row") : bar;
    if (m.landscape) row.gameObject().AddComponent<FitWidthRow>().designWidth = kLandscapeRowWidth;

    // The four mode panels share the top-left corner.
    const Vector2 panelPos{24, m.landscape ? -20.0f : -18.0f};
    // In landscape the parts just fit the 1120-unit row: the panel spans 24 to 424, time and score
    // 440 to 960, and the tier icon 1028 to 1098. Widening one means moving its neighbours or
    // raising kLandscapeRowWidth.
    const Vector2 panelSize{m.landscape ? 400.0f : 470.0f, 56};
    // The panels are left on here and lie on top of each other, so the HUD has to keep just the
    // current mode's panel active.
    auto panel = [&](const char* name) -> RectTransform& {
        return uikit::Rect(row, name, {0, 1}, {0, 1}, panelPos, panelSize, {0, 1});
    };
    const int titleSize = m.landscape ? 30 : 34;

    RectTransform& tutorial = panel("PanTutorial");
    uikit::Term(tutorial, "KEY_HUD_TUTORIAL", titleSize, colors::kGold, TextAnchor::MiddleLeft, true);
    hud.List_ObjPanTutorial.push_back(&tutorial.gameObject());

    RectTransform& level = panel("PanLevel");
    RectTransform& levelText = uikit::Rect(level, "Level", {0, 0}, {0, 1}, {0, 0}, {240, 0}, {0, 0.5f});
    hud.List_LZP_Level.push_back(&uikit::Term(levelText, "KEY_HUD_LEVEL", titleSize, colors::kGold,
                                              TextAnchor::MiddleLeft, true));
    // Starts 12 units after the 240-wide level text and ends at 348, inside the narrower landscape
    // panel of 400.
    RectTransform& hard = uikit::Rect(level, "HardLevel", {0, 0.5f}, {0, 0.5f}, {252, 0}, {96, 40}, {0, 0.5f});
    uikit::Sprite(hard, "btn_red", true);
    uikit::Term(uikit::Fill(hard, "Text", 4), "KEY_HUD_HARD", 20, Color::white(), TextAnchor::MiddleCenter, true);
    hud.HardLevelIcon.push_back(&hard.gameObject());
    hud.List_ObjPanLevelChallenge.push_back(&level.gameObject());

    RectTransform& daily = panel("PanDaily");
    RectTransform& calendar = uikit::Rect(daily, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0}, {48, 48}, {0, 0.5f});
    uikit::Sprite(calendar, "icon_calendar").preserveAspect = true;
    // The pivot is the centre, so moving by 30 and narrowing by 60 keeps the right edge and starts
    // the date 60 units in, past the 48-unit calendar. The win rate and the score below use the
    // same half-and-whole pattern, starting at 260 and 230.
    RectTransform& date = uikit::Rect(daily, "Date", {0, 0}, {1, 1}, {30, 0}, {-60, 0});
    hud.List_LZP_Daily.push_back(&uikit::Term(date, "KEY_HUD_DAILY", titleSize - 4, colors::kGold,
                                              TextAnchor::MiddleLeft, true));
    hud.List_ObjPanDailyChallenge.push_back(&daily.gameObject());

    RectTransform& winning = panel("PanWinning");
    RectTransform& winTitle = uikit::Rect(winning, "Title", {0, 0}, {0, 1}, {0, 0}, {250, 0}, {0, 0.5f});
    uikit::Term(winTitle, "KEY_HUD_WINNING", titleSize - 4, colors::kGold, TextAnchor::MiddleLeft, true);
    RectTransform& winRate = uikit::Rect(winning, "WinRate", {0, 0}, {1, 1}, {130, 0}, {-260, 0});
    hud.List_Txt_Winning.push_back(&uikit::Label(winRate, "", 22, colors::kCream, TextAnchor::MiddleLeft));
    hud.List_ObjPanWinningChallenge.push_back(&winning.gameObject());

    // Time and score.
    RectTransform& info = m.landscape
                              ? uikit::Rect(row, "PlayInfo", {0, 1}, {0, 1}, {440, -20}, {520, 56}, {0, 1})
                              : uikit::Rect(row, "PlayInfo", {0, 1}, {0, 1}, {24, -88}, {560, 64}, {0, 1});
    hud.Obj_PlayInfo.push_back(&info.gameObject());
    RectTransform& timeCaption = uikit::Rect(info, "TimeCaption", {0, 0}, {0, 1}, {0, 0}, {70, 0}, {0, 0.5f});
    uikit::Term(timeCaption, "KEY_HUD_TIME", 20, colors::kMuted, TextAnchor::MiddleLeft, true);
    RectTransform& timeValue = uikit::Rect(info, "Time", {0, 0}, {0, 1}, {72, 0}, {130, 0}, {0, 0.5f});
    platform::Text& time = uikit::Label(timeValue, "00:00", m.landscape ? 32 : 36, Color::white(),
                                        TextAnchor::MiddleLeft, true);
    // The battle clock shows hundredths: a new value every frame.
    time.drawCharactersApart = true;
    // The same label goes into two lists, so a change made through either one shows on the same
    // clock.
    hud.Txt_Time.push_back(&time);
    hud.List_Txt_Time.push_back(&time);
    RectTransform& scoreValue = uikit::Rect(info, "Score", {0, 0}, {1, 1}, {115, 0}, {-230, 0});
    platform::LocalizedText& score =
        uikit::Term(scoreValue, "KEY_HUD_SCORE", m.landscape ? 32 : 36, Color::white(), TextAnchor::MiddleLeft, true);
    // Gives the term a value from the start, so the score reads zero before the first update.
    score.SetParameter("SCORE", "0");
    hud.List_LZP_Score.push_back(&score);
    // The score is registered twice as well, as a localized term and as the Text that draws it.
    // This relies on Term placing its Text on scoreValue itself.
    hud.List_Txt_Score.push_back(scoreValue.gameObject().GetComponent<platform::Text>());
    hud.tr_ScorePivot.push_back(&uikit::At(scoreValue, "ScorePivot", {0.3f, 0.5f}, {0, 0}, {1, 1}));

    // The tier icon opens the tier screen.
    const Vector2 tierSize = m.landscape ? Vector2{70, 84} : Vector2{106, 128};
    RectTransform& tier = uikit::Rect(row, "Tier", {1, 1}, {1, 1}, {-22, m.landscape ? -6.0f : -20.0f}, tierSize,
                                      {1, 1});
    // This transparent image fills the whole tier rectangle and serves as the button's target
    // graphic. The visible icon is a separate child, still without a sprite at this point.
    platform::Image& hit = uikit::Plain(tier, Color::clear(), true);
    auto& tierButton = tier.gameObject().AddComponent<platform::Button>();
    tierButton.targetGraphic = &hit;
    tierButton.pressedScale = 0.93f;
    platform::Image& icon = uikit::Plain(uikit::Fill(tier, "Icon"), Color::white());
    icon.preserveAspect = true;
    hud.List_rImgTier.push_back(&icon);
    // tierScreen is captured by value because it is a parameter and would be gone by the time of a
    // click; hud is a reference to a component that stays. A null screen still leaves the HUD told
    // of the click.
    tierButton.onClick.AddListener([&hud, tierScreen] {
        hud.OnClickTier();
        if (tierScreen) tierScreen->SetActive(true);
    });
}

// Like BuildTopBar, this runs once per orientation and adds one entry per list, portrait first.
// Both copies call the same controller, so a click does the same in either.
void BuildBottomMenu(RectTransform& parent, const HudMetrics& m, Ctr_GameMainUi& hud, InGameMgr& controller) {
    RectTransform& bar = uikit::Rect(parent, "BottomMenu", {0, 0}, {1, 0}, {0, 0}, {0, m.bottomHeight}, {0.5f, 0});
    uikit::Plain(bar, colors::kBar, true);
    uikit::Plain(uikit::Rect(bar, "Rim", {0, 1}, {1, 1}, {0, 0}, {0, 3}, {0.5f, 1}), {1.0f, 0.84f, 0.35f, 0.55f});
    hud.List_PanBottomMenuRoot.push_back(&bar.gameObject());
    constexpr int kSlots = 6;

    // Hint.
    RectTransform& hintSlot = Slot(bar, "Hint", 0, kSlots, m);
    // The button and its greyed twin go into separate lists at the same index, so the HUD can swap
    // one for the other.
    SlotButton hint = MenuButton(hintSlot, "btn_blue", "icon_hint", m, true);
    hint.button->onClick.AddListener([&controller] { controller.OnClickShowHint(); });
    hud.List_ObjBtnHint.push_back(&hint.button->gameObject());
    hud.List_ObjHintDisable.push_back(hint.greyed);
    Caption(hintSlot, "KEY_HUD_HINT", m);

    // Undo, with its counter and the undo-for-an-ad badge.
    RectTransform& undoSlot = Slot(bar, "Undo", 1, kSlots, m);
    SlotButton undo = MenuButton(undoSlot, "btn_blue", "icon_undo", m, true);
    undo.button->onClick.AddListener([&controller] { controller.OnClickUndo(); });
    hud.List_ObjBtnUndo.push_back(&undo.button->gameObject());
    hud.List_ObjUndoDisable.push_back(undo.greyed);
    // A third rectangle over the button, created after the button and its twin. As a separate
    // object it keeps the badges visible whichever of the two is showing.
    RectTransform& badgeHost = ButtonArea(undoSlot, m);
    badgeHost.gameObject().SetName("Badges");
    // Badge fills this in through the pointer, so the label can only be pushed after the call on
    // the next line.
    platform::Text* count = nullptr;
    hud.List_ObjUndoCount.push_back(&Badge(badgeHost, "UndoCount", {40, 40}, &count));
    hud.List_TxtUndoCount.push_back(count);
    // Shares its corner with the counter, so the two are meant to take turns. Its label is a fixed
    // term, hence no text pointer.
    hud.List_ObjUndoAD.push_back(&Badge(badgeHost, "UndoAD", {58, 34}, nullptr, "KEY_HUD_UNDO_AD"));
    Caption(undoSlot, "KEY_HUD_UNDO", m);

    // The game menu, highlighted while no game is on.
    RectTransform& gamesSlot = Slot(bar, "Games", 2, kSlots, m);
    // Has to be created before the button, or it would cover the button instead of glowing around
    // it.
    hud.List_ObjGameLight.push_back(&Halo(gamesSlot, m));
    SlotButton games = MenuButton(gamesSlot, "btn_green", "icon_play", m, false);
    // The HUD hears of the click before the menu opens. The controller's pointer is read at the
    // click, not now, so the popup may be assigned after the HUD is built.
    games.button->onClick.AddListener([&hud, &controller] {
        hud.OnClickGamesBtn();
        if (controller.Obj_PanGamesPopupUi) controller.Obj_PanGamesPopupUi->SetActive(true);
    });
    Caption(gamesSlot, "KEY_HUD_GAMES", m);

    // Theme shop and options: their screens come later.
    RectTransform& themeSlot = Slot(bar, "Theme", 3, kSlots, m);
    hud.List_ObjThemeLight.push_back(&Halo(themeSlot, m));
    SlotButton theme = MenuButton(themeSlot, "btn_blue", "icon_theme", m, false);
    // Passes a test instead of its result, so the answer can change once the controller is given
    // its theme panel after this build.
    uikit::RequireScreen(*theme.button, [&controller] { return controller.Obj_PanThemeUi != nullptr; });
    theme.button->onClick.AddListener([&hud, &controller] {
        hud.OnClickThemeBtn();
        if (controller.Obj_PanThemeUi) controller.Obj_PanThemeUi->SetActive(true);
    });
    Caption(themeSlot, "KEY_HUD_THEME", m);

    RectTransform& optionSlot = Slot(bar, "Options", 4, kSlots, m);
    SlotButton option = MenuButton(optionSlot, "btn_blue", "icon_options", m, false);
    uikit::RequireScreen(*option.button, [&controller] { return controller.Ui_Option != nullptr; });
    option.button->onClick.AddListener([&hud, &controller] {
        hud.OnClickOptionBtn();
        if (controller.Ui_Option) controller.Ui_Option->SetActive(true);
    });
    RectTransform& optionDot = ButtonArea(optionSlot, m);
    optionDot.gameObject().SetName("Notice");
    // With neither a term nor a text pointer, Badge leaves a plain dot.
    hud.Obj_Option_Notify.push_back(&Badge(optionDot, "Dot", {28, 28}, nullptr));
    Caption(optionSlot, "KEY_HUD_OPTIONS", m);

    // The battle lobby.
    RectTransform& battleSlot = Slot(bar, "Battle", 5, kSlots, m);
    // The whole slot is registered, so hiding it takes the button, caption and dot away together.
    // The other slots have fixed positions and do not close the gap.
    hud.Obj_BattleButton.push_back(&battleSlot.gameObject());
    SlotButton battle = MenuButton(battleSlot, "btn_red", "icon_battle", m, false);
    uikit::RequireScreen(*battle.button, [&controller] { return controller.UI_BattlePopup != nullptr; });
    // Unlike the menu, theme and options buttons, this one leaves the opening to the controller's
    // ShowBattleMode instead of activating the popup itself.
    battle.button->onClick.AddListener([&hud, &controller] {
        hud.OnClickBattle();
        controller.ShowBattleMode();
    });
    RectTransform& battleDot = ButtonArea(battleSlot, m);
    battleDot.gameObject().SetName("Notice");
    hud.Obj_Battle_Notify.push_back(&Badge(battleDot, "Dot", {28, 28}, nullptr));
    Caption(battleSlot, "KEY_HUD_BATTLE", m);
}

// The battle widgets, one of each, placed to suit both orientations.
void BuildBattleWidgets(RectTransform& root, Ctr_GameMainUi& hud, InGameMgr& controller) {
    // Behind the opponent board, wherever the camera fit placed it.
    RectTransform& board = uikit::At(root, "PvpGameBoard", {0.5f, 0.5f}, {0, 0}, {420, 150});
    uikit::Sprite(board, "panel_dark", true);
    // Checked once, while building: the controller needs its opponent board by now, or the panel
    // gets no backdrop component and keeps its 420x150 at the centre.
    if (controller.pvpGameBoard) {
        auto& backdrop = board.gameObject().AddComponent<WorldBoxBackdrop>();
        backdrop.target = &controller.pvpGameBoard->transform();
        // The box is left, bottom, width and height, taken from the board's limits: the width is
        // twice the half width, the height top minus bottom. It uses the camera fit's own
        // constants, so a change to the board's extent carries over.
        backdrop.box = {-BoardCameraFit::kBoardHalfWidth, BoardCameraFit::kBoardBottom, 2 * BoardCameraFit::kBoardHalfWidth,
                        BoardCameraFit::kBoardTop - BoardCameraFit::kBoardBottom};
        backdrop.margin = 6;
    }
    hud.Obj_Pvp_GameBoard = &board.gameObject();
    board.gameObject().SetActive(false);

    RectTransform& lost = uikit::At(root, "PvpDisconnected", {0.5f, 0.5f}, {0, 0}, {360, 90});
    uikit::Sprite(lost, "panel_dark", true);
    uikit::Term(uikit::Fill(lost, "Text", 12), "KEY_HUD_DISCONNECTED", 28, Color::white(), TextAnchor::MiddleCenter,
                true);
    hud.Obj_Pvp_Disconnected = &lost.gameObject();
    lost.gameObject().SetActive(false);

    // The top-right corner under the bar: the Survival HUD's column takes the left edge.
    RectTransform& grade = uikit::Rect(root, "BattleGrade", {1, 1}, {1, 1}, {-20, -190}, {84, 84}, {1, 1});
    static constexpr const char* kGrades[] = {"icon_battle_bronze", "icon_battle_silver", "icon_battle_gold",
                                              "icon_battle_platinum"};
    // The order fixes the list indices: bronze 0, silver 1, gold 2, platinum 3. The icons share
    // one rectangle, so only one should be on, and each sprite name doubles as its object's name.
    for (const char* sprite : kGrades) {
        RectTransform& icon = uikit::Fill(grade, sprite);
        platform::Image& image = uikit::Plain(icon, Color::white());
        image.SetSprite(platform::render::SpriteLibrary::Instance().GetSprite("Atlas/UI/PopupUIAtlas", sprite));
        image.preserveAspect = true;
        hud.List_ObjGradeIcon.push_back(&icon.gameObject());
    }
    hud.Obj_BattleGrade = &grade.gameObject();
    grade.gameObject().SetActive(false);

    RectTransform& undo = uikit::Rect(root, "BattleUndo", {1, 0}, {1, 0}, {-24, 200}, {150, 84}, {1, 0});
    platform::Button& undoButton = uikit::Button(undo, "btn_blue");
    // The mode is looked up at each click, since this one button serves two battle modes with
    // different undo calls. In other modes a click does nothing.
    undoButton.onClick.AddListener([&controller] {
        if (controller.NowGameMode == AppDefine::GameMode::Battle_Survival)
            controller.OnClickUndo();
        else if (controller.NowGameMode == AppDefine::GameMode::Battle_PVP)
            controller.OnClickPVPUndo();
    });
    uikit::Sprite(uikit::Rect(undo, "Icon", {0, 0.5f}, {0, 0.5f}, {14, 0}, {54, 54}, {0, 0.5f}), "icon_undo");
    // On the 150-unit button this gives a box of 70 from 74 to 144, just right of the icon, which
    // spans 14 to 68. The "-0" stands there until a price is set.
    hud.Txt_BattleUndoPrice = &uikit::Label(uikit::Rect(undo, "Price", {0, 0}, {1, 1}, {34, 0}, {-80, -10}), "-0", 30,
                                            Color::white(), TextAnchor::MiddleCenter, true);
    hud.Btn_BattleUndo = &undoButton;
    // Sits on the button's root, so a change of its alpha fades the face, icon and price as one.
    hud.CavGrp_BattleUndoBtn = &undo.gameObject().AddComponent<platform::CanvasGroup>();
    undo.gameObject().SetActive(false);

    // Not switched off like the other widgets here; it shows nothing because its text starts
    // empty.
    RectTransform& seed = uikit::Rect(root, "DealInfo", {0, 0.5f}, {0, 0.5f}, {12, 0}, {300, 120}, {0, 0.5f});
    hud.txtSeed = &uikit::Label(seed, "", 16, {1, 1, 1, 0.8f}, TextAnchor::MiddleLeft);
    hud.txtSeed->resizeTextForBestFit = false;
}

}  // namespace

// The HUD component is added first because the builders below register their widgets in it. The
// controller must outlive the HUD, as the click handlers keep a reference to it; tierScreen may be
// null.
Ctr_GameMainUi& ClassicScreens::BuildHud(platform::Transform& canvas, InGameMgr& controller,
                                         platform::GameObject* tierScreen) {
    RectTransform& root = uikit::Fill(canvas, "GameMainUi");
    auto& hud = root.gameObject().AddComponent<Ctr_GameMainUi>();

    // Both top bars sit under one group, so the stage clear fades them together.
    RectTransform& tops = uikit::Fill(root, "TopBar");
    hud.CVG_TopBar = &tops.gameObject().AddComponent<platform::CanvasGroup>();
    RectTransform& portraitTop = uikit::Fill(tops, "Portrait");
    RectTransform& landscapeTop = uikit::Fill(tops, "Landscape");
    BuildTopBar(portraitTop, kPortrait, hud, tierScreen);
    BuildTopBar(landscapeTop, kLandscape, hud, tierScreen);
    // Ties the two copies to the window's shape; the bars exist twice, while the battle widgets
    // are built once for both.
    uikit::OrientationCopies(tops.gameObject(), portraitTop.gameObject(), landscapeTop.gameObject());

    // The bottom menus get a group of their own, outside the top bars' CanvasGroup, so they do not
    // fade with them.
    RectTransform& bottoms = uikit::Fill(root, "BottomMenu");
    RectTransform& portraitBottom = uikit::Fill(bottoms, "Portrait");
    RectTransform& landscapeBottom = uikit::Fill(bottoms, "Landscape");
    BuildBottomMenu(portraitBottom, kPortrait, hud, controller);
    BuildBottomMenu(landscapeBottom, kLandscape, hud, controller);
    uikit::OrientationCopies(bottoms.gameObject(), portraitBottom.gameObject(), landscapeBottom.gameObject());

    BuildBattleWidgets(root, hud, controller);
    return hud;
}
