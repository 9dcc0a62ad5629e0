/*
 * Creates the battle screens as object trees under a canvas and connects them to the code that
 * drives them. Each builder follows the same course: make a full-size root, add the controlling
 * component, point its fields at the labels, images and objects it will change, bind any buttons
 * to its click handlers, then switch the root off and return the component. Build runs the
 * builders, stores the results in the game controller and the match hooks, and fills the
 * match-start entries that are still empty. Nothing here shows a screen, so each one stays hidden
 * until other code activates its root.
 */
#include "ui/battle/BattleScreens.h"

#include <string>

#include "app/ui/AnimEventListener.h"
#include "app/ui/BackKeyHandler.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/LoadingIcon.h"
#include "app/ui/UiFactory.h"
#include "app/util/GameUtils.h"
#include "battle/MatchManager.h"
#include "battle/PvpGameHooks.h"
#include "battle/PvpMode.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_BattleLoadingUI.h"
#include "ui/battle/Ctr_BattleOverPopup.h"
#include "ui/battle/Ctr_BattleUI.h"
#include "ui/battle/Ctr_PvpStartNotice.h"
#include "ui/battle/Ctr_SurvivalStartNotice.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
using platform::Vector2;
namespace colors = uikit::colors;

namespace {

constexpr const char* kPopupAtlas = "Atlas/UI/PopupUIAtlas";

// Looks the sprite up by name in the popup atlas and adds the image to the rect's own object.
// Keeping the aspect means the rect is a limit and not the drawn size: a picture twice as wide as
// high in a 170 by 170 rect is drawn 170 by 85. With raycastTarget off, the picture takes no
// clicks from what lies behind it.
platform::Image& PopupSprite(RectTransform& rect, const std::string& name) {
    auto& image = rect.gameObject().AddComponent<platform::Image>();
    image.SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(kPopupAtlas, name));
    image.preserveAspect = true;
    image.raycastTarget = false;
    return image;
}

// A mode entry: a framed button with the mode's name, its statistics line
// when open, the unlock condition and a padlock when locked.
struct Entry {
    // These point at components on the entry's own scene objects. The struct only carries them
    // from ModeEntry to BuildLobby, which copies each into the matching lobby field, so it may go
    // out of scope afterwards.
    platform::CanvasGroup* group = nullptr;
    platform::Button* button = nullptr;
    platform::Text* status = nullptr;
    platform::Text* lock = nullptr;
    platform::GameObject* lockImage = nullptr;
};

// Builds one entry and returns its changeable parts unset: both text lines are empty and the
// padlock is left active, so the lobby has to put the entry into its open or locked state. The
// click handler is left to the caller, since the two modes call different lobby methods.
Entry ModeEntry(RectTransform& panel, const char* name, const char* term, const char* face, Vector2 portrait,
                Vector2 landscape) {
    Entry entry;
    RectTransform& rect = uikit::Placed(panel, name, {560, 180}, portrait, landscape);
    entry.group = &rect.gameObject().AddComponent<platform::CanvasGroup>();
    entry.button = &uikit::Button(rect, face);
    uikit::Sprite(uikit::Rect(rect, "Icon", {0, 0.5f}, {0, 0.5f}, {28, 0}, {110, 110}, {0, 0.5f}), "icon_battle");
    uikit::Term(uikit::Rect(rect, "Title", {0, 0.5f}, {1, 1}, {160, -8}, {-180, -16}, {0, 1}), term, 40,
                Color::white(), TextAnchor::MiddleLeft, true);
    entry.status = &uikit::Label(uikit::Rect(rect, "Status", {0, 0}, {1, 0.5f}, {160, 10}, {-180, -10}, {0, 0}), "",
                                 28, Color::white(), TextAnchor::MiddleLeft, false);
    // Takes exactly the same rect as the status line, the lower half of the button to the right of
    // the icon. Only one of the two texts should be filled or visible at a time, or they print
    // over each other.
    entry.lock = &uikit::Label(uikit::Rect(rect, "Lock", {0, 0}, {1, 0.5f}, {160, 10}, {-180, -10}, {0, 0}), "", 26,
                               colors::kCream, TextAnchor::MiddleLeft, false);
    RectTransform& padlock = uikit::Rect(rect, "LockImg", {1, 0.5f}, {1, 0.5f}, {-28, 0}, {72, 72}, {1, 0.5f});
    uikit::Sprite(padlock, "icon_lock");
    entry.lockImage = &padlock.gameObject();
    return entry;
}

