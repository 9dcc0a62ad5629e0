// The scene singleton, the timing and tuning assets, and the developer samples.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ui/CommonUi.h"
#include "app/ui/CommonUiBuilder.h"
#include "app/ui/DemoTextGeneratingScript.h"
#include "app/ui/SampleCommonUi.h"
#include "app/ui/Singleton.h"
#include "app/ui/TweenAssetData.h"
#include "app/ui/UIAssetData.h"
#include "app/ui/UiFactory.h"
#include "platform/scene/Object.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Text.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

// Checks three separate foundations of the UI: how a scene singleton is found or made, how the two
// tuning assets read their JSON, and how the developer samples behave in a running scene. Keeper
// is an empty type that gives the singleton tests an instance of their own. The singleton and
// UIAssetData keep static state across tests, so their tests reset it around their work. The two
// assets differ in strictness: one fills gaps with defaults, the other refuses them.
class Keeper : public Singleton<Keeper> {};

// Resets on both sides of a test, so neither an instance nor a destroyed or quitting state from
// one test decides the next.
class SingletonTest : public ui_test::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        Keeper::ResetSingleton();
    }
    void TearDown() override {
        // The scene goes first: destroying a Keeper marks the singleton as destroyed, and a reset
        // done earlier would be undone by that.
        UiSceneTest::TearDown();
        Keeper::ResetSingleton();
    }
};

TEST_F(SingletonTest, MadeOnceOnAKeptObjectNamedAfterTheType) {
    Build([] {});
    // Asking whether one exists must not make one, so this comes before the first Instance().
    EXPECT_FALSE(Keeper::HasInstance());
    Keeper* made = Keeper::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "(anonymous namespace)::Keeper");
    EXPECT_EQ(made->gameObject().scene(), &window->engine().scenes().KeptScene());
    EXPECT_EQ(Keeper::Instance(), made);
    // Loading another scene removes the objects of the old one; the made instance survives because
    // it sits in the kept scene.
    Build([] {});  // another scene: the kept one lives on
    EXPECT_EQ(Keeper::Instance(), made);
    platform::DestroyImmediate(made->gameObject());
    EXPECT_TRUE(Keeper::IsDestroyed());
    EXPECT_NE(Keeper::Instance(), nullptr) << "found or made again";
}

// An instance placed by the scene is found and stays in that scene, so it lives no longer than the
// scene does. The count of 1 shows that no second one was made.
TEST_F(SingletonTest, ASceneThatHoldsOneIsUsedAndNotKept) {
    Keeper* own = nullptr;
    Build([&] { own = &platform::CreateGameObject("SceneKeeper").AddComponent<Keeper>(); });
    EXPECT_EQ(Keeper::Instance(), own);
    EXPECT_EQ(own->gameObject().scene(), &window->engine().scenes().ActiveScene());
    EXPECT_EQ(platform::FindObjectsOfType<Keeper>().size(), 1u);
}

// During shutdown Instance() returns null even though one was made before, so code that runs on
// quit has to check the result.
TEST_F(SingletonTest, NothingIsMadeOnceTheApplicationQuits) {
    Build([] {});
    Keeper::Instance();
    window->engine().SendApplicationQuit();
    EXPECT_EQ(Keeper::Instance(), nullptr);
    // Counted after the first null answer, so the second call is shown to add no hidden component.
    const size_t before = window->engine().components().size();
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_EQ(window->engine().components().size(), before);
}

