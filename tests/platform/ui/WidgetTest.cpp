/*
 * Exercises localized text, the slider, tweens, filled images and the input field on one shared
 * canvas. Input is injected at screen positions and takes effect in the next frame; results are
 * read from the components, from the draw calls a null renderer records, or from the pixels of an
 * offscreen one. Screen and canvas are both 720 by 1280, so one unit is one pixel and the canvas
 * centre is at (360, 640), from which the tap points and expected positions are worked out.
 */
#include "UiFixture.h"

#include <fstream>

#include "platform/l10n/Localization.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "support/TempDir.h"

namespace uitest {
namespace {

class WidgetTest : public UiFixture {
protected:
    WidgetTest() : root(*MakeCanvas("Canvas").rectTransform()) {}
    RectTransform& root;
};

// A plain white square picture.
std::shared_ptr<const render::Sprite> WhiteSprite(const std::string& name, int size) {
    auto sprite = std::make_shared<render::Sprite>();
    sprite->name = name;
    // Four bytes for each pixel, all 255, give opaque white; a size of 40 needs 6400 bytes.
    sprite->texture = render::Texture::Create(size, size, std::vector<std::uint8_t>(size * size * 4, 255), name);
    sprite->rect = {0, 0, size, size};
    return sprite;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything loads it.
    std::ofstream(path) << text;
}

TEST_F(WidgetTest, LocalizedTextFollowsTheLanguage) {
    testing_support::TempDir dir;
    Write(dir.path() / "languages.json", R"([{"name":"English","code":"en"},{"name":"Korean","code":"ko"}])");
    // The folders carry the languages' names, not their codes.
    Write(dir.path() / "English" / "ui.json", R"({"KEY_SCORE":"Score {[SCORE]}","KEY_OK":"OK"})");
    Write(dir.path() / "Korean" / "ui.json", R"({"KEY_SCORE":"점수 {[SCORE]}","KEY_OK":"확인"})");
    // Localization is one shared instance, so it is emptied before loading to keep out earlier
    // terms.
    Localization::ResetInstance();
    ASSERT_TRUE(Localization::Instance().Load(dir.path()));

    RectTransform& a = MakeRect(root, "Score", {0, 0}, {200, 50});
    auto& scoreText = a.gameObject().AddComponent<Text>();
    auto& score = a.gameObject().AddComponent<LocalizedText>();
    score.SetTerm("KEY_SCORE");
    score.SetParameter("SCORE", "120");
    RectTransform& b = MakeRect(root, "Ok", {0, 100}, {200, 50});
    auto& okText = b.gameObject().AddComponent<Text>();
    okText.SetText("KEY_OK");  // the term comes from the text as built
    b.gameObject().AddComponent<LocalizedText>();
    RectTransform& c = MakeRect(root, "Name", {0, 200}, {200, 50});
    auto& nameText = c.gameObject().AddComponent<Text>();
    c.gameObject().AddComponent<LocalizedText>().SetTerm("Player_7");

    EXPECT_EQ(scoreText.text(), "Score 120");
    EXPECT_EQ(okText.text(), "OK");
    EXPECT_EQ(nameText.text(), "Player_7");
    Localization::Instance().SetCurrentLanguage("Korean");
    EXPECT_EQ(scoreText.text(), "점수 120");
    EXPECT_EQ(okText.text(), "확인");
    EXPECT_EQ(nameText.text(), "Player_7") << "not a term: shown as it is";

    a.gameObject().SetActive(false);  // not listening while hidden, refreshed when shown
    Localization::Instance().SetCurrentLanguage("English");
    EXPECT_EQ(scoreText.text(), "점수 120");
    a.gameObject().SetActive(true);
    EXPECT_EQ(scoreText.text(), "Score 120");
    root.gameObject().SetActive(false);  // done listening before the terms go
    Localization::ResetInstance();
}

TEST_F(WidgetTest, SliderClampsRoundsAndFollowsThePointer) {
    RectTransform& bar = MakeRect(root, "Slider", {0, 0}, {400, 40});
    auto& slider = bar.gameObject().AddComponent<Slider>();
    RectTransform& area = MakeRect(bar, "FillArea", {0, 0}, {0, 0});
    // Anchored to the bar's corners with no extra size, the area covers the whole bar. The fill
    // then shows the value through its own anchors, as a share of that area.
    area.SetAnchors({0, 0}, {1, 1});
    // The one image in this slider, giving taps something to land on.
    area.gameObject().AddComponent<Image>();
    RectTransform& fill = MakeRect(area, "Fill", {0, 0}, {0, 0});
    slider.fillRect = &fill;
    std::vector<float> heard;
    slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    slider.SetMinValue(0);
    slider.SetMaxValue(10);
    slider.SetWholeNumbers(true);

    // Rounds to 3 and is heard. Of the three calls, the other one heard is 42, which is clamped to
    // the maximum of 10.
    slider.SetValue(3.4f);
    slider.SetValue(3.2f);  // rounds to the same 3: nothing heard
    slider.SetValue(42);
    EXPECT_EQ(heard, (std::vector<float>{3, 10}));
    EXPECT_EQ(fill.anchorMax().x, 1);

    // The bar is 400 wide around 360, so it starts at x = 160.
    Tap({160 + 100, 640});  // a quarter along: 2.5, halves round to even
    EXPECT_FLOAT_EQ(slider.value(), 2);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 0.2f);
    // 140 / 400 of a range of 10 is 3.5, which goes up to the even 4, where the tap before went
    // down to 2.
    Tap({160 + 140, 640});
    EXPECT_FLOAT_EQ(slider.value(), 4);
    slider.SetDirection(Slider::Direction::RightToLeft);
    // The fill now grows from the right edge, so a value of 4 out of 10 puts its left anchor at 1
    // - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(fill.anchorMin().x, 0.6f);
}

TEST_F(WidgetTest, TweensMoveFadeAndFill) {
    Image& image = MakeImage(root, "Image", {0, 0}, {100, 100});
    auto& group = image.gameObject().AddComponent<CanvasGroup>();
    image.type = Image::Type::Filled;
    // Linear because this tween is also checked on its way: 200 units in half a second should be
    // near 100 halfway. The 8 units allowed are 0.02 seconds of travel.
    tween::AnchorPosX(RectOf(image), 200, 0.5f).SetEase(tween::Ease::Linear);
    tween::Fade(group, 0, 0.5f);
    tween::Fade(image, 0.25f, 0.5f);
    tween::FillAmount(image, 0.5f, 0.5f);
    Frames(16);
    EXPECT_NEAR(RectOf(image).anchoredPosition().x, 100, 8);
    // Well past the half second, so all four tweens must rest exactly on their end values.
    Frames(30);
    EXPECT_FLOAT_EQ(RectOf(image).anchoredPosition().x, 200);
    EXPECT_FLOAT_EQ(group.alpha, 0);
    EXPECT_FLOAT_EQ(image.color().a, 0.25f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.5f);

    tween::AnchorPosY(RectOf(image), 300, 1);
    Destroy(image.gameObject());
    Frames(5);  // the tween ends with its object, quietly
}

TEST_F(WidgetTest, FilledImagesDrawTheirShare) {
    auto sprite = WhiteSprite("ring", 40);
    Image& image = MakeImage(root, "Timer", {0, 0}, {200, 100});
    image.SetSprite(sprite);
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    image.fillOrigin = Image::Right;
    image.SetFillAmount(0.25f);

    render::NullRenderer renderer(720, 1280);
    DrawPass pass(renderer);
    pass.DrawFrame();
    ASSERT_EQ(renderer.calls().size(), 1u);
    EXPECT_EQ(renderer.calls()[0].quad.size, (Vector2{50, 100}));
    // The image spans 260 to 460 across. A quarter filled from the right is the 50 wide strip from
    // 410 to 460, centred at 435 = 360 + 75.
    EXPECT_EQ(renderer.calls()[0].quad.center, (Vector2{360 + 75, 640}));

    // Amounts above 1 are clamped, not kept.
    image.SetFillAmount(2);
    EXPECT_EQ(image.fillAmount(), 1);

    // A plain colour (no picture) shows its share the same way, and nothing at 0.
    image.SetSprite(nullptr);
    struct Case {
        Image::FillMethod method;
        int origin;
        float fill;
        size_t calls;
        Vector2 size, center;
    };
    // Rows grow downwards in the renderer, so the bottom half of a 100 high image is centred at
    // 640 + 25.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::Left, 0.25f, 1, {50, 100}, {360 - 75, 640}},
        {Image::FillMethod::Horizontal, Image::Right, 0.5f, 1, {100, 100}, {360 + 50, 640}},
        {Image::FillMethod::Vertical, Image::Bottom, 0.5f, 1, {200, 50}, {360, 640 + 25}},
        {Image::FillMethod::Horizontal, Image::Left, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.origin << " " << c.fill);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.fill);
        pass.DrawFrame();
        // The count is for the latest frame alone, though the same renderer serves every case.
        ASSERT_EQ(renderer.calls().size(), c.calls);
        // An empty fill draws nothing, so there is no first call to look at.
        if (c.calls == 0) continue;
        EXPECT_EQ(renderer.calls()[0].kind, render::NullRenderer::Kind::FilledRect);
        EXPECT_EQ(renderer.calls()[0].quad.size, c.size);
        EXPECT_EQ(renderer.calls()[0].quad.center, c.center);
    }
}

