// The game menu's layout: one panel that fits either orientation (the
// screen's shorter side is 720 units in both), over a dimmed board.

#include <string>

#include "app/ui/BackKeyHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GamePopupUi.h"
#include "ui/ScreenFit.h"
#include "ui/UiKit.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Sizes are in the same units as the 720-wide short side, so a 660-wide panel leaves 30 units free
// on each side of it.
constexpr Vector2 kPanel{660, 650};
constexpr Vector2 kWide{290, 112};  // the mode buttons
// Half the 290 width of kWide is 145, so a button centred at 155 starts 10 units from the panel's
// middle and ends at 300. That gives a gap of 20 between the columns and a margin of 30 to the
// panel's edge at 330; changing kWide.x or kPanel.x means working this out again.
constexpr float kColumn = 155;      // centre of the left and right columns

// A big mode button: face, icon on the left, caption; returns the button.
platform::Button& ModeButton(RectTransform& rect, const std::string& face, const std::string& icon,
                             const std::string& term, platform::Image** iconOut = nullptr,
                             platform::Text** captionOut = nullptr) {
    // The face image ends up on rect's own object, which is why BuildGameMenu can later fetch the
    // button background with GetComponent on that same object.
    platform::Button& button = uikit::Button(rect, face);
    platform::Image& image =
        uikit::Sprite(uikit::Rect(rect, "Icon", {0, 0.5f}, {0, 0.5f}, {16, 4}, {68, 68}, {0, 0.5f}), icon);
    image.preserveAspect = true;
    // The label stretches with the button but is narrowed and pushed right to clear the icon. On a
    // 290-wide button it is 186 wide and runs from 96 to 282, while the icon ends at 16 + 68 = 84.
    RectTransform& label = uikit::Rect(rect, "Label", {0, 0}, {1, 1}, {44, 4}, {-104, -16});
    uikit::Term(label, term, 28, Color::white(), TextAnchor::MiddleCenter, true);
    // Both out-pointers are optional. Callers pass them when the menu has to reach the icon and
    // caption again after the build, as the winning and daily buttons do; the others leave them
    // null.
    if (iconOut) *iconOut = &image;
    if (captionOut) *captionOut = label.gameObject().GetComponent<platform::Text>();
    return button;
}

// Positions count from the panel's centre with y upwards, so the rows at 150, 20 and -110 go down
// the panel. Their step of 130 leaves 18 units between buttons 112 high.
RectTransform& Place(RectTransform& panel, const char* name, float x, float y, Vector2 size = kWide) {
    return uikit::At(panel, name, {0.5f, 0.5f}, {x, y}, size);
}

// A locked form: greyed, with a padlock; a tap explains why.
platform::GameObject& LockedButton(RectTransform& rect, const std::string& icon, const std::string& term,
                                   std::function<void()> onTap) {
    platform::GameObject& locked = uikit::GreyedButton(rect, icon, term, 28, true);
    // The greyed form comes back as a bare object, so the Button that makes it react to taps is
    // added here and pointed at the object's own image. The caller's handler is moved in and lives
    // as long as the listener.
    auto& button = locked.AddComponent<platform::Button>();
    button.targetGraphic = locked.GetComponent<platform::Image>();
    button.onClick.AddListener(std::move(onTap));
    return locked;
}

}  // namespace

