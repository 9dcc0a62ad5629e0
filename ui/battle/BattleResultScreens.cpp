// The battle result screen, the battle rankings and the season result popup,
// built into the game scene on a canvas of their own above the classic
// popups (the season popup on top: it may open over the result screen).
// Each panel is placed per orientation: portrait stacks its two blocks,
// landscape sets them side by side.

#include "ui/battle/BattleResultScreens.h"

#include "app/ui/AnimEventListener.h"
#include "app/ui/BackKeyHandler.h"
#include "app/ui/UiFactory.h"
#include "app/util/SpriteManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "play/InGameMgr.h"
#include "play/InGameScene.h"
#include "ui/RankRow.h"
#include "ui/UiKit.h"
#include "ui/battle/Ctr_BattleRankItems.h"
#include "ui/battle/Ctr_BattleRankingUi.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_BattleSeasonResultPopup.h"
#include "ui/battle/GradeChangeAnim.h"
#include "ui/battle/PvpResultMatch.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;
namespace colors = uikit::colors;

namespace {

constexpr int kCanvasOrder = 110;  // over the classic popups (100)
constexpr float kRowHeight = 60;

// A picture of the popup atlas into `image` (left empty when the atlas lacks it).
void SpriteManagerFill(platform::Image& image, const std::string& spriteName) {
    image.SetColor({1, 1, 1, 0});  // empty until the picture is there
    // The callback holds a reference to image, so the image has to exist when the sprite arrives.
    // A null sprite leaves it transparent, since an image without a sprite would show as a plain
    // white rectangle.
    SpriteManager::Instance().GetUISprite("PopupUIAtlas", spriteName, [&image](auto sprite) {
        image.SetColor(sprite ? Color::white() : Color{1, 1, 1, 0});
        image.SetSprite(sprite);
    });
}


// A bar that fills from its left end and starts empty. The inset of 3 lets the dark bar behind
// show as a rim.
platform::Image& Gauge(RectTransform& bar, const char* name, Color color) {
    platform::Image& image = uikit::Sprite(uikit::Fill(bar, name, 3), "white", false, color);
    image.type = platform::Image::Type::Filled;
    image.fillMethod = platform::Image::FillMethod::Horizontal;
    image.fillOrigin = 0;
    image.SetFillAmount(0);
    return image;
}

// Each face fills its slot, so several can lie in one place and the returned object switches a
// single one on or off. An empty onClick gives a face that looks like a button and does nothing.
platform::GameObject& Face(RectTransform& slot, const char* name, const char* face, const char* term,
                           std::function<void()> onClick) {
    RectTransform& rect = uikit::Fill(slot, name);
    platform::Button& button = uikit::TextButton(rect, face, term, 26);
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return rect.gameObject();
}

// Rank decoration of every battle row: medals 1 to 3, a plain background from 4.
constexpr rank_rows::DecorationLayout kDecoration{
    .medalLeft = 60, .medalSize = 40, .rankLeft = 10, .rankWidth = 50, .rankFontSize = 24};
// The badge runs from 104 to 148, which leaves 8 before the name at 156.
constexpr float kBadgeLeft = 104, kBadgeSize = 44, kNameLeft = 156;
constexpr int kRowFont = 22;

// The points and the honour reward of their rank (weekly and previous-week rows).
template <class Row>
void ValueAndReward(RectTransform& row, Row& item) {
    // The name ends at 0.55 of the row, the value takes the part up to 0.8 and the reward the
    // rest; these fractions have to agree with the BuildName calls of the rows.
    item.Txt_value = &uikit::Label(uikit::Rect(row, "Value", {0.55f, 0}, {0.8f, 1}, {0, 0}, {0, 0}), "", kRowFont,
                                   Color::white(), TextAnchor::MiddleRight, true);
    // A pivot on the right edge with -12 as both offset and width change moves just the right edge
    // in: the text area still starts at 0.8 and ends 12 short of the row's end. Other
    // right-aligned texts here use the same form.
    item.Txt_reward = &uikit::Label(uikit::Rect(row, "Reward", {0.8f, 0}, {1, 1}, {-12, 0}, {-12, 0}, {1, 0.5f}), "",
                                    kRowFont, colors::kGold, TextAnchor::MiddleRight, true);
}

// Ctr_BattleRankingUi gets this function as Prefab_Weekly, so it has to build a complete row under
// whatever parent it is given. The row stretches across the parent and hangs from its top edge;
// its texts start empty and are reached through the item's pointers.
Ctr_BattleWeeklyRankItem& MakeWeeklyRow(platform::Transform& parent) {
    RectTransform& row = uikit::Rect(parent, "WeeklyRank", {0, 1}, {1, 1}, {0, 0}, {0, kRowHeight}, {0.5f, 1});
    auto& item = row.gameObject().AddComponent<Ctr_BattleWeeklyRankItem>();
    rank_rows::BuildDecoration(row, item, kDecoration);
    // listGrades takes this order, index 0 for bronze up to 3 for platinum, so a new order here
    // changes what an index means. The ranking header lists its medals the other way round.
    const char* badges[4] = {"icon_battle_bronze", "icon_battle_silver", "icon_battle_gold", "icon_battle_platinum"};
    // All four badges lie on the same spot, so they would cover each other unless one at a time is
    // shown through listGrades.
    for (const char* badge : badges) {
        RectTransform& rect =
            uikit::Rect(row, badge, {0, 0.5f}, {0, 0.5f}, {kBadgeLeft, 0}, {kBadgeSize, kBadgeSize}, {0, 0.5f});
        platform::Image& image = uikit::Plain(rect, Color::white());
        SpriteManagerFill(image, badge);
        item.listGrades.push_back(&rect.gameObject());
    }
    item.Txt_Name = &rank_rows::BuildName(row, kNameLeft, 0.55f, kRowFont);
    ValueAndReward(row, item);
    return item;
}

// Honour rows have no reward, so the name may run to 0.68 and the value takes all the rest. A
// single tier icon stands where the weekly row stacks its badges.
Ctr_BattleHonorRankItem& MakeHonorRow(platform::Transform& parent) {
    RectTransform& row = uikit::Rect(parent, "HonorRank", {0, 1}, {1, 1}, {0, 0}, {0, kRowHeight}, {0.5f, 1});
    auto& item = row.gameObject().AddComponent<Ctr_BattleHonorRankItem>();
    rank_rows::BuildDecoration(row, item, kDecoration);
    item.RI_tier = &rank_rows::BuildTierIcon(row, kBadgeLeft, kBadgeSize);
    item.Txt_Name = &rank_rows::BuildName(row, kNameLeft, 0.68f, kRowFont);
    item.Txt_value = &uikit::Label(uikit::Rect(row, "Value", {0.68f, 0}, {1, 1}, {-12, 0}, {-12, 0}, {1, 0.5f}), "",
                                   kRowFont, Color::white(), TextAnchor::MiddleRight, true);
    return item;
}

Ctr_BattlePrevWeeklyRankItem& MakePrevWeeklyRow(platform::Transform& parent) {
    RectTransform& row = uikit::Rect(parent, "PrevWeeklyRank", {0, 1}, {1, 1}, {0, 0}, {0, kRowHeight}, {0.5f, 1});
    auto& item = row.gameObject().AddComponent<Ctr_BattlePrevWeeklyRankItem>();
    rank_rows::BuildDecoration(row, item, kDecoration);
    item.RI_tier = &rank_rows::BuildTierIcon(row, kBadgeLeft, kBadgeSize);
    item.Txt_Name = &rank_rows::BuildName(row, kNameLeft, 0.55f, kRowFont);
    ValueAndReward(row, item);
    return item;
}

// top counts downwards from the parent's upper edge, hence the minus sign: top 96 with height 44
// covers 96 to 140. The width is 20 less than the parent's, 10 on either side.
platform::Text& Line(RectTransform& parent, const char* name, float top, float height, int size,
                     Color color = colors::kInk, TextAnchor anchor = TextAnchor::MiddleCenter) {
    return uikit::Label(uikit::Rect(parent, name, {0, 1}, {1, 1}, {0, -top}, {-20, height}, {0.5f, 1}), "", size,
                        color, anchor, true);
}

// A block with one term-less text per row: own rank, value and reward under a list.
struct OwnLine {
    platform::Text* rank = nullptr;
    platform::Text* value = nullptr;
    // Stays null when the strip is built without a reward.
    platform::Text* reward = nullptr;
};

// A strip 72 high along the bottom of a page. The scroll views above it end 80 from the bottom, so
// 8 remain between list and strip; a higher strip needs a change there too.
OwnLine BuildOwnLine(RectTransform& page, bool withReward) {
    OwnLine out;
    RectTransform& mine = uikit::Rect(page, "MyRank", {0, 0}, {1, 0}, {0, 0}, {0, 72}, {0.5f, 0});
    uikit::Sprite(mine, "panel", true, {1, 1, 1, 0.95f});
    uikit::Term(uikit::Rect(mine, "Caption", {0, 0}, {0.34f, 1}, {16, 0}, {-16, 0}, {0, 0.5f}), "KEY_RANKING_MY_RANK",
                22, colors::kInk, TextAnchor::MiddleLeft, true);
    const float valueEnd = withReward ? 0.8f : 1.0f;
    out.rank = &uikit::Label(uikit::Rect(mine, "Rank", {0.34f, 0}, {0.5f, 1}, {0, 0}, {0, 0}), "--", 26, colors::kInk,
                             TextAnchor::MiddleCenter, true);
    out.value = &uikit::Label(uikit::Rect(mine, "Value", {0.5f, 0}, {valueEnd, 1}, {-10, 0}, {-10, 0}, {1, 0.5f}), "--",
                              26, colors::kInk, TextAnchor::MiddleRight, true);
    if (withReward)
        out.reward = &uikit::Label(uikit::Rect(mine, "Reward", {0.8f, 0}, {1, 1}, {-14, 0}, {-14, 0}, {1, 0.5f}), "", 26,
                                   {0.8f, 0.55f, 0.0f, 1}, TextAnchor::MiddleRight, true);
    return out;
}

}  // namespace

