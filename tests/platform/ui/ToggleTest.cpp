/*
 * Checks how toggles change state and in what order they report it, alone and in a group. Each
 * toggle made here joins one shared group and appends its name and new state to a common list, so
 * that list gives the order of events across toggles. Changes come from taps, from code and from
 * the group's own start in the first frame, which is why tests step a frame before they tap.
 */
#include "UiFixture.h"

#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace uitest {
namespace {

class ToggleTest : public UiFixture {
protected:
    ToggleTest() : root(*MakeCanvas("Canvas").rectTransform()) {
        group = &root.gameObject().AddComponent<ToggleGroup>();
    }
    Toggle& MakeToggle(const std::string& name, float x, bool on = false) {
        Image& image = MakeImage(root, name, {x, 0}, {100, 100});
        auto& toggle = image.gameObject().AddComponent<Toggle>();
        // The state is set silently and the listener added last, so building a toggle leaves the
        // list empty.
        toggle.SetIsOnWithoutNotify(on);
        toggle.SetGroup(group);
        toggle.onValueChanged.AddListener([this, name](bool on) { heard.push_back(name + (on ? ":on" : ":off")); });
        return toggle;
    }
    RectTransform& root;
    ToggleGroup* group = nullptr;
    std::vector<std::string> heard;
};

TEST_F(ToggleTest, OldToggleReportsOffBeforeTheNewOneReportsOn) {
    Toggle& a = MakeToggle("a", -200, true);
    Toggle& b = MakeToggle("b", 0);
    Toggle& c = MakeToggle("c", 200);
    Frame();
    // A group that already has one toggle on has nothing to correct at its start.
    ASSERT_TRUE(heard.empty());

    Tap(ScreenCentre(RectOf(b)));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:off", "b:on"}));
    // A change from code goes through the group just as a tap does: the old toggle is switched off
    // first.
    c.SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:off", "b:on", "b:off", "c:on"}));
    EXPECT_FALSE(a.isOn());
    EXPECT_EQ(group->GetFirstActiveToggle(), &c);
}

TEST_F(ToggleTest, SettingTheSameValueOrSwitchingTheLastOneOffFiresNothing) {
    Toggle& a = MakeToggle("a", -200, true);
    MakeToggle("b", 200);
    Frame();

    a.SetIsOn(true);
    Tap(ScreenCentre(RectOf(a)));  // the only one on, switching off not allowed
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(a.isOn());

    group->allowSwitchOff = true;
    Tap(ScreenCentre(RectOf(a)));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:off"}));
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, GroupStartsWithExactlyOneOn) {
    Toggle& a = MakeToggle("a", -200);
    Toggle& b = MakeToggle("b", 200);
    Frame();  // the group's start
    EXPECT_TRUE(a.isOn());
    EXPECT_FALSE(b.isOn());
    // The group picks the first toggle made and reports it, unlike the silent setup.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:on"}));
}

TEST_F(ToggleTest, UngroupedToggleFlipsAndShowsItsCheckmark) {
    Toggle& t = MakeToggle("solo", 0);
    Image& check = MakeImage(t.transform(), "Check", {0, 0}, {50, 50});
    t.graphic = &check;
    // Taken out before the first frame, or the group's start would switch on its only toggle.
    t.SetGroup(nullptr);
    Frame();
    Tap(ScreenCentre(RectOf(t)));
    EXPECT_TRUE(t.isOn());
    // Tap steps a single frame, so the checkmark must be fully shown or hidden by then.
    EXPECT_EQ(check.fadeAlpha(), 1);
    Tap(ScreenCentre(RectOf(t)));
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(check.fadeAlpha(), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"solo:on", "solo:off"}));
}

}  // namespace
}  // namespace uitest
