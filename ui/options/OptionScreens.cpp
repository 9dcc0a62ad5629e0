// The options panel and the wiring of the options area: switches as rows
// with an on and an off face, the sign-in, the entries to the other screens,
// the support and privacy links, the banner strip.

#include "ui/options/OptionScreens.h"

#include "platform/scene/GameObject.h"
#include "app/ui/AutoDisable_N_OrientationScale.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "play/InGameMgr.h"
#include "ui/UiKit.h"
#include "ui/options/Ctr_OptGameScoreUi.h"
#include "ui/options/Ctr_OptHowToPlayUi.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptScoringUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/Ctr_OptionUi.h"
#include "ui/options/OptionLayout.h"
#include "ui/options/OrientationColumns.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

// Height in canvas units, shared by the row rectangles and both cell sizes of the grid. The switch
// faces (60) and the sign-in row (a button of 64 over a line of 22) are laid out to fit in it.
constexpr float kRowHeight = 96;

// The rows sit in a grid: one column in portrait, two side by side in
// landscape, so the switches and the first entries show without scrolling.
platform::ScrollRect& OptionList(RectTransform& panel) {
    // The widths must hold the columns: portrait 570 + 2 x 10 padding = 590 of 600, landscape 2 x
    // 530 + 12 + 2 x 10 = 1092 of 1100. In landscape four lines take 4 x 96 + 3 x 8 + 2 x 10 = 428
    // of the 500, so eight entries show at once.
    const Vector2 portrait{600, 940}, landscape{1100, 500};
    RectTransform& view = uikit::Placed(panel, "Scroll", portrait, {0, -40}, {0, -40});
    auto& shape = view.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
    shape.TR_OrientObject = &view;
    shape.SizeDelta_Portait = portrait;
    shape.SizeDelta_Landscape = landscape;
    view.gameObject().AddComponent<platform::RectMask2D>();
    uikit::Plain(view, {0, 0, 0, 0.06f}, true);
    // Anchored to the top edge with its pivot there, so the height the fitter gives it grows
    // downwards and the first row stays at the top.
    RectTransform& content = uikit::Rect(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto& grid = content.gameObject().AddComponent<platform::GridLayoutGroup>();
    grid.constraint = platform::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.spacing = {12, 8};
    grid.padding = {10, 10, 10, 10};
    grid.childAlignment = TextAnchor::UpperCenter;
    auto& columns = content.gameObject().AddComponent<OrientationColumns>();
    columns.grid = &grid;
    columns.portraitCell = {570, kRowHeight};
    columns.landscapeCell = {530, kRowHeight};
    // An Apply that runs on waking, before `grid` is set, returns without doing anything. This
    // call sets the cells at once instead of leaving them to the next LateUpdate.
    columns.Apply();
    auto& fitter = content.gameObject().AddComponent<platform::ContentSizeFitter>();
    fitter.verticalFit = platform::ContentSizeFitter::FitMode::PreferredSize;
    auto& scroll = view.gameObject().AddComponent<platform::ScrollRect>();
    scroll.content = &content;
    scroll.horizontal = false;
    scroll.movementType = platform::ScrollRect::MovementType::Clamped;
    return scroll;
}

RectTransform& Row(RectTransform& content, const std::string& name) {
    // A starting rectangle: the grid on the content places and sizes its children, so in landscape
    // the row becomes 530 wide.
    return uikit::Rect(content, name, {0, 1}, {0, 1}, {0, 0}, {570, kRowHeight}, {0, 1});
}

// A switch: the whole row is the button; its face on the right shows the state.
void SwitchRow(RectTransform& content, const std::string& name, const std::string& term,
               std::vector<platform::GameObject*>& onList, std::vector<platform::GameObject*>& offList,
               std::function<void()> tap) {
    RectTransform& row = Row(content, name);
    platform::Button& button = uikit::Button(row, "panel");
    button.onClick.AddListener(std::move(tap));
    // The text runs from 28 to the row's width less 172, the face from the width less 144. In a
    // row of 570 the text ends at 398 and the face covers 426 to 546.
    uikit::Term(uikit::Rect(row, "Label", {0, 0}, {1, 1}, {28, 0}, {-200, 0}, {0, 0.5f}), term, 30, colors::kInk,
                TextAnchor::MiddleLeft, true);
    // Both faces take the same place and both are left active here. They go into the caller's
    // lists, through which the panel has to show one and hide the other.
    RectTransform& on = uikit::Rect(row, "On", {1, 0.5f}, {1, 0.5f}, {-24, 0}, {120, 60}, {1, 0.5f});
    uikit::Sprite(on, "toggle_on");
    RectTransform& off = uikit::Rect(row, "Off", {1, 0.5f}, {1, 0.5f}, {-24, 0}, {120, 60}, {1, 0.5f});
    uikit::Sprite(off, "toggle_off");
    onList.push_back(&on.gameObject());
    offList.push_back(&off.gameObject());
}

platform::Button& ActionRow(RectTransform& content, const std::string& name, const std::string& term,
                            const std::string& face = "btn_blue") {
    RectTransform& row = Row(content, name);
    // Smaller than the cell by 40 x 8: 530 x 88 in portrait, 490 x 88 in landscape.
    RectTransform& area = uikit::Rect(row, "Button", {0, 0}, {1, 1}, {0, 0}, {-40, -8});
    return uikit::TextButton(area, face, term, 30);
}

void Opens(platform::Button& button, platform::GameObject* target, std::function<void()> before = {}) {
    // `before` is copied into the listener, but `target` is a plain pointer and has to outlive the
    // button. With a null target a tap still runs `before`.
    button.onClick.AddListener([target, before] {
        // Runs while the target is still hidden, so what it changes is in place when the screen
        // wakes.
        if (before) before();
        if (target) {
            // The last sibling is drawn on top, so the screen opened latest covers the others
            // under the same canvas.
            target->transform().SetAsLastSibling();
            target->SetActive(true);
        }
    });
}

}  // namespace