// The lobby's way into the scene's match modes (MatchManager's PvP and
// Survival modes), unless something else filled the entries.
void DefaultMatchEntries() {
    // The entry is a shared slot that is filled only while empty. A handler installed earlier
    // therefore wins, and building the screens again does not replace it.
    if (!BattleMatchEntry::StartPvp())
        BattleMatchEntry::StartPvp() = [](BattleMatchEntry::ResultCallback done) {
            // The mode is looked up at each start and not when the slot is filled, so the handler
            // uses whatever mode the match manager holds at that moment. The cast gives null both
            // for an unset mode and for one of another type.
            auto* mode = dynamic_cast<PvpMode*>(MatchManager::Instance().pvpMode);
            if (!mode) {
                LUMO_LOG_ERROR("BattleScreens: no PvP mode in the match manager");
                return;
            }
            // The callback is captured by value because the match result can arrive after this
            // handler has returned. It may be empty, hence the test. The result code crosses as
            // its plain integer value, so renumbering MatchResultCode changes what receivers of
            // the callback see.
            mode->StartPVP([done](MatchResultCode code) {
                if (done) done(static_cast<int>(code));
            });
        };
    if (!BattleMatchEntry::StartSurvival())
        BattleMatchEntry::StartSurvival() = [](BattleMatchEntry::ResultCallback done) {
            auto* mode = dynamic_cast<SurvivalMode*>(MatchManager::Instance().survivalMode);
            if (!mode) {
                LUMO_LOG_ERROR("BattleScreens: no Survival mode in the match manager");
                return;
            }
            mode->StartSurvival([done](MatchResultCode code) {
                if (done) done(static_cast<int>(code));
            });
        };
}

}  // namespace