// UIAssetData is optional: with an empty folder as the root, the built-in values apply.
TEST(UIAsset, DefaultsApplyWithoutTheResource) {
    testing_support::TempDir empty;
    platform::Resources::SetRoot(empty.path());
    // The asset is kept once loaded, so the reset must follow the change of root and precede
    // instance(); otherwise values read earlier could answer.
    UIAssetData::ResetInstance();
    const UIAssetData& asset = UIAssetData::instance();
    EXPECT_FLOAT_EQ(asset.gameResult.afterAllClearDelay, 0.3f);
    EXPECT_FLOAT_EQ(asset.gameDailyResult.calenderFadeOutDelay, 1.8f);
    EXPECT_FLOAT_EQ(asset.gameResult.tierUpWaitTime, 0.0f);
    EXPECT_EQ(asset.gameDailyResult.crownFadeOutEase, platform::tween::Ease::OutQuart);
    platform::Resources::ResetRoot();
    UIAssetData::ResetInstance();
    ASSERT_TRUE(UIAssetData::LoadSetting()) << "the shipped asset";
    EXPECT_FLOAT_EQ(UIAssetData::instance().gameDailyResult.dealyGauge, 0.5f);
    // Later tests then load afresh and don't inherit this copy.
    UIAssetData::ResetInstance();
}

// A missing field keeps its default, as tierProgressDelay stays 0.3 here, but one wrong type or
// unknown ease name refuses the whole asset.
TEST(UIAsset, AFieldPresentMustHaveItsType) {
    const auto partial = UIAssetData::FromJson(R"({"gameResult": {"tierProgressTime": 0.25}})");
    ASSERT_TRUE(partial);
    EXPECT_FLOAT_EQ(partial->gameResult.tierProgressTime, 0.25f);
    EXPECT_FLOAT_EQ(partial->gameResult.tierProgressDelay, 0.3f);
    EXPECT_FALSE(UIAssetData::FromJson(R"({"gameResult": {"tierProgressTime": "slow"}})"));
    EXPECT_FALSE(UIAssetData::FromJson(R"({"gameDailyResult": {"crownFadeOutEase": "Wobbly"}})"));
    EXPECT_FALSE(UIAssetData::FromJson("not json"));
}

// Most values are checked by range so that they can be tuned freely; what must hold is that times
// are positive, the rotation limits are in order and the bounce ends at 0.
TEST(TweenAsset, TheShippedAssetHasEveryField) {
    const auto asset = TweenAssetData::Load();
    ASSERT_TRUE(asset);
    EXPECT_GT(asset->playToWaste.durationMove, 0);
    EXPECT_GE(asset->playToWaste.rotCountMax, asset->playToWaste.rotCountMin);
    EXPECT_GE(asset->playToWaste.curveBounceX.length(), 2);
    EXPECT_FLOAT_EQ(asset->playToWaste.curveBounceX.Evaluate(1.0f), 0.0f) << "the bounce settles";
    EXPECT_GT(asset->wasteToStock.duration, 0);
    EXPECT_EQ(asset->stockToWaste.easeScaleY, platform::tween::Ease::OutQuad);
    EXPECT_GT(asset->hintPlay.nextHintDelay, 0);
    EXPECT_GT(asset->addExtraCards.interval, 0);
}

