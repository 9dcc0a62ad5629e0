/*
 * Builds and fills the parts that leaderboard rows share, under a RectTransform the caller
 * supplies. BuildDecoration creates the backgrounds and the rank text and leaves pointers to them
 * in RankRowParts, while BuildTierIcon, BuildName and BuildTab return what they create for the
 * caller to store. RankColor, ShowTierIcon and SetPlainText put a player's data into such parts.
 */
#include "ui/RankRow.h"

#include "app/data/AppDataMgr.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/UiKit.h"

using platform::Color;
using platform::RectTransform;
using platform::TextAnchor;

namespace rank_rows {

Color RankColor(int rank) {
    switch (rank) {
    case 1: return {255 / 255.0f, 0 / 255.0f, 61 / 255.0f, 1};
    case 2: return {255 / 255.0f, 136 / 255.0f, 0 / 255.0f, 1};
    case 3: return {254 / 255.0f, 206 / 255.0f, 0 / 255.0f, 1};
    default: return Color::white();
    }
}

void ShowTierIcon(int tier, platform::Image* image) {
    // Without the data manager there is no tier table to read, and the image stays as it was.
    if (!image || !AppDataMgr::isExist()) return;
    const auto& tiers = AppDataMgr::Instance().TableDataList_Tier;
    if (tiers.empty()) return;
    if (tier == 0) tier = 1;
    // Starting at the first row means `found` is never null, even when no row carries the tier.
    const AppDefine::Table_TierLevelData* found = &tiers.front();
    for (const auto& row : tiers)
        if (row.level == tier) {
            found = &row;
            break;
        }
    image->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(found->icon_path));
    image->gameObject().SetActive(true);
}

void SetPlainText(platform::Text* text, const std::string& value) {
    if (!text) return;
    // Markup is switched off before the text goes in, so tags inside a player's name appear as
    // plain characters.
    text->supportRichText = false;
    text->SetText(value);
}

// The plain and the three medal backgrounds lie on top of one another and none is hidden here, so
// whoever fills the row must choose the one that fits the rank. The same holds for the own-row
// highlight.
void BuildDecoration(RectTransform& row, RankRowParts& parts, const DecorationLayout& layout) {
    RectTransform& mine = uikit::Fill(row, "MyRank");
    uikit::Plain(mine, {1.0f, 0.84f, 0.35f, 0.35f});
    parts.Obj_MyRank = &mine.gameObject();
    RectTransform& other = uikit::Fill(row, "BgOther", 2);
    uikit::Sprite(other, "panel_dark", true, {1, 1, 1, 0.85f});
    parts.Obj_imgRankOther = &other.gameObject();
    // These are RankColor's values for ranks 1 to 3 rounded to two decimals; change both together
    // to keep medal and text alike.
    const Color medals[3] = {{1.0f, 0.0f, 0.24f, 1}, {1.0f, 0.53f, 0.0f, 1}, {1.0f, 0.81f, 0.0f, 1}};
    // Index i stands for rank i + 1, so the order of these pointers must match the medal colours
    // above.
    platform::GameObject** slots[3] = {&parts.Obj_imgRank1, &parts.Obj_imgRank2, &parts.Obj_imgRank3};
    for (int i = 0; i < 3; ++i) {
        RectTransform& bg = uikit::Fill(row, "BgRank" + std::to_string(i + 1), 2);
        uikit::Sprite(bg, "panel_dark", true, {1, 1, 1, 0.95f});
        RectTransform& medal = uikit::Rect(bg, "Medal", {0, 0.5f}, {0, 0.5f}, {layout.medalLeft, 0},
                                           {layout.medalSize, layout.medalSize}, {0, 0.5f});
        uikit::Sprite(medal, "icon_crown", false, medals[i]).preserveAspect = true;
        *slots[i] = &bg.gameObject();
    }
    parts.Txt_rank = &uikit::Label(
        uikit::Rect(row, "Rank", {0, 0}, {0, 1}, {layout.rankLeft, 0}, {layout.rankWidth, 0}, {0, 0.5f}), "0",
        layout.rankFontSize, Color::white(), TextAnchor::MiddleCenter, true);
}

platform::Image& BuildTierIcon(RectTransform& row, float left, float size) {
    RectTransform& tier = uikit::Rect(row, "Tier", {0, 0.5f}, {0, 0.5f}, {left, 0}, {size, size}, {0, 0.5f});
    platform::Image& icon = uikit::Sprite(tier, "icon_tier");
    icon.preserveAspect = true;
    return icon;
}

// The anchors span from 0 to `right` of the row, and the size gives back `left`. In a row 600 wide
// with left 100 and right 0.5, the name starts at 100 and is 300 - 100 = 200 wide.
platform::Text& BuildName(RectTransform& row, float left, float right, int fontSize) {
    platform::Text& name = uikit::Label(uikit::Rect(row, "Name", {0, 0}, {right, 1}, {left, 0}, {-left, 0}, {0, 0.5f}),
                                        "", fontSize, Color::white(), TextAnchor::MiddleLeft, true);
    name.supportRichText = false;
    return name;
}

platform::Toggle& BuildTab(RectTransform& row, const char* name, float from, float to, const char* term) {
    RectTransform& rect = uikit::Rect(row, name, {from, 0}, {to, 1}, {0, 0}, {-10, 0});
    platform::Image& off = uikit::Sprite(rect, "btn_grey", true);
    auto& toggle = rect.gameObject().AddComponent<platform::Toggle>();
    toggle.targetGraphic = &off;
    platform::Image& on = uikit::Sprite(uikit::Fill(rect, "On"), "btn_blue", true);
    // The blue layer covers the grey face, so it lets taps through to the face that the toggle
    // uses as its target.
    on.raycastTarget = false;
    toggle.graphic = &on;
    uikit::Term(uikit::Fill(rect, "Label", 4), term, 24, Color::white(), TextAnchor::MiddleCenter, true);
    // The tab starts off without raising a change event; selecting the first tab is left to the
    // caller.
    toggle.SetIsOnWithoutNotify(false);
    return toggle;
}

}  // namespace rank_rows