// Builds the screen from the outside in, puts the widgets the component works with into its fields
// and leaves the root inactive. The listeners capture ui by reference; that holds because ui sits
// on the root above the buttons and toggles that own them.
Ctr_BattleRankingUi& BattleResultScreens::BuildRanking(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "BattleRanking");
    // Covers the canvas and takes taps, so nothing behind an open screen reacts.
    uikit::Plain(root, colors::kShade, true);
    auto& ui = root.gameObject().AddComponent<Ctr_BattleRankingUi>();
    root.gameObject().AddComponent<BackKeyHandler>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1120}, {1180, 660}, {0, 10}, {0, 0});
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -22}, {-160, 56}, {0.5f, 1}), "KEY_BATTLE_RANKING_TITLE",
                34, colors::kInk, TextAnchor::MiddleCenter, true);

    // Medals, period and countdown: above the tabs in portrait, on the left in landscape.
    RectTransform& head = uikit::Placed(panel, "Season", {540, 200}, {0, 360}, {-300, 60});
    // medals and counts run in parallel: entry i of one belongs to entry i of the other, so both
    // have to be reordered together.
    const char* medals[4] = {"icon_battle_platinum", "icon_battle_gold", "icon_battle_silver", "icon_battle_bronze"};
    platform::Text** counts[4] = {&ui.Txt_EarnPlatinum, &ui.Txt_EarnGold, &ui.Txt_EarnSilver, &ui.Txt_EarnBronze};
    for (int i = 0; i < 4; ++i) {
        RectTransform& cell = uikit::Rect(head, medals[i], {i / 4.0f, 1}, {(i + 1) / 4.0f, 1}, {0, 0}, {0, 80}, {0.5f, 1});
        // The icon ends at 70 and the count's area begins at 72, so the number is centred in what
        // the icon leaves free.
        platform::Image& icon = uikit::Plain(uikit::Rect(cell, "Icon", {0, 0.5f}, {0, 0.5f}, {10, 0}, {60, 60}, {0, 0.5f}),
                                             Color::white());
        icon.preserveAspect = true;
        SpriteManagerFill(icon, medals[i]);
        *counts[i] = &uikit::Label(uikit::Rect(cell, "Count", {0, 0}, {1, 1}, {36, 0}, {-72, 0}), "0", 30, colors::kInk,
                                   TextAnchor::MiddleCenter, true);
    }
    ui.Txt_WeeklyPeriod = &Line(head, "Period", 96, 44, 24);
    ui.Txt_WeeklyEnd = &Line(head, "Countdown", 144, 44, 24);

    RectTransform& body = uikit::Placed(panel, "Boards", {620, 560}, {0, -110}, {270, -25});
    RectTransform& tabs = uikit::Rect(body, "Tabs", {0, 1}, {1, 1}, {0, 0}, {0, 62}, {0.5f, 1});
    ui.Toggle_Weekly = &rank_rows::BuildTab(tabs, "TabWeekly", 0, 0.5f, "KEY_BATTLE_RANKING_WEEKLY");
    ui.Toggle_Honor = &rank_rows::BuildTab(tabs, "TabHonor", 0.5f, 1, "KEY_BATTLE_RANKING_HONOR");
    ui.Toggle_Weekly->onValueChanged.AddListener([&ui](bool on) { ui.ChangeTab_Weekly(on); });
    ui.Toggle_Honor->onValueChanged.AddListener([&ui](bool on) { ui.ChangeTab_Honor(on); });

    // The offset of -36 and height of -72 leave the top 72 free for the tabs, which take 62, and
    // keep the lower edge at the bottom: 488 high in a board of 560.
    RectTransform& pages = uikit::Rect(body, "Pages", {0, 0}, {1, 1}, {0, -36}, {0, -72});
    for (int i = 0; i < 2; ++i) {
        const bool weekly = i == 0;
        RectTransform& page = uikit::Fill(pages, weekly ? "PageWeekly" : "PageHonor");
        // Offset 40 and height -80 free the bottom 80 for the own-rank strip, which leaves a list
        // 408 high.
        RectTransform& view = uikit::Rect(page, "Scroll", {0, 0}, {1, 1}, {0, 40}, {0, -80});
        auto& scroll = uikit::VerticalScrollList(view, 0.08f, 6, 6);
        const OwnLine own = BuildOwnLine(page, weekly);
        if (weekly) {
            ui.Obj_PageWeekly = &page.gameObject();
            ui.Scroll_Weekly = &scroll;
            ui.Txt_MyWeeklyRank = own.rank;
            ui.Txt_MyWeeklyValue = own.value;
            ui.Txt_MyWeeklyReward = own.reward;
        } else {
            ui.Obj_PageHonor = &page.gameObject();
            ui.Scroll_Honor = &scroll;
            ui.Txt_MyHonorRank = own.rank;
            ui.Txt_MyHonorValue = own.value;
        }
    }
    RectTransform& ok = uikit::Placed(panel, "OK", {300, 76}, {0, -470}, {-300, -230});
    uikit::TextButton(ok, "btn_green", "KEY_CODE_BUTTON_OK", 28).onClick.AddListener([&ui] { ui.OnClickOK(); });

    // Rows placed under the pools are hidden, since the pool objects are inactive. The pools hang
    // on the root, outside the scroll contents, so parked rows take no room in a list.
    RectTransform& weeklyPool = uikit::Rect(root, "Pool_Weekly", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    weeklyPool.gameObject().SetActive(false);
    RectTransform& honorPool = uikit::Rect(root, "Pool_Honor", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    honorPool.gameObject().SetActive(false);
    ui.Pool_Weekly = &weeklyPool;
    ui.Pool_Honor = &honorPool;
    ui.Prefab_Weekly = &MakeWeeklyRow;
    ui.Prefab_Honor = &MakeHonorRow;
    root.gameObject().SetActive(false);
    return ui;
}

Ctr_BattleSeasonResultPopup& BattleResultScreens::BuildSeasonResult(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "BattleSeasonResult");
    uikit::Plain(root, colors::kShade, true);
    auto& ui = root.gameObject().AddComponent<Ctr_BattleSeasonResultPopup>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1120}, {1180, 660}, {0, 10}, {0, 0});
    uikit::CloseButton(panel, 68).onClick.AddListener([&ui] { ui.OnClickClose(); });
    uikit::Term(uikit::Rect(panel, "Title", {0, 1}, {1, 1}, {0, -22}, {-160, 56}, {0.5f, 1}), "KEY_BATTLE_SEASON_RESULT_TITLE",
                34, colors::kInk, TextAnchor::MiddleCenter, true);

    // The podium: second, first, third from the left, the first raised.
    RectTransform& podium = uikit::Placed(panel, "Podium", {560, 300}, {0, 250}, {-300, -10});
    ui.Txt_WeeklyPeriod = &Line(podium, "Period", 0, 40, 22);
    // Indexed by place, not from left to right: entry 0 is the winner in the middle. In the podium
    // of 560 the outer centres are about 95 and 465, so slots 190 wide just fit.
    const float xs[3] = {0.5f, 0.17f, 0.83f};
    const float heights[3] = {150, 110, 90};
    const Color steps[3] = {{1.0f, 0.0f, 0.24f, 1}, {1.0f, 0.53f, 0.0f, 1}, {1.0f, 0.81f, 0.0f, 1}};
    for (int place = 0; place < 3; ++place) {
        RectTransform& slot = uikit::Rect(podium, "Place" + std::to_string(place + 1), {xs[place], 0}, {xs[place], 0},
                                          {0, 0}, {190, 250}, {0.5f, 0});
        auto& top = slot.gameObject().AddComponent<Ctr_BattleSeasonResultTop3>();
        uikit::Plain(uikit::Rect(slot, "Step", {0, 0}, {1, 0}, {0, 0}, {0, heights[place]}, {0.5f, 0}), steps[place]);
        uikit::Label(uikit::Rect(slot, "Place", {0, 0}, {1, 0}, {0, 8}, {0, 50}, {0.5f, 0}), std::to_string(place + 1), 40,
                     Color::white(), TextAnchor::MiddleCenter, true);
        top.txtScore = &uikit::Label(uikit::Rect(slot, "Score", {0, 0}, {1, 0}, {0, 60}, {0, 34}, {0.5f, 0}), "", 24,
                                     Color::white(), TextAnchor::MiddleCenter, true);
        // The tier icon stands 4 above the step and the name 2 above the icon: for first place the
        // icon covers 154 to 210 and the name 212 to 242, inside the slot's 250.
        RectTransform& tier = uikit::Rect(slot, "Tier", {0.5f, 0}, {0.5f, 0}, {0, heights[place] + 4}, {56, 56}, {0.5f, 0});
        top.rawTier = &uikit::Sprite(tier, "icon_tier");
        top.rawTier->preserveAspect = true;
        top.txtName = &uikit::Label(uikit::Rect(slot, "Name", {0, 0}, {1, 0}, {0, heights[place] + 62}, {10, 30}, {0.5f, 0}),
                                    "", 20, colors::kInk, TextAnchor::MiddleCenter, true);
        // A name may contain markup characters; this shows them as typed instead of applying them.
        top.txtName->supportRichText = false;
        // Pushed in place order, so index 0 is first place.
        ui.listTop3.push_back(&top);
    }

    RectTransform& body = uikit::Placed(panel, "Board", {580, 500}, {0, -220}, {290, -50});
    RectTransform& view = uikit::Rect(body, "Scroll", {0, 0}, {1, 1}, {0, 40}, {0, -80});
    ui.Scroll_Rank = &uikit::VerticalScrollList(view, 0.08f, 6, 6);
    const OwnLine own = BuildOwnLine(body, true);
    ui.Txt_MyWeeklyRank = own.rank;
    ui.Txt_MyWeeklyValue = own.value;
    ui.Txt_MyWeeklyReward = own.reward;

    RectTransform& pool = uikit::Rect(root, "Pool_Weekly", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    pool.gameObject().SetActive(false);
    ui.Pool_Weekly = &pool;
    // This list shows the previous week, so its rows carry a tier icon where the ranking screen's
    // weekly rows have grade badges.
    ui.Prefab_Weekly = &MakePrevWeeklyRow;
    root.gameObject().SetActive(false);
    return ui;
}

