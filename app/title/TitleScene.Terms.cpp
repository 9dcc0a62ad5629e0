// The consent panel of the title scene: three consent rows (the notification
// row only on Korean devices), the policy links, and the agree buttons of
// the general and the Korean layout, stacked in one place.

#include "app/title/Ctr_TermUi.h"
#include "app/title/TitleScene.h"
#include "app/ui/UiFactory.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

using platform::RectTransform;
using platform::Vector2;

// Fits a portrait screen's width and a landscape screen's height.
constexpr Vector2 kBoxSize{680, 660};
// Measured from the centre of the 660-high box, the button covers -288 to -192. That leaves 42
// units to the box's bottom edge and 31 to the push container above, which ends at -161.
constexpr Vector2 kAgreeSize{420, 96};
constexpr float kAgreeY = -240;

// A consent row: its text, a link to the page (when there is one) and its switch.
platform::Toggle& MakeRow(platform::Transform& parent, const char* name, const char* term, float y,
                          std::function<void()> showPage) {
    RectTransform& row = UiFactory::MakeRect(parent, name, {0.5f, 0.5f}, {620, 96}, {0, y});
    platform::Image& plate = UiFactory::MakeImage(row, "Plate", "panel", {620, 96});
    plate.SetColor({1, 1, 1, 0.55f});
    // The plate is decoration, so it is kept from taking clicks.
    plate.raycastTarget = false;
    // Label, link and switch side by side: -300..40, 60..170, 190..310.
    platform::Text& label =
        UiFactory::MakeTermText(row, "Label", term, 24, UiFactory::DarkText(), {340, 84}, {-130, 0});
    label.alignment = platform::TextAnchor::MiddleLeft;
    label.resizeTextForBestFit = false;  // one size for every row, wrapped
    // The push row passes an empty function and so gets no view button. The label keeps its width
    // either way, which keeps the switches of all three rows in one column.
    if (showPage) {
        platform::Text* caption = nullptr;
        // MakeButton hands the caption back through the pointer, and the following line
        // dereferences it without a check. The test on showPage has to come before this move.
        UiFactory::MakeButton(row, "BtnView", "btn_blue", {110, 64}, {115, 0}, std::move(showPage), &caption, 24);
        caption->gameObject().AddComponent<platform::LocalizedText>().SetTerm("KEY_TERM_VIEW");
    }
    return UiFactory::MakeSwitch(row, "Toggle", {250, 0});
}

// Builds one agree button at the shared size and position. Buttons made here lie exactly on top of
// one another, so the caller has to leave just one of them active.
platform::GameObject& MakeAgree(platform::Transform& parent, const char* name, const char* sprite, const char* term,
                                std::function<void()> onClick) {
    platform::Text* caption = nullptr;
    platform::Button& button =
        UiFactory::MakeButton(parent, name, sprite, kAgreeSize, {0, kAgreeY}, std::move(onClick), &caption, 32);
    caption->gameObject().AddComponent<platform::LocalizedText>().SetTerm(term);
    return button.gameObject();
}

}  // namespace