// Lays the lobby out for both orientations: the paired positions passed to Placed are portrait
// first, then landscape. Portrait stacks grade, season, the two modes and the bottom buttons in
// one column; landscape puts grade and season at x -300 and the modes and buttons on the right.
// When resizing a block, check both: the entries are 180 high and 200 apart, which leaves a gap of
// 20 in each layout.
Ctr_BattleUI& BattleScreens::BuildLobby(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, Ctr_BattleUI::kObjectName);
    uikit::Plain(root, colors::kShade, true);
    auto& lobby = root.gameObject().AddComponent<Ctr_BattleUI>();
    root.gameObject().AddComponent<BackKeyHandler>();

    RectTransform& panel = uikit::OrientedPanel(root, {660, 1140}, {1220, 660}, {0, 10}, {0, 0});
    // Capturing the local reference by reference is sound here: it binds to the component itself,
    // not to the local name, and the button sits under the same root as that component. The other
    // handlers in these builders rely on the same thing.
    uikit::CloseButton(panel).onClick.AddListener([&lobby] { lobby.OnClickClose(); });
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -26}, {-180, 70}, {0.5f, 1}), "KEY_BATTLE_TITLE", 44,
                colors::kInk, TextAnchor::MiddleCenter, true);

    // The grade: badge, points, the gauge inside the band, the weekly rank.
    RectTransform& grade = uikit::Placed(panel, "Grade", {580, 270}, {0, 320}, {-300, 110});
    uikit::Sprite(grade, "panel", true, {1, 1, 1, 0.92f});
    RectTransform& badges = uikit::Rect(grade, "Grades", {0, 0.5f}, {0, 0.5f}, {20, 20}, {170, 170}, {0, 0.5f});
    // The four badges lie on top of each other and only grade 1 starts active, so a change of
    // grade must switch the old one off as well. The list counts from 0 while grades count from 1:
    // grade 3 is listGrades[2].
    for (int g = 1; g <= 4; ++g) {
        RectTransform& badge = uikit::Fill(badges, "Grade" + std::to_string(g));
        PopupSprite(badge, std::string(GameUtils::BattleGradeSpriteName(g)));
        badge.gameObject().SetActive(g == 1);
        lobby.listGrades.push_back(&badge.gameObject());
    }
    uikit::Term(uikit::Rect(grade, "PointCaption", {0, 1}, {1, 1}, {210, -26}, {-230, 40}, {0, 1}),
                "KEY_BATTLE_POINT", 24, colors::kMuted, TextAnchor::MiddleLeft, true);
    lobby.txtUserPoint = &uikit::Label(uikit::Rect(grade, "Point", {0, 1}, {1, 1}, {210, -64}, {-230, 56}, {0, 1}),
                                       "0", 44, colors::kInk, TextAnchor::MiddleLeft, true);
    RectTransform& bar = uikit::Rect(grade, "Gauge", {0, 1}, {1, 1}, {210, -134}, {-236, 30}, {0, 1});
    uikit::Sprite(bar, "progress_bg", true);
    platform::Image& fill = uikit::Sprite(uikit::Fill(bar, "Fill", 4), "progress_fill");
    // The fill amount only crops the picture in Filled mode; the horizontal method with origin 0
    // makes it grow from the left. It starts at 0, so the gauge looks empty until the lobby sets a
    // share of the band, such as 0.5 for halfway.
    fill.type = platform::Image::Type::Filled;
    fill.fillMethod = platform::Image::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.SetFillAmount(0);
    lobby.imgGradeExp = &fill;
    uikit::Term(uikit::Rect(grade, "RankCaption", {0, 0}, {0.6f, 0}, {210, 22}, {-210, 44}, {0, 0}),
                "KEY_BATTLE_WEEKLY_RANK", 26, colors::kInk, TextAnchor::MiddleLeft, true);
    lobby.txtWeeklyRank = &uikit::Label(uikit::Rect(grade, "Rank", {0.6f, 0}, {1, 0}, {0, 22}, {-30, 44}, {0, 0}),
                                        "--", 30, colors::kInk, TextAnchor::MiddleLeft, true);
    // Placed at the start of the rank text, where the "--" stands, and hidden at first. Both begin
    // at 0.6 of the panel width, which is 348 of 580.
    RectTransform& spin = uikit::Rect(grade, "RankLoading", {0.6f, 0}, {0.6f, 0}, {24, 44}, {40, 40});
    uikit::Sprite(spin, "fx_sparkle", false, colors::kGold);
    lobby.loadingIcon = &spin.gameObject().AddComponent<LoadingIcon>();
    spin.gameObject().SetActive(false);

    // The season: its period and the time left.
    RectTransform& season = uikit::Placed(panel, "Season", {580, 150}, {0, 100}, {-300, -130});
    uikit::Sprite(season, "panel_dark", true);
    lobby.Txt_SeasonTime = &uikit::Label(uikit::Rect(season, "Period", {0, 0.45f}, {1, 1}, {0, 0}, {-40, 0}),
                                         "", 26, Color::white(), TextAnchor::MiddleLeft, false);
    lobby.Txt_SeasonReset = &uikit::Label(uikit::Rect(season, "Reset", {0, 0}, {1, 0.45f}, {0, 0}, {-40, 0}), "",
                                          26, Color::white(), TextAnchor::MiddleLeft, false);
    // Shown while the weekly board cannot be had, over the empty countdown row.
    RectTransform& retry = uikit::Rect(season, "Retry", {1, 0}, {1, 0}, {-16, 8}, {190, 60}, {1, 0});
    uikit::TextButton(retry, "btn_green", "KEY_BATTLE_RETRY", 26).onClick.AddListener([&lobby] {
        lobby.OnClickRetry();
    });
    lobby.Obj_RetryBtn = &retry.gameObject();
    retry.gameObject().SetActive(false);

    // The two modes.
    Entry pvp = ModeEntry(panel, "PvpEntry", "KEY_BATTLE_PVP", "btn_blue", {0, -110}, {300, 130});
    pvp.button->onClick.AddListener([&lobby] { lobby.OnClickPVP(); });
    lobby.cavgrpPvp = pvp.group;
    lobby.txtPvpStatus = pvp.status;
    lobby.txtPvpLock = pvp.lock;
    lobby.Obj_PvpLockImg = pvp.lockImage;
    Entry survival = ModeEntry(panel, "SurvivalEntry", "KEY_BATTLE_SURVIVAL", "btn_green", {0, -310}, {300, -70});
    survival.button->onClick.AddListener([&lobby] { lobby.OnClickSurvival(); });
    lobby.cavgrpSurvival = survival.group;
    lobby.txtSurvivalStatus = survival.status;
    lobby.txtSurvivalLock = survival.lock;
    lobby.Obj_SurvivalLockImg = survival.lockImage;

    // The leaderboard and the last season's result.
    RectTransform& ranking = uikit::Placed(panel, "Ranking", {270, 84}, {-145, -470}, {160, -250});
    uikit::TextButton(ranking, "btn_blue", "KEY_BATTLE_RANKING", 28).onClick.AddListener([&lobby] {
        lobby.OnClickRanking();
    });
    RectTransform& last = uikit::Placed(panel, "LastSeason", {270, 84}, {145, -470}, {440, -250});
    uikit::TextButton(last, "btn_green", "KEY_BATTLE_LAST_SEASON", 28).onClick.AddListener([&lobby] {
        lobby.OnClickLastResult();
    });
    // The field holds the whole button object, because the lobby shows or hides the button and not
    // just its label. It starts hidden.
    lobby.Obj_LastWeekRankBtn = &last.gameObject();
    last.gameObject().SetActive(false);

    root.gameObject().SetActive(false);
    return lobby;
}