Ctr_BattleResultUi& BattleResultScreens::BuildResult(platform::Transform& canvas) {
    RectTransform& root = uikit::Fill(canvas, "BattleResult");
    uikit::Plain(root, colors::kShade, true);
    auto& ui = root.gameObject().AddComponent<Ctr_BattleResultUi>();
    RectTransform& panel = uikit::OrientedPanel(root, {680, 1080}, {1200, 640}, {0, 20}, {0, 0});

    // Block A: mode, outcome picture, grade and gauge.
    RectTransform& top = uikit::Placed(panel, "Outcome", {580, 460}, {0, 250}, {-295, 0});
    ui.txtBattleMode = &Line(top, "Mode", 0, 56, 34);
    // The Win and Lose pictures take the same place, and start transparent because they have no
    // sprite yet.
    for (int i = 0; i < 2; ++i) {
        RectTransform& deco = uikit::Rect(top, i == 0 ? "Win" : "Lose", {0.5f, 1}, {0.5f, 1}, {0, -64}, {420, 130},
                                          {0.5f, 1});
        platform::Image& picture = uikit::Plain(deco, {1, 1, 1, 0});
        picture.preserveAspect = true;
        (i == 0 ? ui.Obj_Win : ui.Obj_Lose) = &deco.gameObject();
        (i == 0 ? ui.Img_Win : ui.Img_Lose) = &picture;
    }
    RectTransform& iconRect = uikit::Rect(top, "GradeIcon", {0, 0}, {0, 0}, {20, 120}, {110, 110}, {0, 0});
    ui.Img_GradeIcon = &uikit::Plain(iconRect, {1, 1, 1, 0});
    ui.Img_GradeIcon->preserveAspect = true;
    // The negative inset lets the glow reach 14 beyond the icon on every side, 138 x 138 around
    // 110 x 110. As a child of the icon it moves and scales with it.
    RectTransform& fx = uikit::Fill(iconRect, "GradeUpFX", -14);
    uikit::Plain(fx, {1.0f, 0.9f, 0.4f, 0.45f});
    ui.Obj_GradeUpFX = &fx.gameObject();
    fx.gameObject().SetActive(false);
    ui.AnimEvtListener = &iconRect.gameObject().AddComponent<AnimEventListener>();
    auto& anim = iconRect.gameObject().AddComponent<GradeChangeAnim>();
    anim.listener = ui.AnimEvtListener;
    anim.target = &iconRect;
    anim.effect = ui.Obj_GradeUpFX;
    // Disabled, so the animation does not run merely because the screen opens.
    anim.SetEnabled(false);
    ui.Ani_GradeUp = &anim;

    RectTransform& bar = uikit::Rect(top, "Gauge", {0, 0}, {1, 0}, {150, 160}, {-180, 40}, {0, 0});
    uikit::Plain(bar, {0.10f, 0.12f, 0.16f, 0.9f});
    // Creation order is drawing order, so the main bar covers the other two and they show only
    // beyond its end: gain at 0.55 under main at 0.40 leaves a strip of 0.15.
    ui.Img_PlusPointGuage = &Gauge(bar, "Gain", {0.55f, 0.95f, 0.55f, 1});
    ui.Img_MinusPointGauge = &Gauge(bar, "Loss", {0.91f, 0.0f, 0.18f, 1});
    ui.Img_PointGauge = &Gauge(bar, "Main", {0.25f, 0.65f, 1.0f, 1});
    // Points and change meet at 0.6 of the block and reach from 150 to 550, the same ends as the
    // gauge above them.
    ui.txtBattlePoint = &uikit::Label(uikit::Rect(top, "Points", {0, 0}, {0.6f, 0}, {150, 100}, {-150, 50}, {0, 0}), "0",
                                      34, colors::kInk, TextAnchor::MiddleLeft, true);
    ui.txtChangePoint = &uikit::Label(uikit::Rect(top, "Change", {0.6f, 0}, {1, 0}, {-30, 100}, {-30, 50}, {1, 0}), "0",
                                      30, colors::kMuted, TextAnchor::MiddleRight, true);
    ui.txtEarnPoint = &uikit::Label(uikit::Rect(top, "Earned", {0, 0}, {1, 0}, {0, 24}, {-20, 56}, {0.5f, 0}), "", 30,
                                    colors::kInk, TextAnchor::MiddleCenter, true);

    // Block B: result lines and buttons.
    RectTransform& bottom = uikit::Placed(panel, "Actions", {580, 500}, {0, -250}, {295, 0});
    ui.txtResult1 = &Line(bottom, "Result1", 0, 44, 26);
    ui.txtResult2 = &Line(bottom, "Result2", 48, 44, 26);
    ui.txtResult3 = &Line(bottom, "Result3", 96, 44, 26);

    // Button rows start at 164, 268 and 372, each 84 high with 20 between. In its half of 290 a
    // slot keeps 10 at both ends, so it is 270 wide.
    RectTransform& rematch = uikit::Rect(bottom, "Rematch", {0, 1}, {0.5f, 1}, {10, -164}, {-20, 84}, {0, 1});
    // Four states of one button lie over each other in this slot, and none is hidden here. Sent
    // has no listener, and Closed has no button component, only a face that takes the tap.
    ui.Btn_Rematch = &Face(rematch, "Open", "btn_blue", "KEY_BATTLE_REMATCH", [&ui] { ui.OnClickRematch(); });
    ui.Btn_RematchWait = &Face(rematch, "Sent", "btn_grey", "KEY_BATTLE_REMATCH_WAIT", {});
    ui.Btn_RematchRequested =
        &Face(rematch, "Received", "btn_green", "KEY_BATTLE_REMATCH_ACCEPT", [&ui] { ui.OnClickRematchAccept(); });
    ui.Btn_RematchDisable = &uikit::GreyedButton(uikit::Fill(rematch, "Closed"), "", "KEY_BATTLE_REMATCH", 26, false);

    RectTransform& rv = uikit::Rect(bottom, "Video", {0.5f, 1}, {1, 1}, {-10, -164}, {-20, 84}, {1, 1});
    uikit::Button(rv, "btn_green").onClick.AddListener([&ui] { ui.OnClickRV(); });
    ui.TxtRv = &uikit::Label(uikit::Fill(rv, "Label", 6), "+5", 30, Color::white(), TextAnchor::MiddleCenter, true);
    // The slot itself is stored, so hiding it takes the button and its label away together.
    ui.Btn_RV = &rv.gameObject();

    RectTransform& restart = uikit::Rect(bottom, "Restart", {0, 1}, {0.5f, 1}, {10, -268}, {-20, 84}, {0, 1});
    ui.Obj_BtnRestart = &Face(restart, "On", "btn_blue", "KEY_BATTLE_RESTART", [&ui] { ui.OnClickReplay(); });
    ui.Obj_BtnRestartDisable = &uikit::GreyedButton(uikit::Fill(restart, "Off"), "", "KEY_BATTLE_RESTART", 26, false);
    // On and Off fill the same slot, so one of them has to start hidden.
    ui.Obj_BtnRestartDisable->SetActive(false);
    RectTransform& ranking = uikit::Rect(bottom, "Ranking", {0.5f, 1}, {1, 1}, {-10, -268}, {-20, 84}, {1, 1});
    Face(ranking, "Face", "btn_grey", "KEY_BATTLE_RANKING", [&ui] { ui.OnClickRanking(); });
    RectTransform& close = uikit::Rect(bottom, "Close", {0.5f, 1}, {0.5f, 1}, {0, -372}, {300, 84}, {0.5f, 1});
    Face(close, "Face", "btn_red", "KEY_BATTLE_CLOSE", [&ui] { ui.OnClickClose(); });

    root.gameObject().SetActive(false);
    return ui;
}

