// The goal "themes": a new player reaches level 1, opens the theme shop with
// the HUD's theme button, opens the card-back tab, picks another back, sees
// it in the preview, saves, and sees the backs of the cards on the board
// change to it.

#include <memory>
#include <string>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Toggle.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/options/Ctr_ThemeItemCardBack.h"
#include "ui/options/Ctr_ThemeUi.h"

namespace {

using Lumo::AutoTest;

// Gives null while there is no game or it has no theme panel. A non-null result says nothing about
// visibility, since the component can be fetched from a hidden panel, so the steps test that with
// Shows().
Ctr_ThemeUi* Shop() {
    InGameMgr* game = AutoTest::Game();
    return game && game->Obj_PanThemeUi ? game->Obj_PanThemeUi->GetComponent<Ctr_ThemeUi>() : nullptr;
}

// The shown object named `name` under `root` that carries a toggle.
const platform::GameObject* ShownToggle(const platform::Transform& root, const std::string& name) {
    // Searches depth first below root, without testing root itself. A hidden child ends the search
    // of its whole branch, so a toggle in a hidden layout is not found. An object with the right
    // name but no toggle is passed over, though its children are still searched.
    for (int i = 0; i < root.childCount(); ++i) {
        const platform::Transform& child = root.GetChild(i);
        if (!child.gameObject().activeInHierarchy()) continue;
        if (child.gameObject().name() == name && child.gameObject().GetComponent<platform::Toggle>())
            return &child.gameObject();
        if (const platform::GameObject* found = ShownToggle(child, name)) return found;
    }
    return nullptr;
}

// The list on screen (the portrait or the landscape one).
platform::RectTransform* ShownList(Ctr_ThemeUi& shop) {
    if (shop.RTR_ContentCard && AutoTest::Shows(&shop.RTR_ContentCard->gameObject())) return shop.RTR_ContentCard;
    if (shop.RTR_ContentCard_Landscape && AutoTest::Shows(&shop.RTR_ContentCard_Landscape->gameObject())) return shop.RTR_ContentCard_Landscape;
    return nullptr;
}

std::string SpriteName(const std::shared_ptr<const platform::render::Sprite>& sprite) {
    return sprite ? sprite->name : std::string("(none)");
}

// The back the preview shows on screen.
std::string PreviewBack(Ctr_ThemeUi& shop) {
    for (Ctr_ThemeItemCardBack* cell : shop.List_previewItemCardBack)
        if (cell && AutoTest::Shows(&cell->gameObject()) && cell->img_Main) return SpriteName(cell->img_Main->sprite());
    return "(none)";
}

// The backs of the face-down cards on the board.
std::vector<std::string> BoardBacks(InGameMgr& game) {
    // Face-up cards, cards without data and cards without a back renderer are left out, so the
    // list can be empty. Callers have to test for that: a loop over an empty list would find no
    // wrong back and let the check succeed.
    std::vector<std::string> backs;
    for (const auto* list : {&game.listPlayCards, &game.listStockCards})
        for (const CardCtr* card : *list)
            if (card->data && !card->data->isFront && card->rendererCardBack)
                backs.push_back(SpriteName(card->rendererCardBack->sprite()));
    return backs;
}

// Carries the choice from one step to the later ones. An id of 0 means that nothing has been
// picked yet, and the pick step branches on it.
struct Pick {
    int id = 0;
    std::string back;    // the sprite of the back picked
    std::string before;  // the board's back before
};

}  // namespace

