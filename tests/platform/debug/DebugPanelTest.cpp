// The developer panel: F12 shows and hides it; headless it keeps the state
// and members only; over an offscreen renderer it draws its members with the
// Korean font, a tap on a button calls the member and does not reach the game,
// and while hidden it draws nothing and asks for no frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/debug/DebugOptionSet.h"
#include "platform/debug/DebugPanel.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/window/EngineSetup.h"

using platform::Input;
using platform::KeyCode;
using platform::debug::DebugMember;
using platform::debug::DebugOptionSet;
using platform::debug::DebugPanel;

namespace {

// The values behind the test options. The options keep references to them, so an instance must
// outlive its option set.
struct Counts {
    int pressed = 0;
    int value = 4;
    // Matches the first choice, so its text starts as score.
    int choice = 8;
};

// Builds a set with each kind of member: actions, a read-only value, a writable value and a
// choice.
std::shared_ptr<DebugOptionSet> Options(Counts& counts) {
    auto set = std::make_shared<DebugOptionSet>();
    set->AddAction("치트", "게임클리어", [&counts] { ++counts.pressed; });
    set->AddReadOnly("경험치", "티어", [] { return 2; });
    set->AddValue("경험치", "경험치", [&counts] { return counts.value; },
                  [&counts, raw = set.get()](int v) {
                      // The new value is stored before the notice goes out, so a listener that
                      // reads the member sees it. The closure holds a raw pointer because a shared
                      // one, stored inside the set it points to, would keep that set alive for
                      // good.
                      counts.value = v;
                      raw->NotifyChanged("경험치");
                  });
    // Returns to the first category after another was declared, to show that a category is listed
    // once, at its first place, and gathers its later members.
    set->AddAction("치트", "콤보3", [] {});
    set->AddChoice("[랭크]", "랭크_그룹", {{8, "score"}, {9, "time"}}, [&counts] { return counts.choice; },
                   [&counts](int v) { counts.choice = v; });
    return set;
}

TEST(DebugOptionSetTest, ListsCategoriesInFirstDeclarationOrderAndFindsMembersByName) {
    Counts counts;
    auto set = Options(counts);
    EXPECT_EQ(set->Categories(), (std::vector<std::string>{"치트", "경험치", "[랭크]"}));
    std::vector<std::string> cheat;
    for (const DebugMember* member : set->MembersOf("치트")) cheat.push_back(member->name);
    EXPECT_EQ(cheat, (std::vector<std::string>{"게임클리어", "콤보3"}));

    EXPECT_TRUE(set->Press("게임클리어"));
    EXPECT_EQ(counts.pressed, 1);
    EXPECT_FALSE(set->Press("티어")) << "a value is no action";
    EXPECT_FALSE(set->Press("없음"));
    EXPECT_FALSE(set->Set("티어", 5)) << "a read-only value takes no write";
    EXPECT_TRUE(set->Set("경험치", -6));
    EXPECT_EQ(set->Get("경험치"), -6);
    // An action has no value to read, which is distinct from a value of 0.
    EXPECT_EQ(set->Get("게임클리어"), std::nullopt);
    // Text gives the label of the current choice, not its number: 8 reads as score, 9 as time.
    EXPECT_EQ(set->Text("랭크_그룹"), "score");
    EXPECT_TRUE(set->Set("랭크_그룹", 9));
    EXPECT_EQ(set->Text("랭크_그룹"), "time");
}

TEST(DebugPanelTest, HeadlessF12TogglesAndChangesAreHeard) {
    platform::Engine engine;
    Input::Install(engine);
    EXPECT_EQ(DebugPanel::Find(engine), nullptr);
    // Without a renderer the panel is headless: it still handles the key and its members but draws
    // nothing.
    DebugPanel& panel = DebugPanel::Install(engine, nullptr);
    EXPECT_EQ(&DebugPanel::Install(engine, nullptr), &panel) << "installing twice keeps the first";
    Counts counts;
    panel.SetOptions(Options(counts));
    EXPECT_TRUE(panel.headless());
    EXPECT_FALSE(panel.shown());

    Input::InjectKeyPress(KeyCode::F12);
    // An injected press takes effect in the next step, so each toggle below needs one.
    engine.Step(1.0f / 60);
    EXPECT_TRUE(panel.shown());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F12)) << "the toggle key is the panel's";
    engine.Step(1.0f / 60);
    EXPECT_TRUE(panel.shown()) << "one press, one toggle";
    Input::InjectKeyPress(KeyCode::F12);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(panel.shown());

    // The write runs the member's setter, which calls NotifyChanged, and the panel records the
    // name it hears.
    panel.options()->Set("경험치", 9);
    EXPECT_EQ(panel.changes(), (std::vector<std::string>{"경험치"}));
    EXPECT_EQ(panel.PanelRect(), std::nullopt) << "nothing is drawn headless";
}

TEST(DebugPanelTest, GoesWithItsEngine) {
    {
        platform::Engine engine;
        DebugPanel::Install(engine, nullptr);
        EXPECT_NE(DebugPanel::Find(engine), nullptr);
    }
    // This engine may take the same stack address as the one just destroyed, so a panel remembered
    // by address alone would be found here by mistake.
    platform::Engine other;
    EXPECT_EQ(DebugPanel::Find(other), nullptr);
}

