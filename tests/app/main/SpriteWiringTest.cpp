// The program's start-up hands the sprite manager its atlases: after a
// headless start from an empty data folder, the grade badges and the battle
// result images it serves are real pictures, not blanks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/main/HeadlessRun.h"
#include "app/util/GameUtils.h"
#include "app/util/SpriteManager.h"
#include "platform/core/Settings.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

namespace {

TEST(SpriteWiring, StartUpGivesTheSpriteManagerTheRendererAtlases) {
    EnvGuard env;
    env.Set("LUMO_HEADLESS", "1");
    testing_support::TempDir dir;
    platform::DataFolder::Set(dir.path());
    platform::Preferences::ResetForTests(dir.path());
    {
        auto run = Lumo::HeadlessRun::Start(360, 640);
        ASSERT_TRUE(run);
        run->RunUntil([] { return false; }, 2);

        std::shared_ptr<const platform::render::Sprite> badge;
        GameUtils::GetBattleGradeSprite(3, [&](auto sprite) { badge = std::move(sprite); });
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->name, "icon_battle_gold");
        ASSERT_TRUE(badge->texture);
        EXPECT_GT(badge->rect.width, 0);

        for (const std::string name : {"img_battle_result_win", "img_battle_result_num_3"}) {
            SCOPED_TRACE(name);
            std::shared_ptr<const platform::render::Sprite> image;
            SpriteManager::Instance().GetUISprite("PopupUIAtlas", name, [&](auto sprite) { image = std::move(sprite); });
            ASSERT_TRUE(image);
            EXPECT_EQ(image->name, name);
        }
        // An atlas the renderer does not have answers none.
        bool called = false;
        SpriteManager::Instance().GetUISprite("NoSuchAtlas", "x", [&](auto sprite) {
            called = true;
            EXPECT_FALSE(sprite);
        });
        EXPECT_TRUE(called);
    }
    SpriteManager::SetAtlasLoader({});
    platform::Settings::Reset();
    platform::Preferences::ResetForTests(dir.path());
    platform::DataFolder::Reset();
}

}  // namespace
