/*
 * Checks that the sprite library answers the names the game data asks for, and that its listed
 * names, its drawn atlases and content added by hand agree. Table reads the data tables and
 * FaceNames builds card face names; the first test gathers both into lists and then looks
 * everything up. The fixture gives each test a fresh library with no atlas loaded, which the load
 * counts further down depend on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/render/FontLibrary.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"

using namespace platform;
using namespace platform::render;

namespace {

// A file that cannot be opened records a failure but still returns an empty array, so the caller's
// loop runs zero times and the other tables are still checked. Malformed JSON makes parse throw
// instead. ASSERT_TRUE would not compile here, because it returns from the function without a
// value.
nlohmann::json Table(const std::string& name) {
    std::ifstream in(std::string(LUMO_DEFAULT_ASSETS_DIR) + "/TableData/" + name + ".json");
    EXPECT_TRUE(in) << name;
    return in ? nlohmann::json::parse(in) : nlohmann::json::array();
}

// The face sprite names a card view asks for, by the card-face rule of the
// game's utilities: suit 0 spade, 1 diamond, 2 heart, 3 club; rank 1..13.
std::vector<std::string> FaceNames(int suit, int rank, int skinType) {
    const char* suitWord[] = {"spade", "dia", "heart", "club"};
    const std::string s = suitWord[suit];
    const std::string colour = (suit == 1 || suit == 2) ? "red" : "black";
    char num[12];
    // The number in the name counts from zero: rank 1 gives "00" and rank 13 gives "12".
    std::snprintf(num, sizeof num, "%02d", rank - 1);
    std::vector<std::string> names = {"card_bg", "card_" + s + "_s", "card_" + colour + "_num" + num};
    const std::string largeRank = "card_" + colour + "_L_num" + num;
    // For ranks up to 10 this falls through to "K", which does no harm because pip uses it only
    // above 10.
    const std::string court = rank == 11 ? "J" : rank == 12 ? "Q" : "K";
    const std::string pip = rank <= 10 ? "card_" + s + "_L" : "card_" + s + "_L_" + court;
    // The skin type decides what joins the three common names. For the queen of hearts (suit 2,
    // rank 12), type 3 adds card_heart_L_Q and card_bg_L_heart, while type 4 adds card_red_L_num11
    // and card_bg_L_red. A type outside 1 to 4 adds nothing.
    if (skinType == 1 || skinType == 4) names.push_back(largeRank);
    if (skinType == 2) names.push_back(pip);
    if (skinType == 3) names.push_back(rank <= 10 ? largeRank : pip);
    if (skinType == 3) names.push_back("card_bg_L_" + s);
    if (skinType == 4) names.push_back("card_bg_L_" + colour);
    return names;
}

class SpriteLibraryTest : public ::testing::Test {
protected:
    // Must stay above sprites: members are built in declaration order, and sprites takes fonts in
    // its constructor.
    FontLibrary fonts;
    SpriteLibrary sprites{fonts};
};

}  // namespace

// Every sprite and texture the data tables name is drawn by the generator.
TEST_F(SpriteLibraryTest, AnswersEveryNameTheTablesUse) {
    std::vector<std::pair<std::string, std::string>> atlasSprites;  // (atlas, sprite)
    std::vector<std::string> textures;
    for (const auto& row : Table("card_front_skin_table")) {
        const int skinType = row["skin_type"];
        // Names repeat, card_bg 52 times per row for instance, and each repeat is simply looked up
        // again. A type 1 row gives 4 names for 52 cards, 208 entries, plus the wild card below.
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 1; rank <= 13; ++rank)
                for (const auto& name : FaceNames(suit, rank, skinType)) atlasSprites.emplace_back(row["atlas_path"], name);
        atlasSprites.emplace_back(row["atlas_path"], "card_wild");
    }
    // These rows are looked up in the classic atlas whatever skin is in use, and an empty field is
    // skipped because it names no sprite.
    for (const auto& row : Table("card_table"))
        for (const char* field : {"main_icon_name", "type_icon_name", "number_icon_name", "bg_skin_name"})
            if (!row[field].get<std::string>().empty())
                atlasSprites.emplace_back("Atlas/CardFront/card_front_classic", row[field]);
    for (const auto& row : Table("card_back_skin_table")) {
        atlasSprites.emplace_back(row["atlas_path"], row["skin_name"]);
        atlasSprites.emplace_back(row["atlas_path"], row["skin_bg_name"]);
    }
    for (const auto& row : Table("game_bg_skin_table")) {
        atlasSprites.emplace_back(row["atlas_path"], row["thumbnail_name"]);
        textures.push_back(row["bg_skin_path"]);
        textures.push_back(row["topbar_skin_path"]);
    }
    for (const auto& row : Table("card_animation_table")) atlasSprites.emplace_back(row["atlas_path"], row["thumbnail_name"]);
    for (const auto& row : Table("tier_level_table")) textures.push_back(row["icon_path"]);
    for (const auto& row : Table("daily_challenge_table")) textures.push_back(row["bg_path"]);
    // The battle screens' pictures come from the popup atlas by these names.
    for (const char* name : {"icon_battle_bronze", "icon_battle_silver", "icon_battle_gold", "icon_battle_platinum",
                             "img_battle_result_win", "img_battle_result_lose", "img_battle_result_draw"})
        atlasSprites.emplace_back("Atlas/UI/PopupUIAtlas", name);
    for (int rank = 1; rank <= 10; ++rank)
        atlasSprites.emplace_back("Atlas/UI/PopupUIAtlas", "img_battle_result_num_" + std::to_string(rank));

    // Guards against passing on nearly empty lists: the loops below would succeed without checking
    // anything if the tables had no rows.
    ASSERT_GT(atlasSprites.size(), 500u);
    ASSERT_GT(textures.size(), 40u);
    for (const auto& [atlas, name] : atlasSprites) EXPECT_TRUE(sprites.GetSprite(atlas, name)) << atlas << " / " << name;
    for (const auto& path : textures) {
        auto texture = sprites.GetTexture(path);
        // Stops at the first missing texture because the next line dereferences it. The sprite
        // loop above uses EXPECT and so reports every missing name.
        ASSERT_TRUE(texture) << path;
        EXPECT_GT(texture->width(), 0) << path;
    }
}

// The catalogue (what lookups by name rely on) and the drawings must agree.
TEST_F(SpriteLibraryTest, EveryAtlasHoldsExactlyItsListedSprites) {
    const ArtGenerator& gen = sprites.generator();
    for (const auto& path : gen.AtlasPaths()) {
        SCOPED_TRACE(path);
        auto atlas = sprites.GetAtlas(path);
        ASSERT_TRUE(atlas);
        const auto listed = gen.SpriteNames(path);
        const std::set<std::string> unique(listed.begin(), listed.end());
        EXPECT_EQ(unique.size(), listed.size());  // no name listed twice
        // The set is sorted, so Names() has to return ascending order too. A sprite drawn but not
        // listed fails here just like one listed but not drawn.
        EXPECT_EQ(atlas->Names(), std::vector<std::string>(unique.begin(), unique.end()));
        for (const auto& [name, sprite] : atlas->sprites) {
            EXPECT_GT(sprite->rect.width, 0) << name;
            // The far edge may equal the texture's size but not pass it: in a texture 64 wide, x
            // 48 with width 16 just fits.
            EXPECT_LE(sprite->rect.x + sprite->rect.width, sprite->texture->width()) << name;
            EXPECT_LE(sprite->rect.y + sprite->rect.height, sprite->texture->height()) << name;
        }
    }
}

// Face pieces are placed by their pivots: each, drawn at the card's centre,
// must lie inside the card, the corner index at the top left and the centre
// picture below the middle line's top.
TEST_F(SpriteLibraryTest, FacePiecesLineUpInsideTheCard) {
    auto atlas = sprites.GetAtlas("Atlas/CardFront/card_front_royal");
    ASSERT_TRUE(atlas);
    // The extra 0.001 absorbs float rounding for pieces that reach the card's edge.
    const float halfW = 0.5f + 1e-3f, halfH = 0.7f + 1e-3f;  // a card is 1 x 1.4 units
    for (const auto& [name, sprite] : atlas->sprites) {
        SCOPED_TRACE(name);
        // The offset is where the sprite's centre lands when its pivot sits on the card's centre,
        // so offset plus or minus half the size gives the edges. A full 1 x 1.4 piece with offset
        // 0 spans -0.5 to 0.5 and -0.7 to 0.7.
        const Vector2 size = sprite->size(), offset = sprite->CenterOffset();
        EXPECT_GE(offset.x - size.x / 2, -halfW);
        EXPECT_LE(offset.x + size.x / 2, halfW);
        EXPECT_GE(offset.y - size.y / 2, -halfH);
        EXPECT_LE(offset.y + size.y / 2, halfH);
    }
    const auto index = atlas->Find("card_red_num00"), centre = atlas->Find("card_red_L_num00");
    ASSERT_TRUE(index && centre);
    // Y grows upwards, so the top left corner means a negative x and a positive y.
    EXPECT_LT(index->CenterOffset().x, -0.2f);
    EXPECT_GT(index->CenterOffset().y, 0.4f);
    EXPECT_LT(centre->CenterOffset().y, 0.0f);
    auto bg = atlas->Find("card_bg");
    EXPECT_EQ(bg->size().x, 1.0f);
    EXPECT_NEAR(bg->size().y, 1.4f, 1e-5f);
}

// The order of the checks matters, since the load counts depend on which lookups came before them.
TEST_F(SpriteLibraryTest, LookupsByNameAloneAndMisses) {
    EXPECT_EQ(sprites.loadedAtlasCount(), 0u);  // nothing drawn before it is asked for
    auto face = sprites.GetSprite("card_heart_s");
    ASSERT_TRUE(face);
    EXPECT_EQ(face, sprites.GetSprite("Atlas/CardFront/card_front_classic", "card_heart_s"));
    EXPECT_TRUE(sprites.GetSprite("icon_undo"));
    // One atlas for the card face and one for icon_undo: a lookup by bare name loads the atlas
    // that holds the name, not all of them. The count is read before the lookups meant to miss.
    EXPECT_EQ(sprites.loadedAtlasCount(), 2u);
    EXPECT_EQ(sprites.GetSprite("no_such_sprite"), nullptr);
    EXPECT_EQ(sprites.GetSprite("Atlas/UI/NoSuchAtlas", "icon_undo"), nullptr);
    EXPECT_EQ(sprites.GetSprite("Atlas/UI/CommonUIAtlas", "no_such_sprite"), nullptr);
    // A miss of any kind gives a null pointer rather than an exception or a placeholder picture.
    EXPECT_EQ(sprites.GetTexture("Textures/Tier/tier_novice_9"), nullptr);
    EXPECT_EQ(sprites.GetTextureSprite("Textures/None/none"), nullptr);
    // Asking twice gives the same atlas, drawn once.
    EXPECT_EQ(sprites.GetAtlas("Atlas/UI/CommonUIAtlas"), sprites.GetAtlas("Atlas/UI/CommonUIAtlas"));
}

TEST_F(SpriteLibraryTest, AddedContentReplacesGeneratedArt) {
    // Two by two pixels at four bytes each make the 16 bytes.
    auto texture = Texture::Create(2, 2, std::vector<std::uint8_t>(16, 255), "custom");
    // Added before the path is first asked for, so the lookups below must return this very
    // texture, both directly and through the sprite made from it.
    sprites.AddTexture("Textures/Tier/tier_novice_1", texture);
    EXPECT_EQ(sprites.GetTexture("Textures/Tier/tier_novice_1"), texture);
    EXPECT_EQ(sprites.GetTextureSprite("Textures/Tier/tier_novice_1")->texture, texture);
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->path = "Atlas/UI/Extra";
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "extra_icon";
    sprite->texture = texture;
    sprite->rect = {0, 0, 2, 2};
    // The map key is the name lookups use, so it has to match sprite->name.
    atlas->sprites["extra_icon"] = sprite;
    // Once added, the atlas takes part in lookups by path and by bare name alike.
    sprites.AddAtlas(atlas);
    EXPECT_EQ(sprites.GetSprite("Atlas/UI/Extra", "extra_icon"), sprite);
    EXPECT_EQ(sprites.GetSprite("extra_icon"), sprite);
}