TEST_F(WidgetTest, RadialFillShowsTheSweptWedge) {
    auto renderer = render::SdlRenderer::CreateOffscreen(720, 1280);
    ASSERT_NE(renderer, nullptr);
    auto sprite = WhiteSprite("ring", 40);
    Image& image = MakeImage(root, "Timer", {0, 0}, {200, 200});
    image.SetSprite(sprite);
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Radial360;
    // Three of the four quadrants are sampled. A quarter clockwise from the bottom fills just the
    // lower left, the one not sampled, so all three flags are false there.
    struct Case { const char* name; int origin; bool clockwise; float fill; bool upperRight, upperLeft, lowerRight; };
    const Case cases[] = {
        {"a quarter clockwise from the top", Image::Origin360Top, true, 0.25f, true, false, false},
        {"a quarter the other way", Image::Origin360Top, false, 0.25f, false, true, false},
        {"half clockwise from the top", Image::Origin360Top, true, 0.5f, true, false, true},
        {"a quarter clockwise from the bottom", Image::Origin360Bottom, true, 0.25f, false, false, false},
        {"three quarters clockwise from the bottom", Image::Origin360Bottom, true, 0.75f, true, true, false},
    };
    DrawPass pass(*renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.fill);
        pass.DrawFrame();
        // Offsets are given with y upwards and turned into rows that grow downwards. At 50 from
        // the centre the points lie in the middle of each quadrant of the 200 wide image, well
        // away from the wedge's edges.
        auto lit = [&](int dx, int dy) { return renderer->ReadPixel(360 + dx, 640 - dy).r > 128; };
        EXPECT_EQ(lit(50, 50), c.upperRight);
        EXPECT_EQ(lit(-50, 50), c.upperLeft);
        EXPECT_EQ(lit(50, -50), c.lowerRight);
    }
}