// Builds one overlay for both modes: two sets of texts fill the same box, and the spinner and
// close button are shared. Both sets are left active, so whoever opens the overlay must leave on
// only the one for the current mode.
Ctr_BattleLoadingUI& BattleScreens::BuildLoading(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, Ctr_BattleLoadingUI::kObjectName);
    uikit::Plain(root, colors::kShade, true);
    auto& overlay = root.gameObject().AddComponent<Ctr_BattleLoadingUI>();
    root.gameObject().AddComponent<BackKeyHandler>();

    RectTransform& box = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 0}, {580, 400});
    uikit::Sprite(box, "popup_frame", true);
    uikit::CloseButton(box).onClick.AddListener([&overlay] { overlay.OnClickClose(); });
    // A PvP match waits for one opponent, a Survival room for several players.
    auto content = [&](const char* name, const char* title, const char* waiting) -> platform::GameObject& {
        RectTransform& rect = uikit::Fill(box, name);
        uikit::Term(uikit::Rect(rect, "Title", {0, 1}, {1, 1}, {0, -40}, {-140, 64}, {0.5f, 1}), title, 40,
                    colors::kInk, TextAnchor::MiddleCenter, true);
        uikit::Term(uikit::At(rect, "Matching", {0.5f, 0}, {0, 60}, {500, 50}), waiting, 30, colors::kInk,
                    TextAnchor::MiddleCenter, false);
        return rect.gameObject();
    };
    overlay.Obj_Pvp = &content("Pvp", "KEY_BATTLE_PVP", "KEY_BATTLE_MATCHING");
    overlay.Obj_Survival = &content("Survival", "KEY_BATTLE_SURVIVAL", "KEY_BATTLE_MATCHING_SURVIVAL");
    RectTransform& spin = uikit::At(box, "Spinner", {0.5f, 0.5f}, {0, -10}, {120, 120});
    uikit::Sprite(spin, "fx_sparkle", false, colors::kGold);
    overlay.spinner = &spin.gameObject().AddComponent<LoadingIcon>();
    root.gameObject().SetActive(false);
    return overlay;
}