// Building the goal only queues the steps; the taps come later, frame by frame. The steps share
// pick through a shared_ptr because this function has returned before they run.
LUMO_AUTOTEST_GOAL(themes, "a new player picks another card back in the theme shop from the HUD, saves, and the board's backs change") {
    using namespace Lumo;
    autotest::NewPlayerToLevelOne(script);
    auto pick = std::make_shared<Pick>();

    script.Then("open the theme shop with the HUD's theme button", [pick](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !t.Looked()) return false;
        Ctr_ThemeUi* shop = Shop();
        if (!shop) return t.Fail("the game has no theme shop");
        // Reached on a later frame, after the tap below has opened the shop. The step ends only if
        // the card-front tab is the active one.
        if (AutoTest::Shows(&shop->gameObject())) {
            t.Note("the theme shop is open on the card-front tab");
            return shop->NowTab == Ctr_ThemeUi::TabType::CardFront;
        }
        const std::vector<std::string> backs = BoardBacks(*game);
        if (backs.empty()) return t.Fail("level 1 shows no face-down card");
        // Has to be read before the shop changes anything. The last step uses it just for the
        // closing message.
        pick->before = backs.front();
        auto* hud = dynamic_cast<Ctr_GameMainUi*>(game->Ui_MainMenu);
        const platform::GameObject* button = hud ? AutoTest::ShownButton(hud->transform(), "Theme") : nullptr;
        if (!button) return t.Fail("the HUD shows no theme button");
        t.TapWidget(*button);
        t.RestartLook();
        return false;
    });

    script.Then("open the card-back tab", [](AutoTest& t) {
        Ctr_ThemeUi* shop = Shop();
        if (!shop || !t.Looked()) return false;
        if (shop->NowTab == Ctr_ThemeUi::TabType::CardBack) return true;
        const platform::GameObject* tab = ShownToggle(shop->transform(), "TabCardBack");
        if (!tab) return t.Fail("the shop shows no card-back tab");
        t.TapWidget(*tab);
        t.RestartLook();
        return false;
    });

    script.Then("pick another card back and see it in the preview", [pick](AutoTest& t) {
        Ctr_ThemeUi* shop = Shop();
        if (!shop || !t.Looked()) return false;
        // The id is set together with the tap below, so from then on the step only verifies. It
        // first waits for preId_CardBack to equal the pick and then compares the sprite on screen.
        if (pick->id != 0) {
            if (shop->preId_CardBack != pick->id) return false;
            const std::string shown = PreviewBack(*shop);
            if (shown != pick->back) return t.Fail("the preview shows " + shown + ", not " + pick->back);
            t.Note("the preview shows the back " + shown);
            return true;
        }
        platform::RectTransform* list = ShownList(*shop);
        if (!list) return t.Fail("the shop shows no list");
        // The first back on the list that is free to take and not in use.
        for (int i = 0; i < list->childCount(); ++i) {
            auto* cell = list->GetChild(i).gameObject().GetComponent<Ctr_ThemeItemCardBack>();
            if (!cell || !cell->nowSkinData || ThemeItemMarks::Shown(cell->Obj_NotCollect) ||
                ThemeItemMarks::Shown(cell->Obj_Selected))
                continue;
            pick->id = cell->nowSkinData->card_back_skin_id;
            // Compared later with sprite names from the preview and the board, so skin_name and
            // the name of the back's sprite must be the same text.
            pick->back = cell->nowSkinData->skin_name;
            t.TapWidget(cell->gameObject());
            t.RestartLook();
            return false;
        }
        return t.Fail("every back on the list is locked or in use");
    });

    script.Then("save and close the shop", [](AutoTest& t) {
        Ctr_ThemeUi* shop = Shop();
        if (!shop || !t.Looked()) return false;
        // The closed shop is the sign that the save tap worked. Whether the choice was stored is
        // left to the last step.
        if (!AutoTest::Shows(&shop->gameObject())) return true;
        const platform::GameObject* save = AutoTest::ShownButton(shop->transform(), "BtnCloseSave");
        if (!save) return t.Fail("the shop shows no save button");
        t.TapWidget(*save);
        t.RestartLook();
        return false;
    });

    script.Then("see the board's backs change", [pick](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        if (!game || !t.Looked()) return false;
        const std::vector<std::string> backs = BoardBacks(*game);
        if (backs.empty()) return t.Fail("no face-down card is left to show its back");
        for (const std::string& back : backs)
            if (back != pick->back) return t.Fail("a card on the board still shows " + back + ", not " + pick->back);
        // What the board draws and what the user data holds are separate results, so both must
        // agree with the pick.
        if (AppDataMgr::Instance().Data_User.Selected_CardBackSkin != pick->id)
            return t.Fail("the chosen back was not stored");
        // Pass() returns false, but it has already ended the run with this message, so the step is
        // not run again.
        return t.Pass("the board's " + std::to_string(backs.size()) + " face-down cards changed from " + pick->before +
                      " to " + pick->back);
    });
}
