// The goal "options": from an empty data folder, the tutorial and level 1,
// then the options from the HUD: music turned off (its switch shows off and
// the music is muted), the language screen, Korean chosen (the HUD's own
// caption turns Korean) and English again, then the statistics.

#include <string>

#include "app/audio/AudioMgr.h"
#include "app/main/AutoTest.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/options/Ctr_OptLanguageItem.h"
#include "ui/options/Ctr_OptLanguageUi.h"
#include "ui/options/Ctr_OptStatisticsUi.h"
#include "ui/options/Ctr_OptionUi.h"

namespace {

using Lumo::AutoTest;

// Looked up afresh on each call, so no step keeps a pointer to the screen between frames. Null
// when the game, its options object or the component is missing.
Ctr_OptionUi* Options() {
    InGameMgr* game = AutoTest::Game();
    return game && game->Ui_Option ? game->Ui_Option->GetComponent<Ctr_OptionUi>() : nullptr;
}

// The caption under the HUD's options button, as shown in this orientation.
std::string OptionsCaption() {
    InGameMgr* game = AutoTest::Game();
    auto* hud = game ? dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu) : nullptr;
    if (!hud) return {};
    // The HUD has one copy of the menu for each orientation. Both paths are tried, and the copy
    // that shows supplies the text; if neither does, the result is empty and matches no expected
    // caption.
    for (const char* copy : {"BottomMenu/Portrait/BottomMenu/Options/Caption",
                             "BottomMenu/Landscape/BottomMenu/Options/Caption"}) {
        const platform::Transform* caption = hud->gameObject().transform().Find(copy);
        if (caption && AutoTest::Shows(&caption->gameObject()))
            if (auto* text = caption->gameObject().GetComponent<platform::Text>()) return text->text();
    }
    return {};
}

// The language screen open over the options.
Ctr_OptLanguageUi* LanguageScreen() {
    Ctr_OptionUi* options = Options();
    if (!options) return nullptr;
    // The language screen is a sibling of the options, not a child, so the search starts from
    // their common parent. A screen that exists but is hidden counts as closed.
    const platform::Transform* parent = options->gameObject().transform().parent();
    const platform::Transform* screen = parent ? parent->Find("OptLanguageUi") : nullptr;
    if (!screen || !AutoTest::Shows(&screen->gameObject())) return nullptr;
    return screen->gameObject().GetComponent<Ctr_OptLanguageUi>();
}

// Taps the shown button named `name` under `root` once the player has looked.
bool TapNamed(AutoTest& t, const platform::Transform& root, const char* name) {
    // A tap does not finish the step: the function returns false, and the caller's own test on a
    // later frame decides. Restarting the look spaces out repeated taps if the first had no
    // effect.
    const platform::GameObject* button = AutoTest::ShownButton(root, name);
    if (!button) return t.Fail(std::string("no ") + name + " button shows");
    if (t.Looked()) {
        t.TapWidget(*button);
        t.RestartLook();
    }
    return false;
}

void ChooseLanguage(AutoTest::Script& script, const char* language, const char* caption) {
    script.Then(std::string("choose ") + language, [language, caption](AutoTest& t) {
        Ctr_OptLanguageUi* screen = LanguageScreen();
        if (!screen || !screen->TR_NodeGrid) return t.Fail("the language screen closed");
        // Both must agree: the language has been switched and the HUD's caption has been redrawn
        // in it. Tested before the rows, so no further tap is made once the choice has taken
        // effect.
        if (platform::Localization::Instance().CurrentLanguage() == language && OptionsCaption() == caption) return true;
        for (int i = 0; i < screen->TR_NodeGrid->childCount(); ++i) {
            const platform::GameObject& row = screen->TR_NodeGrid->GetChild(i).gameObject();
            auto* item = row.GetComponent<Ctr_OptLanguageItem>();
            // Children that are not language items are passed over.
            if (!item || item->str_language != language) continue;
            if (t.Looked()) {
                t.TapWidget(row);
                t.RestartLook();
            }
            // Leaves at the matching row, tapped or not, so the failure below the loop is reached
            // only when no row carries the language.
            return false;
        }
        return t.Fail(std::string("the language list has no ") + language);
    });
}

}  // namespace

LUMO_AUTOTEST_GOAL(options, "a new player's options: music off, Korean and back, the statistics") {
    using namespace Lumo;
    autotest::NewPlayerToLevelOne(script);
    autotest::OpenOptions(script);
    script.Then("turn the music off", [](AutoTest& t) {
        Ctr_OptionUi* options = Options();
        if (!options || !AutoTest::Shows(&options->gameObject())) return t.Fail("the options closed");
        // Asks for the switch's picture and the real mute state together. It comes before the tap
        // because another tap on the same button could turn the music on again.
        if (AutoTest::Shows(options->List_ObjBgmOff[0]) && AudioMgr::Instance().muteBGM()) return true;
        return TapNamed(t, options->gameObject().transform(), "Bgm");
    });
    script.Then("open the language screen", [](AutoTest& t) {
        if (LanguageScreen()) return true;
        return TapNamed(t, Options()->gameObject().transform(), "Language");
    });
    // Korean goes first so that the English step has a real change to see: the caption must turn
    // from "옵션" back to "Options".
    ChooseLanguage(script, "Korean", "옵션");
    ChooseLanguage(script, "English", "Options");
    script.Then("close the language screen", [](AutoTest& t) {
        Ctr_OptLanguageUi* screen = LanguageScreen();
        // No screen found means it has closed, which is what this step waits for.
        if (!screen) return true;
        return TapNamed(t, screen->gameObject().transform(), "Close");
    });
    script.Then("open the statistics", [](AutoTest& t) {
        Ctr_OptionUi* options = Options();
        if (!options) return t.Fail("the options are gone");
        auto* statistics = options->Obj_PanStatistics ? options->Obj_PanStatistics->GetComponent<Ctr_OptStatisticsUi>()
                                                      : nullptr;
        if (statistics && AutoTest::Shows(&statistics->gameObject())) {
            // The tutorial and nothing else is behind the numbers: no loss yet.
            if (!t.Looked()) return false;
            // A missing text gives an empty string, which is not "0" and so fails the step instead
            // of passing unnoticed.
            const std::string lost = statistics->Txt_GameLost ? statistics->Txt_GameLost->text() : "";
            if (lost != "0") return t.Fail("the statistics show " + lost + " games lost");
            return t.Pass("music off, Korean and back, the statistics shown");
        }
        return TapNamed(t, options->gameObject().transform(), "Statistics");
    });
}
