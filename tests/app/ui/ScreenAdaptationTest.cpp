// Screen adaptation: the camera fit and its orientation following, the
// orientation variants of a widget, the background stretch and the one-line
// text fit.

#include <vector>

#include "app/ui/AutoDisable_N_OrientationScale.h"
#include "app/ui/ImageBGScaler.h"
#include "app/ui/Resolution.h"
#include "app/ui/SingleLineFit.h"
#include "app/ui/UiFactory.h"
#include "platform/input/Camera.h"
#include "platform/scene/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "tests/app/ui/UiSceneFixture.h"

namespace {

using platform::Screen;
using platform::ScreenOrientation;
using platform::Vector2;

// Checks what the screen-adapting components leave on their objects when the screen, the text or
// the time changes. The scale formula is called directly, without a scene. The other tests build a
// small headless scene whose first frame runs inside Build, then change the Screen or a component
// and step frames, since the components react on a frame and not at the change itself. Wiring is
// therefore done inside the builder, and a changed screen is read back only after Frames.
TEST(ResolutionFit, OrthographicSizeFollowsTheScaleType) {
    using Type = Resolution::ScaleType;
    // The size is half the visible height in units, at 100 pixels a unit. On the phone the 720
    // reference width must stay visible: 7.2 units wide times 2340/1080 is 15.6 high, half of it
    // 7.8. The tablet is wider in proportion than the reference, so the height decides: 1280 / 100
    // / 2 = 6.4. An unknown type yields 1.
    struct Case { const char* name; Type type; Vector2 reference, screen; float size; };
    const Case cases[] = {
        {"visible on a narrow phone uses the width", Type::Visible, {720, 1280}, {1080, 2340}, 7.8f},
        {"visible on a wide tablet uses the height", Type::Visible, {720, 1280}, {1536, 2048}, 6.4f},
        {"width", Type::Width, {1280, 720}, {1280, 720}, 3.6f},
        {"height", Type::Height, {1280, 720}, {540, 960}, 3.6f},
        {"an unknown type", static_cast<Type>(9), {1280, 720}, {540, 960}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Resolution::OrthographicSizeFor(c.type, c.reference, c.screen, 100), c.size, 1e-4f);
    }
}

// The pointers are filled by BuildFollowing and belong to the scene it built. Tests that call
// Build themselves leave them null.
class ScreenAdaptationTest : public ui_test::UiSceneTest {
protected:
    // A camera with a Resolution that follows the screen (720 x 1280 reference, Visible).
    void BuildFollowing(ScreenOrientation authored = ScreenOrientation::Portrait, bool fixed = false) {
        // Values are captured by copy because the builder is handed to the scene registry. The
        // fields are set before the first frame, so the first fit already sees them. With Portrait
        // authored on the portrait screen that frame raises nothing.
        Build([this, authored, fixed] {
            auto& eye = platform::CreateGameObject("Main Camera");
            camera = &eye.AddComponent<platform::Camera>();
            fit = &eye.AddComponent<Resolution>();
            fit->width_ = 720;
            fit->height_ = 1280;
            fit->auto_scale_type_ = Resolution::ScaleType::Visible;
            fit->fixed_orientation_ = fixed;
            fit->curr_orientation_ = authored;
            // Subscribed while building, so that an event raised on the first frame is recorded
            // too.
            fit->onChangeOrientation.Add([this](ScreenOrientation o) { raised.push_back(o); });
        });
    }
    platform::Camera* camera = nullptr;
    Resolution* fit = nullptr;
    // Orientations in the order they were raised. The list grows over the whole test unless the
    // test clears it.
    std::vector<ScreenOrientation> raised;
};

TEST_F(ScreenAdaptationTest, TurningBetween720x1280And1280x720SwapsTheReference) {
    BuildFollowing();
    EXPECT_EQ(fit->resolution(), (Vector2{720, 1280}));
    EXPECT_NEAR(camera->orthographicSize(), 6.4f, 1e-4f);
    EXPECT_EQ(fit->targetCamera(), camera) << "the main camera when none is wired";

    // The size is half the reference height over 100: 1280 gives 6.4 and, once width and height
    // are swapped, 720 gives 3.6. The third step repeats the first, which would show a swap that
    // does not return to the same reference.
    struct Step { int w, h; ScreenOrientation raised; Vector2 reference; float size; };
    const Step steps[] = {
        {1280, 720, ScreenOrientation::LandscapeLeft, {1280, 720}, 3.6f},
        {720, 1280, ScreenOrientation::Portrait, {720, 1280}, 6.4f},
        {1280, 720, ScreenOrientation::LandscapeLeft, {1280, 720}, 3.6f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Without this the exact comparison below would also see the events of earlier steps.
        raised.clear();
        Screen::SetSize(s.w, s.h);
        Frames(1);
        ASSERT_EQ(raised, std::vector<ScreenOrientation>{s.raised});
        EXPECT_EQ(fit->resolution(), s.reference);
        EXPECT_NEAR(camera->orthographicSize(), s.size, 1e-4f);
        EXPECT_EQ(fit->screenSize(), (Vector2{float(s.w), float(s.h)}));
        // A frame with an unchanged screen, to show that the fit compares before it acts and does
        // not raise on each frame.
        Frames(1);
        EXPECT_EQ(raised.size(), 1u) << "nothing changed: no second fit";
    }
}

TEST_F(ScreenAdaptationTest, UpsideDownKeepsTheReferenceAndASafeAreaChangeRefits) {
    BuildFollowing();
    // Only the orientation changes here, not the size. The event carries the upside-down value,
    // while the fit goes on reporting Portrait and keeps 720 x 1280 as its reference.
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    Frames(1);
    EXPECT_EQ(raised, std::vector<ScreenOrientation>{ScreenOrientation::PortraitUpsideDown});
    EXPECT_EQ(fit->resolution(), (Vector2{720, 1280}));
    EXPECT_EQ(fit->currOrientation(), ScreenOrientation::Portrait);
    // The area starts at 60 and is 1160 high, so it ends at 1220 of 1280. Size and orientation are
    // unchanged, so the second event can come only from the safe area, and it repeats the last
    // orientation.
    Screen::SetSafeArea({0, 60, 720, 1160});
    Frames(1);
    EXPECT_EQ(raised.back(), ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_FLOAT_EQ(fit->safeAreaY(), 60);
    EXPECT_FLOAT_EQ(fit->realSafeAreaY(), 60);
}

TEST_F(ScreenAdaptationTest, AFixedFitMeasuresOnlyOnItsFirstFrame) {
    // The authored orientation is fitted on the first frame, whatever the
    // screen's own, and raised once.
    BuildFollowing(ScreenOrientation::LandscapeRight, true);
    EXPECT_EQ(raised, std::vector<ScreenOrientation>{ScreenOrientation::LandscapeRight});
    // The 720 x 1280 reference was turned by the authored landscape orientation, although the
    // screen is portrait.
    EXPECT_EQ(fit->resolution(), (Vector2{1280, 720}));
    Screen::SetSize(1280, 720);
    Frames(2);
    EXPECT_EQ(raised.size(), 1u);
    // Still the size measured on the first frame: the later change to 1280 x 720 was not taken up.
    EXPECT_EQ(fit->screenSize(), (Vector2{720, 1280}));
}

TEST_F(ScreenAdaptationTest, WidgetsSwitchTheirOrientationVariants) {
    struct Case {
        const char* name;
        // A zero size stands for none given. In the second row the portrait size 200 x 50 applies
        // at the start, landscape has none and falls back to the authored 300 x 100, and turning
        // back gives 200 x 50 again.
        Vector2 portraitSize, landscapeSize;
        Vector2 inLandscape, backInPortrait;
    };
    const Case cases[] = {
        {"no sizes: only scale and objects change", {0, 0}, {0, 0}, {300, 100}, {300, 100}},
        {"landscape without a size returns to the authored one", {200, 50}, {0, 0}, {300, 100}, {200, 50}},
        {"both sizes", {200, 50}, {400, 60}, {400, 60}, {200, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Build, so that the first frame of each case applies the portrait variant.
        Screen::SetSize(720, 1280);
        AutoDisable_N_OrientationScale* widget = nullptr;
        platform::GameObject *portraitOnly = nullptr, *landscapeOnly = nullptr;
        int switches = 0;
        // The locals are captured by reference and filled before Build returns, because Build also
        // runs the first frame.
        Build([&] {
            auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
            auto& rect = UiFactory::MakeRect(canvas, "Widget", {0.5f, 0.5f}, {300, 100});
            portraitOnly = &UiFactory::MakeRect(rect, "P").gameObject();
            landscapeOnly = &UiFactory::MakeRect(rect, "L").gameObject();
            widget = &rect.gameObject().AddComponent<AutoDisable_N_OrientationScale>();
            widget->TR_OrientObject = &rect;
            widget->Scale_Portrait = 1.0f;
            widget->Scale_Landscape = 0.8f;
            widget->SizeDelta_Portait = c.portraitSize;
            widget->SizeDelta_Landscape = c.landscapeSize;
            widget->List_PortraitObject = {portraitOnly};
            widget->List_LandscapeObject = {landscapeOnly};
            widget->CallBack_OrientChange.Add([&] { ++switches; });
        });
        // The test wires only TR_OrientObject. This second reference is filled by the widget
        // itself, so it has to be checked before use.
        auto* rect = widget->RTR_OrientObject;
        ASSERT_TRUE(rect);
        EXPECT_TRUE(portraitOnly->activeSelf());
        EXPECT_FALSE(landscapeOnly->activeSelf());
        Screen::SetSize(1280, 720);
        Frames(1);
        EXPECT_FLOAT_EQ(rect->localScale().x, 0.8f);
        EXPECT_EQ(rect->sizeDelta(), c.inLandscape);
        EXPECT_FALSE(portraitOnly->activeSelf());
        EXPECT_TRUE(landscapeOnly->activeSelf());
        Screen::SetSize(720, 1280);
        Frames(1);
        EXPECT_FLOAT_EQ(rect->localScale().x, 1.0f);
        EXPECT_EQ(rect->sizeDelta(), c.backInPortrait);
        EXPECT_EQ(switches, 3) << "start, landscape, portrait";
    }
}

TEST_F(ScreenAdaptationTest, AutoDisableHidesAfterItsTimeAgainOnEveryShowing) {
    AutoDisable_N_OrientationScale* widget = nullptr;
    int disabled = 0;
    Build([&] {
        auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
        widget = &UiFactory::MakeRect(canvas, "Notice").gameObject().AddComponent<AutoDisable_N_OrientationScale>();
        // Half a second is 30 frames at 1/60 s. Build runs one and the 29 below make 30, with the
        // widget still up; two more are enough to hide it.
        widget->AutoDisableTime = 0.5f;
        widget->CallBack_Disable.Add([&] {
            ++disabled;
            EXPECT_TRUE(widget->gameObject().activeSelf()) << "raised just before the hide";
        });
    });
    Frames(29);
    EXPECT_TRUE(widget->gameObject().activeSelf());
    Frames(2);
    EXPECT_FALSE(widget->gameObject().activeSelf());
    EXPECT_EQ(disabled, 1);
    widget->gameObject().SetActive(true);
    Frames(15);
    widget->gameObject().SetActive(false);  // hidden early: the timer is cancelled
    widget->gameObject().SetActive(true);
    // The 15 frames before the early hide and these 20 make 35, more than the 30 allowed, so the
    // widget is still up only if the second showing began a new count. Twelve more make 32 since
    // that showing.
    Frames(20);
    EXPECT_TRUE(widget->gameObject().activeSelf()) << "the showing restarted the time";
    Frames(12);
    EXPECT_FALSE(widget->gameObject().activeSelf());
    // Two timeouts, two calls: the hide done by hand in between raised nothing.
    EXPECT_EQ(disabled, 2);
}

TEST_F(ScreenAdaptationTest, BackgroundStretchesToTheScreenAspect) {
    struct Case { int w, h; platform::Vector3 scale; };
    // The shorter side is stretched by long over short, 1280 / 720 or about 1.78, and the other
    // axis stays at 1. Portrait therefore widens x and landscape raises y.
    const Case cases[] = {{720, 1280, {1280.0f / 720, 1, 1}}, {1280, 720, {1, 1280.0f / 720, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        // The screen is set first because only the scale left by the first frame is examined.
        Screen::SetSize(c.w, c.h);
        platform::Transform* image = nullptr;
        Build([&] {
            auto& bg = platform::CreateGameObject("Background");
            bg.AddComponent<ImageBGScaler>().trTargetImage = &bg.transform();
            image = &bg.transform();
        });
        EXPECT_NEAR(image->localScale().x, c.scale.x, 1e-4f);
        EXPECT_NEAR(image->localScale().y, c.scale.y, 1e-4f);
    }
}

class SingleLineFitTest : public ui_test::UiSceneTest {
protected:
    // Best fit is switched on here so that a test can see the component switch it off. The label
    // has had two frames when the reference is returned, and the reference belongs to the scene
    // just built.
    SingleLineFit& MakeFit(const char* text, Vector2 box, int size) {
        SingleLineFit* fit = nullptr;
        Build([&] {
            auto& canvas = UiFactory::MakeCanvas("Canvas", 0);
            platform::Text& label = UiFactory::MakeText(canvas, "Label", text, size, {1, 1, 1, 1}, box);
            label.resizeTextForBestFit = true;
            fit = &label.gameObject().AddComponent<SingleLineFit>();
        });
        Frames(1);
        return *fit;
    }
};

TEST_F(SingleLineFitTest, AnEmptyTextGetsSizeOneWithoutDividingByZero) {
    SingleLineFit& fit = MakeFit("", {300, 60}, 30);
    EXPECT_EQ(fit.textComp->fontSize, 1);
    EXPECT_FALSE(fit.textComp->resizeTextForBestFit);
}

TEST_F(SingleLineFitTest, TheSizeFitsTheBoxAndStopsAtTheCapWhenLimited) {
    // A short word in a wide box: the height decides, unless capped.
    SingleLineFit& fit = MakeFit("Win", {600, 80}, 20);
    // Growth from 20 to more than 40 shows that the fit enlarges as well as shrinks. The measured
    // height may pass the 80 of the box by one unit at most.
    const int filled = fit.textComp->fontSize;
    EXPECT_GT(filled, 40);
    EXPECT_LE(fit.textComp->MeasureSingleLine().y, 80.0f + 1);
    fit.fittingOption = SingleLineFit::FittingOption::LimitSize;
    // The cap lies below the size just reached, so 30 can come only from the limit. Both fields
    // are changed on the live component and take effect on the next frame.
    fit.maximumFontSize = 30;
    Frames(1);
    EXPECT_EQ(fit.textComp->fontSize, 30);
    EXPECT_EQ(fit.textComp->horizontalOverflow, platform::Text::HorizontalWrapMode::Overflow);

    // A long line shrinks until it fits the width.
    fit.fittingOption = SingleLineFit::FittingOption::FullyFill;
    fit.textComp->SetText("A much longer line of text that overflows the box");
    Frames(2);
    EXPECT_LE(fit.textComp->MeasureSingleLine().x, 600.0f + 1);
    // The lower bound catches a fit that meets the width by collapsing the text to almost nothing.
    EXPECT_GT(fit.textComp->fontSize, 5);
}

}  // namespace
