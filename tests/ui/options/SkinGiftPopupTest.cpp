// The tier gift popup: which skin it shows, and that it closes by itself.

#include "platform/render/SpriteLibrary.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/options/Ctr_SkinGiftPopup.h"

using namespace ui_test;

namespace {

// The player stands at tier 2, and unlock_type is cleared on the front and back rows, so the only
// tier skins the popup can find are those a test sets itself.
class SkinGiftPopupTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        Data().Data_User.Tier_Exp.SetNumber(3);  // tier 2
        ASSERT_EQ(Data().NowUserTier(), 2);
        for (auto& row : Data().TableDataList_CardFrontSkin) row.unlock_type = 0;
        for (auto& row : Data().TableDataList_CardBackSkin) row.unlock_type = 0;
    }
    Ctr_SkinGiftPopup& Gift() { return *screens.skinGift; }
    // Type 2 with value 2 makes a skin unlocked at the tier set in SetUp. index is a position in
    // the table, not a skin id.
    void UnlockFrontAtTier2(size_t index) {
        Data().TableDataList_CardFrontSkin[index].unlock_type = 2;
        Data().TableDataList_CardFrontSkin[index].UnlockValue = 2;
    }
};

}  // namespace

// Calls SetSprites without showing the popup. Of the fronts at 2 and 4 the one at 4 is shown; once
// the back at 3 qualifies too, the back is shown although both fronts still do.
TEST_F(SkinGiftPopupTest, ABackWinsOverAFrontAndTheLaterFrontOverTheEarlier) {
    UnlockFrontAtTier2(2);
    UnlockFrontAtTier2(4);
    Gift().SetSprites();
    EXPECT_TRUE(Gift().Obj_GiftFront->activeSelf());
    const auto& later = Data().TableDataList_CardFrontSkin[4];
    EXPECT_EQ(Gift().img_GiftFront_BG->sprite(),
              platform::render::SpriteLibrary::Instance().GetSprite(later.atlas_path, "card_bg"));

    // Hidden by hand, so the last check on it proves that SetSprites did not turn the front on
    // again.
    Gift().Obj_GiftFront->SetActive(false);
    Data().TableDataList_CardBackSkin[3].unlock_type = 2;
    Data().TableDataList_CardBackSkin[3].UnlockValue = 2;
    Gift().SetSprites();
    EXPECT_TRUE(Gift().Obj_GiftBack->activeSelf());
    EXPECT_FALSE(Gift().Obj_GiftFront->activeSelf());
    const auto& back = Data().TableDataList_CardBackSkin[3];
    EXPECT_EQ(Gift().img_GiftBack->sprite(),
              platform::render::SpriteLibrary::Instance().GetSprite(back.atlas_path, back.skin_name));
}

TEST_F(SkinGiftPopupTest, SoundsOnScheduleThenFadesAndHidesItself) {
    UnlockFrontAtTier2(3);
    // Cleared before the showing, so plays[0] is the opening sound, the zero point for the times
    // below.
    audio.ClearCalls();
    Gift().gameObject().SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return !Gift().gameObject().activeSelf(); }, 400));

    // Opening sound at once, box open at 2 s, gift show at 2.5 s (frame clock).
    struct Expected { const char* key; double at; };
    const Expected schedule[] = {{"KEY_GAME_START_PROGRESS_MORVANE", 0.0},
                                 {"KEY_RESULT_SHOW_CROWN_MORVANE", 2.0},
                                 {"KEY_RESULT_TIER_UP_MORVANE", 2.5}};
    std::vector<const platform::audio::AudioCall*> plays;
    for (const auto& call : audio.Calls())
        if (call.kind == platform::audio::AudioCall::Kind::Play) plays.push_back(&call);
    ASSERT_EQ(plays.size(), 3u);
    const auto& sounds = AudioMgr::Instance().AssetData_GameSound;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(schedule[i].key);
        EXPECT_EQ(plays[i]->clip, sounds.GetGameSoundByKey(schedule[i].key)->name());
        // Times count from the first sound. The tolerance is one and a half frames at 60 per
        // second, 0.025 s, as a sound can only start on a frame.
        EXPECT_NEAR(plays[i]->time - plays[0]->time, schedule[i].at, 1.5 / 60.0);
    }
    // Gone after the fade from 4 s to 4.5 s.
    EXPECT_NEAR(platform::Time::unscaledTime() - plays[0]->time, 4.5, 2.5 / 60.0);
    EXPECT_FLOAT_EQ(Gift().CVG_Popup->alpha, 0.0f);

    // A second showing starts from full opacity with its sounds again.
    audio.ClearCalls();
    Gift().gameObject().SetActive(true);
    // No frame has run since the activation, so opacity, gift and opening sound must all be set by
    // the activation itself.
    EXPECT_FLOAT_EQ(Gift().CVG_Popup->alpha, 1.0f);
    EXPECT_TRUE(Gift().Obj_GiftFront->activeSelf());
    EXPECT_EQ(Played("KEY_GAME_START_PROGRESS_MORVANE"), 1);
}

// The face pieces are cut to their ink: each sits on its own share of the
// card, the index in the top-left corner, not stretched over the whole card.
TEST_F(SkinGiftPopupTest, TheFrontGiftsPiecesSitWhereTheyBelongOnTheCard) {
    UnlockFrontAtTier2(2);
    Gift().SetSprites();
    ASSERT_TRUE(Gift().Obj_GiftFront->activeSelf());
    // Anchors are shares of the parent's size, x from the left and y from the bottom. A piece that
    // ends before x 0.5 and starts above y 0.6 therefore lies in the top-left corner.
    auto anchors = [](platform::Image* image) {
        auto* rect = dynamic_cast<platform::RectTransform*>(&image->transform());
        return std::make_pair(rect->anchorMin(), rect->anchorMax());
    };
    const auto [indexMin, indexMax] = anchors(Gift().img_GiftFront_K);
    EXPECT_LT(indexMax.x, 0.5f);
    EXPECT_GT(indexMin.y, 0.6f);
    // Unlike the index and the portrait, the background has to reach the card's left and top
    // edges, within 0.02 of its size.
    const auto [bgMin, bgMax] = anchors(Gift().img_GiftFront_BG);
    EXPECT_NEAR(bgMin.x, 0.0f, 0.02f);
    EXPECT_NEAR(bgMax.y, 1.0f, 0.02f);
    const auto [kingMin, kingMax] = anchors(Gift().img_GiftFront_King);
    EXPECT_GT(kingMin.x, 0.05f) << "the portrait sits inside the card's frame";
    EXPECT_LT(kingMax.y, 0.95f);
}