// Needs the other five screens built already: their pointers are dereferenced without a test,
// while `screens.option` is not read. The listeners hold `option` by reference, so the component
// must live as long as the buttons.
Ctr_OptionUi& OptionScreens::BuildOption(RectTransform& canvas, const OptionScreens& screens) {
    optionlayout::Popup popup = optionlayout::MakePopup(canvas, "OptionUi", "KEY_CODE_TITLE_OPTION");
    auto& option = popup.root->gameObject().AddComponent<Ctr_OptionUi>();
    platform::GameObject* root = &popup.root->gameObject();
    // The handler runs first, while the panel is still active, and the root is hidden after it.
    popup.close->onClick.AddListener([&option, root] {
        option.BtnClick_Close();
        root->SetActive(false);
    });
    option.Obj_BannerArea = &uikit::BannerBackdrop(*popup.root).gameObject();

    platform::ScrollRect& list = OptionList(*popup.panel);
    // A single entry, since one list is reshaped for both orientations instead of having a copy
    // for each. The other `List_` members filled here get one entry for the same reason.
    option.List_ScrollOption.push_back(&list);
    RectTransform& content = *list.content;

    SwitchRow(content, "Bgm", "KEY_OPTION_BGM", option.List_ObjBgmOn, option.List_ObjBgmOff,
              [&option] { option.BtnClick_Bgm(); });
    SwitchRow(content, "Sfx", "KEY_OPTION_SFX", option.List_ObjSfxOn, option.List_ObjSfxOff,
              [&option] { option.BtnClick_SFX(); });
    SwitchRow(content, "AutoHint", "KEY_OPTION_AUTOHINT", option.List_ObjAutoHintOn, option.List_ObjAutoHintOff,
              [&option] { option.BtnClick_AutoHint(); });
    SwitchRow(content, "Push", "KEY_OPTION_PUSH", option.List_ObjPushOn, option.List_ObjPushOff,
              [&option] { option.BtnClick_Push(); });

    // Wired without `Opens`: the tap goes to the panel's own handler, and the panel gets the
    // screen through `Obj_PanStatistics` below.
    platform::Button& statistics = ActionRow(content, "Statistics", "KEY_OPTION_STATISTICS");
    statistics.onClick.AddListener([&option] { option.OnClickStatistics(); });
    Opens(ActionRow(content, "Language", "KEY_OPTION_LANGUAGE"), &screens.language->gameObject(),
          [&option] { option.OnClickLanguage(); });
    // The sign-in, with a line under it that says per platform what it keeps.
    RectTransform& loginRow = Row(content, "Login");
    // 96 - 32 = 64 units tall and raised by 12, which leaves the bottom of the row to the 22-unit
    // platform line.
    RectTransform& loginArea = uikit::Rect(loginRow, "Button", {0, 0}, {1, 1}, {0, 12}, {-40, -32});
    platform::Button& login = uikit::TextButton(loginArea, "btn_green", "KEY_BUTTON_LOGIN", 30);
    login.onClick.AddListener([&option] { option.BtnClick_Login(); });
    option.List_BtnLogin.push_back(&login);
    // This line and the next one share one place and both start active; the panel picks between
    // them through the two platform lists.
    RectTransform& aos = uikit::Rect(loginRow, "PlatformAOS", {0, 0}, {1, 0}, {0, 0}, {0, 22}, {0.5f, 0});
    uikit::Term(aos, "KEY_OPTION_LOGIN_AOS", 16, colors::kMuted, TextAnchor::MiddleCenter);
    option.List_ObjPlatformAOS.push_back(&aos.gameObject());
    RectTransform& other = uikit::Rect(loginRow, "PlatformOther", {0, 0}, {1, 0}, {0, 0}, {0, 22}, {0.5f, 0});
    uikit::Term(other, "KEY_OPTION_LOGIN_OTHER", 16, colors::kMuted, TextAnchor::MiddleCenter);
    option.List_ObjPlatformIOS.push_back(&other.gameObject());

    platform::Button& theme = ActionRow(content, "Theme", "KEY_OPTION_THEME");
    theme.onClick.AddListener([&option] { option.OnClickTheme(); });
    // The test is handed over as a function, so each call looks up the game and its theme panel
    // afresh. Nothing needs to exist yet when the button is wired.
    uikit::RequireScreen(theme, [] {
        const InGameMgr* game = InGameMgr::Instance();
        return game && game->Obj_PanThemeUi;
    });
    // The cast is unchecked and relies on the button sitting on a RectTransform. Being a child of
    // the button, the dot follows its top right corner.
    RectTransform& dot = uikit::Rect(*static_cast<RectTransform*>(&theme.transform()), "Notice", {1, 1}, {1, 1},
                                     {-8, -6}, {28, 28}, {0.5f, 0.5f});
    uikit::Sprite(dot, "badge");
    option.Obj_ThemeNotice = &dot.gameObject();

    Opens(ActionRow(content, "HowToPlay", "KEY_OPTION_HOWTOPLAY"), &screens.howToPlay->gameObject(),
          [&option] { option.OnClickHowToPaly(); });
    // No `before` step for these two: a tap just brings the screen to the front and shows it.
    Opens(ActionRow(content, "Scores", "KEY_OPTION_SCORES"), &screens.scores->gameObject());
    Opens(ActionRow(content, "Scoring", "KEY_OPTION_SCORING"), &screens.scoring->gameObject());
    ActionRow(content, "Customer", "KEY_OPTION_CUSTOMER").onClick.AddListener([&option] {
        option.BtnClick_Customer();
    });
    ActionRow(content, "Privacy", "KEY_OPTION_PRIVACY").onClick.AddListener([&option] {
        option.BtnClick_Privacy();
    });

    option.Obj_PanStatistics = &screens.statistics->gameObject();
    popup.root->gameObject().SetActive(false);
    return option;
}

OptionScreens OptionScreens::Build(RectTransform& popupCanvas, InGameMgr& controller) {
    OptionScreens built;
    built.statistics = &BuildStatistics(popupCanvas);
    built.language = &BuildLanguage(popupCanvas);
    built.scores = &BuildScores(popupCanvas);
    built.howToPlay = &BuildHowToPlay(popupCanvas);
    built.scoring = &BuildScoring(popupCanvas);
    // Comes last because it reads the five pointers set above; `built.option` is still null during
    // the call.
    built.option = &BuildOption(popupCanvas, built);
    // The panel sits under the screens it opens.
    for (platform::GameObject* over :
         {&built.statistics->gameObject(), &built.language->gameObject(), &built.scores->gameObject(),
          &built.howToPlay->gameObject(), &built.scoring->gameObject()})
        over->transform().SetAsLastSibling();
    controller.Ui_Option = &built.option->gameObject();
    return built;
}