// The component sits on the shade, the root of the panel, and the click handlers capture it by
// reference. They must therefore not outlive the panel; the buttons holding them are its own
// descendants.
Ctr_TermUi& TitleScene::BuildTermPanel(RectTransform& canvas) {
    platform::Image& shade = UiFactory::MakeBlocker(canvas, "Ctr_TermUi", {0, 0, 0, 0.6f});
    Ctr_TermUi& ui = shade.gameObject().AddComponent<Ctr_TermUi>();
    platform::Image& frame = UiFactory::MakeImage(shade.transform(), "Box", "popup_frame", kBoxSize);
    platform::Transform& box = frame.transform();

    platform::Text& title =
        UiFactory::MakeTermText(box, "Title", "KEY_TERM_TITLE", 38, UiFactory::DarkText(), {600, 60}, {0, 262});
    title.fontStyle = platform::Text::FontStyle::Bold;
    UiFactory::MakeTermText(box, "Guide", "KEY_TERM_GUIDE", 24, UiFactory::DarkText(), {600, 70}, {0, 196});

    // Row centres lie 108 apart (110, 2, -106), and with plates 96 high that leaves gaps of 12.
    ui.tg_Term = &MakeRow(box, "RowTerm", "KEY_TERM_AGREE_TERMS", 110, [&ui] { ui.BtnClick_ShowTerm(); });
    ui.tg_Privacy = &MakeRow(box, "RowPrivacy", "KEY_TERM_AGREE_PRIVACY", 2, [&ui] { ui.BtnClick_ShowPrivacy(); });
    // The push row gets a container of its own, so one SetActive on Object_PushNotification shows
    // or hides its plate, label and switch together. The row is at 0 inside it, which puts it at
    // -106 in the box.
    RectTransform& push = UiFactory::MakeRect(box, "Object_PushNotification", {0.5f, 0.5f}, {620, 110}, {0, -106});
    ui.tg_Push = &MakeRow(push, "RowPush", "KEY_TERM_AGREE_PUSH", 0, {});
    ui.Object_PushNotification = &push.gameObject();

    // Two layers, general and Korean, hold the same kind of buttons. One layer is meant to be
    // active at a time, and one button within it.
    RectTransform& general = UiFactory::MakeStretch(box, "Obj_AllAgreeBtn");
    ui.Obj_AllAgreeBtn = &general.gameObject();
    ui.Obj_BtnAllAgreeUnCheck =
        &MakeAgree(general, "BtnAllAgreeUnCheck", "btn_green", "KEY_TERM_AGREE_ALL", [&ui] { ui.BtnClick_AllAgreeUnCheck(); });
    ui.Obj_BtnAllAgreeEnable =
        &MakeAgree(general, "BtnAllAgreeEnable", "btn_green", "KEY_TERM_START", [&ui] { ui.BtnClick_AllAgreeEnable(); });
    // It covers the same rectangle as the "agree to all" button, which is the one that shows
    // first.
    ui.Obj_BtnAllAgreeEnable->SetActive(false);

    RectTransform& korean = UiFactory::MakeStretch(box, "Obj_AllAgreeBtnKor");
    ui.Obj_AllAgreeBtnKor = &korean.gameObject();
    ui.Obj_BtnAllAgreeUnCheck_KOR = &MakeAgree(korean, "BtnAllAgreeUnCheck_KOR", "btn_green", "KEY_TERM_AGREE_ALL",
                                               [&ui] { ui.BtnClick_AllAgreeUnCheck(); });
    ui.Obj_BtnAllAgreeEnable_KOR = &MakeAgree(korean, "BtnAllAgreeEnable_KOR", "btn_green", "KEY_TERM_START",
                                              [&ui] { ui.BtnClick_AllAgreeEnable(); });
    ui.Obj_BtnAgreeEnable_KOR = &MakeAgree(korean, "BtnAgreeEnable_KOR", "btn_blue", "KEY_TERM_START_WITHOUT_PUSH",
                                           [&ui] { ui.BtnClick_AgreeExceptPush(); });
    // The disabled agree button does nothing.
    ui.Obj_BtnAgreeUnCheck_KOR = &MakeAgree(korean, "BtnAgreeUnCheck_KOR", "btn_grey", "KEY_TERM_START", {});
    // Of the four stacked Korean buttons this leaves BtnAllAgreeUnCheck_KOR active, matching the
    // starting state of the general layer.
    for (platform::GameObject* button :
         {ui.Obj_BtnAllAgreeEnable_KOR, ui.Obj_BtnAgreeEnable_KOR, ui.Obj_BtnAgreeUnCheck_KOR})
        button->SetActive(false);
    // The general layer is the starting one; switching to the Korean one means hiding the other as
    // well, or both would draw at the same spot.
    korean.gameObject().SetActive(false);

    shade.gameObject().SetActive(false);
    return ui;
}