TEST_F(WidgetTest, InputFieldTakesTypedTextWhileFocused) {
    Image& box = MakeImage(root, "Field", {0, 0}, {300, 60});
    auto& field = box.gameObject().AddComponent<InputField>();
    RectTransform& label = MakeRect(box.transform(), "Text", {0, 0}, {280, 50});
    field.textComponent = &label.gameObject().AddComponent<Text>();
    field.contentType = InputField::ContentType::IntegerNumber;
    field.characterLimit = 4;
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    // Typed without focus, this is dropped and not saved up: the text after the tap starts afresh.
    Input::InjectText("12");
    Frame();
    EXPECT_EQ(field.text(), "") << "not focused yet";
    Tap({360, 640});
    EXPECT_TRUE(field.isFocused());
    // The letter is refused as not part of a whole number, and the limit of 4 cuts 12345 to 1234.
    Input::InjectText("1a2345");
    Frame();
    EXPECT_EQ(field.text(), "1234");
    // The label shows a caret after the text, which the field's own text must not contain.
    EXPECT_EQ(field.textComponent->text(), "1234|");
    Input::InjectKeyPress(KeyCode::Backspace);
    Frame();
    Input::InjectKeyPress(KeyCode::Return);
    Frame();
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"123"}));

    Tap({360, 640});
    // Focusing again keeps the 123 left by the first edit, so the digit is added to its end.
    Input::InjectText("9");
    Frame();
    Tap({50, 50});  // elsewhere: the edit ends with what was typed
    EXPECT_EQ(ended, (std::vector<std::string>{"123", "1239"}));
}

}  // namespace
}  // namespace uitest