// Builds the notice that sets the player against the opponent, with a plate for each. The canvas
// group is on the root, so fading it takes the shade and the panel together.
Ctr_PvpStartNotice& BattleScreens::BuildPvpNotice(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, Ctr_PvpStartNotice::kObjectName);
    uikit::Plain(root, {0, 0, 0, 0.35f}, true);
    auto& notice = root.gameObject().AddComponent<Ctr_PvpStartNotice>();
    notice.animEvtListener = &root.gameObject().AddComponent<AnimEventListener>();
    notice.fade = &root.gameObject().AddComponent<platform::CanvasGroup>();

    RectTransform& panel = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 0}, {700, 300});
    notice.panel = &panel;
    // The icon and label parameters are references to pointers, so each call writes straight into
    // the notice's own fields. Both plates start with the grade 1 badge and an empty name, to be
    // replaced once the players are known. The plate's rect is returned for the slide list.
    auto plate = [&](const char* name, float x, platform::Image*& icon, platform::Text*& label, Color tint) {
        RectTransform& rect = uikit::At(panel, name, {0.5f, 0.5f}, {x, 0}, {290, 280});
        uikit::Sprite(rect, "panel", true, tint);
        icon = &PopupSprite(uikit::Rect(rect, "Grade", {0.5f, 1}, {0.5f, 1}, {0, -18}, {150, 150}, {0.5f, 1}),
                            std::string(GameUtils::BattleGradeSpriteName(1)));
        label = &uikit::Label(uikit::Rect(rect, "Name", {0, 0}, {1, 0}, {0, 26}, {-30, 60}, {0.5f, 0}), "", 30,
                              colors::kInk, TextAnchor::MiddleCenter, true);
        return &rect;
    };
    RectTransform* mine = plate("Me", -195, notice.imgMyBattleGrade, notice.txtMyName, {0.86f, 0.93f, 1, 1});
    RectTransform* other = plate("Other", 195, notice.imgOtherBattleGrade, notice.txtOtherName, {1, 0.88f, 0.88f, 1});
    // Pairs each plate with an offset towards its own side, left for the player and right for the
    // opponent. The signs must match the plates' x positions of -195 and 195, or the plates would
    // cross each other.
    notice.slides = {{mine, {-600, 0}}, {other, {600, 0}}};
    // Added after the plates so that it draws over them. The plates are 290 wide and centred 195
    // from the middle, which leaves a gap of 100, while this label is 120 wide and reaches 10 into
    // each.
    uikit::Label(uikit::At(panel, "Vs", {0.5f, 0.5f}, {0, 0}, {120, 100}), "VS", 64, colors::kGold,
                 TextAnchor::MiddleCenter, true);
    root.gameObject().SetActive(false);
    return notice;
}

Ctr_SurvivalStartNotice& BattleScreens::BuildSurvivalNotice(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, Ctr_SurvivalStartNotice::kObjectName);
    uikit::Plain(root, {0, 0, 0, 0.35f}, true);
    auto& notice = root.gameObject().AddComponent<Ctr_SurvivalStartNotice>();
    notice.animEvtListener = &root.gameObject().AddComponent<AnimEventListener>();
    notice.fade = &root.gameObject().AddComponent<platform::CanvasGroup>();

    RectTransform& panel = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 260});
    uikit::Sprite(panel, "panel_dark", true);
    notice.panel = &panel;
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -30}, {-40, 70}, {0.5f, 1}), "KEY_BATTLE_SURVIVAL",
                48, colors::kGold, TextAnchor::MiddleCenter, true);
    // Starts empty; the notice writes the text with the number of players through this pointer.
    notice.txtPlayerCount = &uikit::Label(uikit::Rect(panel, "Count", {0, 0}, {1, 0}, {0, 50}, {-40, 70}, {0.5f, 0}),
                                          "", 36, Color::white(), TextAnchor::MiddleCenter, true);
    root.gameObject().SetActive(false);
    return notice;
}