// TweenAssetData has no defaults to fall back on, so the error names the record and the field,
// enough to find the gap in the JSON.
TEST(TweenAsset, AnAssetMissingAFieldIsRefusedAndNamesIt) {
    const auto shipped = platform::Resources::LoadText(TweenAssetData::kResourceName);
    ASSERT_TRUE(shipped);
    struct Case { const char* record; const char* field; const char* error; };
    const Case cases[] = {
        {"playToWaste", "curveBounceY", "playToWaste.curveBounceY is missing"},
        {"wasteToStock", "easeScaleY", "wasteToStock.easeScaleY is missing"},
        {"missClick", "rotCount", "missClick.rotCount is missing"},
        {"addExtraCards", nullptr, "addExtraCards is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Parsed anew for each case, so that one case's removal doesn't cause the next one's
        // error.
        auto doc = nlohmann::json::parse(*shipped);
        // A null field means the whole record is taken out, and the error then names the record
        // alone.
        if (c.field)
            doc[c.record].erase(c.field);
        else
            doc.erase(c.record);
        std::string error;
        EXPECT_FALSE(TweenAssetData::FromJson(doc.dump(), &error));
        EXPECT_EQ(error, c.error);
    }
    auto doc = nlohmann::json::parse(*shipped);
    // A fraction is refused and not cut to 1, so a slip in a count can't pass unnoticed.
    doc["missClick"]["rotCount"] = 1.5;
    std::string error;
    EXPECT_FALSE(TweenAssetData::FromJson(doc.dump(), &error));
    EXPECT_EQ(error, "missClick.rotCount is not a whole number");
}

class SamplesTest : public ui_test::UiSceneTest {};

// The text is emptied at the start but not when the phrase is complete, so it grows for as long as
// the script runs.
TEST_F(SamplesTest, TheTypewriterKeepsGrowing) {
    platform::Text* text = nullptr;
    Build([&] {
        auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
        text = &UiFactory::MakeText(canvas, "Typed", "old text", 20, {1, 1, 1, 1}, {400, 40});
        text->gameObject().AddComponent<DemoTextGeneratingScript>();
    });
    EXPECT_EQ(text->text(), "H") << "emptied once, then the first letter";
    // One step takes 18 frames. The phrase has 12 letters and the first already stands, so 11
    // steps complete it and the twelfth begins it again, giving 13 letters.
    Frames(12 * 18);  // twelve more steps of 0.3 s
    EXPECT_EQ(text->text(), "Hello World!H");
}

// Each press also closes its box, which the loop depends on: a box left open would swallow the
// next show and leave the old log text.
TEST_F(SamplesTest, TheSampleBoxesWriteWhatWasPressed) {
    SampleCommonUi* sample = nullptr;
    Build([&] {
        auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
        sample = &canvas.gameObject().AddComponent<SampleCommonUi>();
        sample->lbl_log = &UiFactory::MakeText(canvas, "Log", "", 20, {1, 1, 1, 1}, {600, 40});
        CommonUiBuilder::Build();
    });
    CommonUi& ui = *CommonUi::Instance();
    const auto text = [&] { sample->BtnClick_ShowMsgTextPopup3Btn(); };
    const auto alert = [&] { sample->BtnClick_ShowMsgAlertPopup1Btn(); };
    const auto ads = [&] { sample->BtnClick_ShowMsgAdsPopup2Btn(); };
    struct Case { std::function<void()> show; std::function<void()> press; const char* log; };
    const Case cases[] = {
        {text, [&] { ui.BtnClick_MsgOK(); }, "BtnClick_ShowMsgTextPopup3Btn Click OK"},
        {text, [&] { ui.BtnClick_MsgNo(); }, "BtnClick_ShowMsgTextPopup3Btn Click NO"},
        {alert, [&] { ui.BtnClick_MsgOK(); }, "BtnClick_ShowMsgAlertPopup1Btn Click OK"},
        {ads, [&] { ui.BtnClick_MsgClose(); }, "BtnClick_ShowMsgAdsPopup2Btn Click Close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        c.show();
        c.press();
        EXPECT_EQ(sample->lbl_log->text(), c.log);
    }
    sample->BtnClick_ShowMsgAdsPopup2Btn();
    EXPECT_EQ(ui.lbl_OkCloseBtnOk->text(), "Wait");
    sample->BtnClick_ShowMsgTextPopup3Btn();  // a box is open: nothing happens
    EXPECT_FALSE(ui.Pan_MsgContent->activeSelf());
    ui.HideMsgPopup();

    sample->BtnClick_ShowLoading();
    // The overlay hides itself after two seconds, 120 frames: still shown at 119, gone at 121.
    Frames(119);
    EXPECT_TRUE(ui.Pan_SystemLoading->activeSelf());
    Frames(2);
    EXPECT_FALSE(ui.Pan_SystemLoading->activeSelf());
    sample->BtnClick_TestToast();
    EXPECT_EQ(ui.lbl_ToastMsg->text(), "Test Toast!");
}

}  // namespace
