// A control that works never wears the grey face that stands for "not now":
// every button of the game scene, its panels and popups included, that takes
// a tap and acts is drawn with a coloured face.

#include <string>
#include <vector>

#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/UiKit.h"

using namespace ui_test;

namespace {

std::string PathOf(const platform::GameObject& object) {
    std::string path = object.name();
    for (const platform::Transform* up = object.transform().parent(); up; up = up->parent())
        path = up->gameObject().name() + "/" + path;
    return path;
}

class ButtonFacesTest : public ScreensFixture {};

}  // namespace

TEST_F(ButtonFacesTest, NoWorkingButtonWearsTheGreyFace) {
    Boot();
    const auto grey = platform::render::SpriteLibrary::Instance().GetSprite(uikit::kAtlas, "btn_grey");
    ASSERT_NE(grey, nullptr);
    std::vector<std::string> greyButtons;
    for (platform::Button* button : platform::FindObjectsOfType<platform::Button>(true)) {
        if (!button->interactable() || button->onClick.empty()) continue;
        // A locked form ("Locked" covers, the menu's "...Disable" faces) is meant
        // to look locked: its tap says why.
        const std::string& name = button->gameObject().name();
        if (name == "Locked" || name.ends_with("Disable")) continue;
        const auto* face = dynamic_cast<const platform::Image*>(button->targetGraphic);
        if (!face) face = button->gameObject().GetComponent<platform::Image>();
        if (face && face->sprite() == grey) greyButtons.push_back(PathOf(button->gameObject()));
    }
    EXPECT_TRUE(greyButtons.empty()) << "grey yet working: " << testing::PrintToString(greyButtons);
}