// Used twice, for the win and the lose banner, so the object name comes from the caller and not
// from a constant of the class.
Ctr_BattleOverPopup& BattleScreens::BuildOverBanner(platform::Transform& canvas, const char* name) {
    RectTransform& root = uikit::Fill(canvas, name);
    uikit::Plain(root, {0, 0, 0, 0.25f}, true);  // the board waits under the banner
    auto& banner = root.gameObject().AddComponent<Ctr_BattleOverPopup>();
    banner.fade = &root.gameObject().AddComponent<platform::CanvasGroup>();
    RectTransform& panel = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 60}, {520, 260});
    banner.panel = &panel;
    // No sprite is set here. The aspect is kept so that whatever picture is assigned later fits
    // the 520 by 260 panel without being stretched.
    auto& image = panel.gameObject().AddComponent<platform::Image>();
    image.preserveAspect = true;
    image.raycastTarget = false;
    banner.img = &image;
    root.gameObject().SetActive(false);
    return banner;
}

CheckNetworkPopup& BattleScreens::BuildNetworkPopup(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "CheckNetworkPopup");
    uikit::Plain(root, colors::kShade, true);
    auto& popup = root.gameObject().AddComponent<CheckNetworkPopup>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& box = uikit::At(root, "Panel", {0.5f, 0.5f}, {0, 0}, {560, 380});
    uikit::Sprite(box, "popup_frame", true);
    uikit::Term(uikit::Rect(box, "Title", {0, 1}, {1, 1}, {0, -36}, {-60, 64}, {0.5f, 1}), "KEY_NETWORK_TITLE", 38,
                colors::kInk, TextAnchor::MiddleCenter, true);
    uikit::Term(uikit::At(box, "Message", {0.5f, 0.5f}, {0, 10}, {480, 120}), "KEY_NETWORK_MESSAGE", 28,
                colors::kInk, TextAnchor::MiddleCenter, false);
    uikit::TextButton(uikit::At(box, "Ok", {0.5f, 0}, {0, 70}, {240, 84}), "btn_green", "KEY_CODE_BUTTON_OK", 30)
        .onClick.AddListener([&popup] { popup.OnClickClose(); });
    root.gameObject().SetActive(false);
    return popup;
}

BattleScreens BattleScreens::Build(platform::Transform& popupCanvas, InGameMgr& controller) {
    BattleScreens built;
    // The matching overlay and the no-network popup also come over the battle
    // result screen (its New Battle and rematch buttons), so they have a
    // canvas above it.
    RectTransform& overResults = UiFactory::MakeCanvas("BattleOverResults", kOverResultsOrder);
    built.lobby = &BuildLobby(popupCanvas);
    built.loading = &BuildLoading(overResults);
    built.pvpNotice = &BuildPvpNotice(popupCanvas);
    built.survivalNotice = &BuildSurvivalNotice(popupCanvas);
    built.overWin = &BuildOverBanner(popupCanvas, "BattleOverWin");
    built.overLose = &BuildOverBanner(popupCanvas, "BattleOverLose");
    // A popup already held by the controller is kept, and then built.network is not assigned, so
    // users of the returned struct must check it before use. The controller stores this one as a
    // game object, unlike the screens below, which it holds by component.
    if (!controller.UI_CheckNetworkPopup) {
        built.network = &BuildNetworkPopup(overResults);
        controller.UI_CheckNetworkPopup = &built.network->gameObject();
    }
    controller.UI_BattlePopup = built.lobby;
    controller.UI_BattleLoading = built.loading;
    controller.uiPvpStartNotice = built.pvpNotice;
    controller.uiSurvivalStartNotice = built.survivalNotice;
    controller.UI_BattleOverWin = built.overWin;
    controller.UI_BattleOverLose = built.overLose;
    // Gives the match hooks the same overlay the controller holds, so both act on one object. It
    // has to come after BuildLoading has set the pointer.
    PvpHooks::SetOverlay(built.loading);
    DefaultMatchEntries();
    return built;
}