// Builds the whole hierarchy under one full-screen root, stores in the menu component the handles
// it needs at run time, and returns it hidden; showing it is left to the caller. The listeners
// keep references to menu and controller. The menu sits on the same root as the buttons, but the
// controller is a separate object and must outlive them.
Ctr_GamePopupUi& ClassicScreens::BuildGameMenu(platform::Transform& canvas, InGameMgr& controller) {
    RectTransform& root = uikit::Fill(canvas, "GamesPopupUi");
    uikit::Plain(root, colors::kShade, true);
    auto& menu = root.gameObject().AddComponent<Ctr_GamePopupUi>();
    root.gameObject().AddComponent<BackKeyHandler>();

    menu.Obj_PanBannerAdBG = &uikit::BannerBackdrop(root).gameObject();

    RectTransform& panel = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 30}, kPanel);
    panel.gameObject().AddComponent<FitInParent>();
    uikit::Sprite(panel, "popup_frame", true);
    RectTransform& title = uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -26}, {-160, 70}, {0.5f, 1});
    uikit::Term(title, "KEY_MENU_TITLE", 40, colors::kInk, TextAnchor::MiddleCenter, true);
    uikit::CloseButton(panel).onClick.AddListener([&menu] { menu.OnClickClose(); });

    // Row 1: winning deal and daily challenge, each with its locked form.
    RectTransform& winning = Place(panel, "WinningEnable", -kColumn, 150);
    ModeButton(winning, "btn_green", "icon_trophy", "KEY_GAMES_WINNING", &menu.Img_WinningIcon, &menu.Txt_Winning)
        .onClick.AddListener([&menu] { menu.OnClickWinningDeal(); });
    menu.Img_WinningBG = winning.gameObject().GetComponent<platform::Image>();
    menu.Obj_PanWinnginEnable = &winning.gameObject();
    // The locked form takes exactly the same spot as the enabled one, and neither is switched off
    // here. The two handles exist so that one of the pair can be shown and the other hidden; move
    // one form and the other has to move with it.
    menu.Obj_PanWinningDisable = &LockedButton(Place(panel, "WinningDisable", -kColumn, 150), "icon_trophy",
                                               "KEY_GAMES_WINNING", [&menu] { menu.OnClickDisableWinning(); });

    RectTransform& daily = Place(panel, "DailyEnable", kColumn, 150);
    platform::Button& dailyButton =
        ModeButton(daily, "btn_green", "icon_calendar", "KEY_GAMES_DAILY", &menu.Img_DailyIcon, &menu.Txt_Daily);
    // The condition is passed as a lambda, so the controller's pointer is read when the check runs
    // and not now. The daily screen can therefore still be null while this menu is being built.
    uikit::RequireScreen(dailyButton, [&controller] { return controller.UI_PanDailyChallenge != nullptr; });
    dailyButton.onClick.AddListener([&menu, &controller] {
        // The screen pointer is copied at the moment of the tap, and before the handler is called,
        // so the handler finds the controller's current screen in the menu and not a value from
        // build time.
        menu.Obj_DailyChallenge = controller.UI_PanDailyChallenge;
        menu.OnClickDailyChallenge();
    });
    menu.Img_DailyBG = daily.gameObject().GetComponent<platform::Image>();
    menu.Obj_PanDailyEnable = &daily.gameObject();
    menu.Obj_PanDailyDisable = &LockedButton(Place(panel, "DailyDisable", kColumn, 150), "icon_calendar",
                                             "KEY_GAMES_DAILY", [&menu] { menu.OnClickDisableDaily(); });

    // Row 2: level challenge and the battle lobby.
    platform::Button& level = ModeButton(Place(panel, "LevelChallenge", -kColumn, 20), "btn_blue", "icon_star_full",
                                         "KEY_GAMES_LEVEL");
    uikit::RequireScreen(level, [&controller] { return controller.UI_PanLevelChallenge != nullptr; });
    level.onClick.AddListener([&menu, &controller] {
        // This screen is opened right here and not through a field of the menu, hence the null
        // test of its own. The menu's handler runs afterwards, whether or not there was a screen
        // to show.
        if (controller.UI_PanLevelChallenge) controller.UI_PanLevelChallenge->SetActive(true);
        menu.OnClickLevelChallenge();
    });

    RectTransform& battleRect = Place(panel, "Battle", kColumn, 20);
    platform::Button& battle = ModeButton(battleRect, "btn_red", "icon_battle", "KEY_GAMES_BATTLE");
    uikit::RequireScreen(battle, [&controller] { return controller.UI_BattlePopup != nullptr; });
    battle.onClick.AddListener([&menu] { menu.OnClickBattle(); });
    menu.Obj_BattleButton = &battleRect.gameObject();
    // The badge is centred 6 units inside the button's top right corner. Being 34 wide, it reaches
    // 17 from its centre and so sticks out 11 units past both edges.
    RectTransform& notice = uikit::Rect(battleRect, "Notice", {1, 1}, {1, 1}, {-6, -6}, {34, 34});
    uikit::Sprite(notice, "badge");
    menu.Obj_Battle_Notice = &notice.gameObject();

    // Row 3: replay and new game, locked without a game on the board.
    RectTransform& retry = Place(panel, "RetryEnable", -kColumn, -110);
    ModeButton(retry, "btn_blue", "icon_undo", "KEY_GAMES_REPLAY").onClick.AddListener([&menu] { menu.OnClickReplay(); });
    menu.Obj_PanRetryEnable = &retry.gameObject();
    // Replay and new game share one handler for their locked forms, since the reason is the same
    // for both: there is no game to act on.
    menu.Obj_PanRetryDisable = &LockedButton(Place(panel, "RetryDisable", -kColumn, -110), "icon_undo",
                                             "KEY_GAMES_REPLAY", [&menu] { menu.OnClickDisableNoGame(); });

    RectTransform& fresh = Place(panel, "NewGameEnable", kColumn, -110);
    ModeButton(fresh, "btn_blue", "icon_play", "KEY_GAMES_NEWGAME").onClick.AddListener([&menu] { menu.OnClickNewGame(); });
    menu.Obj_PanNewGameEnable = &fresh.gameObject();
    menu.Obj_PanNewGameDisable = &LockedButton(Place(panel, "NewGameDisable", kColumn, -110), "icon_play",
                                               "KEY_GAMES_NEWGAME", [&menu] { menu.OnClickDisableNoGame(); });

    // Row 4: the other-games panel.
    RectTransform& other = Place(panel, "OtherGames", 0, -232, {320, 84});
    platform::Button& otherButton = uikit::TextButton(other, "btn_blue", "KEY_GAMES_OTHER", 26);
    uikit::RequireScreen(otherButton, [&controller] { return controller.Obj_PanOtherGamesPopupUi != nullptr; });
    otherButton.onClick.AddListener([&menu] { menu.OnClickOtherGames(); });
    menu.Obj_BtnOtherGame = &other.gameObject();

    // Hidden only after the handles and listeners are in place, so the first time the menu is
    // shown it is complete.
    root.gameObject().SetActive(false);
    return menu;
}