// The returned struct holds plain pointers to components on the canvas, so it may be dropped, as
// the scene builder does, while the screens live on. A given match is kept as a pointer by the
// result screen and has to outlive its use there.
BattleResultScreens BattleResultScreens::Build(InGameMgr& controller, BattleResultMatch* match) {
    BattleResultScreens built;
    platform::RectTransform& canvas = UiFactory::MakeCanvas("BattleResults", kCanvasOrder);
    // All three screens share one canvas, where later children are drawn over earlier ones, so the
    // order of the Build calls matters.
    built.result = &BuildResult(canvas);
    built.seasonResult = &BuildSeasonResult(canvas);
    // Last, so that it is drawn over the result screen that opens it.
    built.ranking = &BuildRanking(canvas);
    built.result->UI_BattleRanking = built.ranking;
    controller.UI_BattleRanking = &built.ranking->gameObject();  // the lobby opens it too
    // Without a given match side, the game scene's match manager is it.
    if (!match) match = &built.result->gameObject().AddComponent<PvpResultMatch>();
    built.result->match = match;
    controller.UI_BattleResult = &built.result->gameObject();
    controller.UI_BattleSeasonResult = built.seasonResult;
    return built;
}

void RegisterBattleResultScreens() {
    // Each registration adds a builder, so a second one would build every screen twice; with the
    // flag, repeated calls have no effect.
    static bool registered = false;
    if (registered) return;
    registered = true;
    AddInGameSceneBuilder([](platform::Scene&, InGameMgr& controller) { BattleResultScreens::Build(controller); });
}