// Runs the panel on an offscreen renderer of 540 by 960, with a game hook underneath that counts
// the presses the panel leaves to it.
class DrawnPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screen::SetSize(540, 960);
        renderer = platform::render::SdlRenderer::CreateOffscreen(540, 960);
        // If this fails, the test body is skipped but TearDown still runs; resetting the empty
        // pointers does nothing.
        ASSERT_NE(renderer, nullptr);
        engine = platform::MakeWindowEngine(*renderer);
        engine->MakeCurrent();
        panel = &DebugPanel::Install(*engine, renderer.get());
        panel->SetOptions(Options(counts));
        // The game under the panel: counts the presses it is given.
        engine->AddFrameHook(platform::FrameStage::Update, [this] {
            if (Input::GetMouseButtonDown(0)) ++gamePresses;
        });
    }
    void TearDown() override {
        // The engine was built on the renderer and its panel was given a pointer to it, so the
        // engine goes first.
        engine.reset();
        renderer.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60);
    }
    // Pixels that differ from the cleared frame inside a rectangle (bottom-left based).
    int Painted(platform::Rect rect) {
        // One read serves the whole scan. The rectangle must lie within the 540 by 960 frame,
        // since the indexes below are not clipped to it.
        const std::vector<std::uint8_t> pixels = renderer->ReadPixels();
        int painted = 0;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
                // Rows are stored from the top while y counts from the bottom: y 0 is row 959 and
                // y 959 is row 0.
                const size_t row = static_cast<size_t>(959 - y);
                // Four bytes per pixel: x 10 in row 1 starts at (540 + 10) * 4 = 2200.
                const std::uint8_t* p = &pixels[(row * 540 + static_cast<size_t>(x)) * 4];
                // The top left pixel stands for the cleared colour, so it must stay free of
                // drawing. The fourth byte is not compared.
                if (p[0] != pixels[0] || p[1] != pixels[1] || p[2] != pixels[2]) ++painted;
            }
        return painted;
    }

    // Declared before the engine and so destroyed after it, because the options refer to these
    // values.
    Counts counts;
    std::unique_ptr<platform::render::SdlRenderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    // Not owned here; it may be used only until the engine is reset.
    DebugPanel* panel = nullptr;
    int gamePresses = 0;
};

TEST_F(DrawnPanelTest, DrawsItsMembersInTheKoreanFontAndATapPressesAButtonNotTheGame) {
    Frames(2);
    // The panel is installed but has not been shown yet, so the frames so far must not carry an
    // overlay.
    EXPECT_FALSE(renderer->hasOverlay());
    Input::InjectKeyPress(KeyCode::F12);
    Frames(3);
    ASSERT_TRUE(panel->shown());
    EXPECT_TRUE(panel->koreanFontLoaded());
    const auto area = panel->PanelRect();
    ASSERT_TRUE(area.has_value());
    EXPECT_GT(Painted(*area), 1000) << "the panel is on the frame";
    for (const char* name : {"게임클리어", "콤보3", "티어", "경험치", "랭크_그룹"})
        EXPECT_TRUE(panel->ItemRect(name).has_value()) << name;
    EXPECT_EQ(engine->SecondsUntilNextChange(), 0.0) << "a shown panel follows every frame";

    const auto button = panel->ItemRect("게임클리어");
    ASSERT_TRUE(button.has_value());
    EXPECT_GT(Painted(*button), 20) << "the label's glyphs are drawn";
    // Aims at the middle of the button, in the same bottom-left coordinates as ItemRect. The
    // frames that follow let the tap play out and the action run.
    Input::InjectTap({button->x + button->width / 2, button->y + button->height / 2});
    Frames(3);
    EXPECT_EQ(counts.pressed, 1);
    EXPECT_EQ(gamePresses, 0) << "a tap on the panel is not the game's";

    Input::InjectTap({500, 30});  // off the panel
    Frames(2);
    // This also proves that the hook counts presses, which gives the zero above its meaning.
    EXPECT_EQ(gamePresses, 1);
    EXPECT_EQ(counts.pressed, 1);
}

TEST_F(DrawnPanelTest, HiddenItDrawsNothingAndLetsTheWindowRest) {
    Input::InjectKeyPress(KeyCode::F12);
    Frames(3);
    ASSERT_TRUE(panel->shown());
    // Copied while the panel is shown, because the area is needed after hiding, both to look for
    // leftover pixels and to place a tap.
    const platform::Rect area = *panel->PanelRect();
    Input::InjectKeyPress(KeyCode::F12);
    Frames(2);
    EXPECT_FALSE(panel->shown());
    EXPECT_FALSE(renderer->hasOverlay());
    EXPECT_EQ(Painted(area), 0) << "the frame after hiding is drawn without the panel";
    EXPECT_TRUE(std::isinf(engine->SecondsUntilNextChange())) << "a hidden panel asks for no frame";
    // A point inside the former panel, 20 from its left edge and 60 below its top, where a shown
    // panel would have kept the tap from the game.
    Input::InjectTap({area.x + 20, area.y + area.height - 60});
    Frames(1);
    EXPECT_EQ(gamePresses, 1) << "hidden, the panel takes no input";
}

}  // namespace
