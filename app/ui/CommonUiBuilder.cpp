/*
 * Builds the overlay canvas from nested helpers and stores pointers to the finished parts in one
 * CommonUi. CommonUi is added first, because the button callbacks capture it by reference; the
 * message box, toasts, loading overlay and fade image follow. The small helpers make one text,
 * content layout, button row or toast, and hand back labels through reference parameters. The box,
 * toasts, loading overlay and fade image are left inactive, so the layer starts with nothing
 * showing.
 */
#include "app/ui/CommonUiBuilder.h"

#include <string>

#include "app/ui/CommonUi.h"
#include "app/ui/CustomActiveEvent.h"
#include "app/ui/LoadingIcon.h"
#include "app/ui/ToastPanel.h"
#include "app/ui/UiFactory.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Text;
using platform::Vector2;

// The box: wide enough for two buttons, low enough for a landscape screen.
constexpr Vector2 kBoxSize{620, 560};
// Two buttons of this width sit at x 135 and -135, covering 20 to 250 and -250 to -20. That leaves
// a gap of 40 between them and 60 to each side of the box, so a wider button or a longer caption
// area needs new positions as well.
constexpr Vector2 kButtonSize{230, 92};
constexpr float kButtonY = -190;

// A body text in the box's content area, wrapping over several lines.
Text& MakeBody(platform::Transform& parent, const std::string& name, Vector2 size, Vector2 position) {
    // The text is made empty because the message is known only when the box is shown. It starts at
    // size 32, and 20 is the lower limit if it is shrunk to fit.
    Text& body = UiFactory::MakeText(parent, name, "", 32, UiFactory::DarkText(), size, position);
    body.resizeTextMinSize = 20;
    body.lineSpacing = 1.1f;
    return body;
}

// Makes a layout area stretched over the box, so its children are placed in the box's own
// measures. It starts inactive since the five layouts cover the same space and only one should be
// seen at a time.
GameObject& MakeContent(platform::Transform& box, const char* name) {
    RectTransform& content = UiFactory::MakeStretch(box, name);
    content.gameObject().SetActive(false);
    return content.gameObject();
}

// A content layout with a pictogram above its message.
GameObject& MakeIconContent(platform::Transform& box, const char* name, const char* icon, Text*& body) {
    // The body parameter is a reference to the caller's pointer, so passing a CommonUi label field
    // wires that field directly.
    GameObject& content = MakeContent(box, name);
    platform::Image& picture = UiFactory::MakeImage(content.transform(), "Icon", icon, {120, 120}, {0, 140});
    picture.preserveAspect = true;
    // The picture is decoration and takes no part in hit testing.
    picture.raycastTarget = false;
    body = &MakeBody(content.transform(), "Message", {540, 220}, {0, -10});
    return content;
}

// The labels one row hands back. In a row built without a No button, the second pointer stays
// null.
struct RowParts {
    Text* ok = nullptr;
    Text* no = nullptr;
};

// Builds one button row, inactive like the layouts. The rows have separate button objects but
// share the same three CommonUi handlers, so a handler does not learn which row was pressed.
GameObject& MakeRow(platform::Transform& box, CommonUi& ui, const char* name, bool withNo, bool withClose,
                    RowParts& parts) {
    RectTransform& row = UiFactory::MakeStretch(box, name);
    row.gameObject().SetActive(false);
    // OK moves right to make room for No and is centred when No is absent; a close button does not
    // shift it, as it sits in the corner.
    const float okX = withNo ? 135.0f : 0.0f;
    UiFactory::MakeButton(row, "BtnOk", "btn_green", kButtonSize, {okX, kButtonY}, [&ui] { ui.BtnClick_MsgOK(); },
                          &parts.ok);
    if (withNo)
        UiFactory::MakeButton(row, "BtnNo", "btn_blue", kButtonSize, {-135, kButtonY},
                              [&ui] { ui.BtnClick_MsgNo(); }, &parts.no);
    if (withClose) {
        // The close button carries no caption: an X at the box's corner.
        UiFactory::MakeIconButton(row, "BtnClose", "icon_close", {76, 76}, {kBoxSize.x / 2 - 56, kBoxSize.y / 2 - 56},
                                  [&ui] { ui.BtnClick_MsgClose(); })
            .GetComponent<platform::Image>()
            ->SetColor({0.45f, 0.32f, 0.2f, 1});
    }
    return row.gameObject();
}

void BuildMessageBox(RectTransform& canvas, CommonUi& ui) {
    // The frame is a child of the shade, so switching the shade switches the whole box with its
    // dimmed background.
    platform::Image& shade = UiFactory::MakeBlocker(canvas, "Pan_MsgPopup", {0, 0, 0, 0.55f});
    ui.Pan_MsgPopup = &shade.gameObject();
    platform::Image& frame = UiFactory::MakeImage(shade.transform(), "Box", "popup_frame", kBoxSize);
    platform::Transform& box = frame.transform();

    // Only this layout has a title; the other four carry a message alone.
    GameObject& text = MakeContent(box, "Pan_MsgContent");
    ui.lbl_msgTile = &UiFactory::MakeText(text.transform(), "Title", "", 40, UiFactory::DarkText(), {540, 70}, {0, 200});
    ui.lbl_msgTile->fontStyle = Text::FontStyle::Bold;
    ui.lbl_msgText = &MakeBody(text.transform(), "Message", {540, 260}, {0, 20});
    ui.Pan_MsgContent = &text;

    GameObject& alert = MakeContent(box, "Pan_AlertContent");
    ui.lbl_alertMsg = &MakeBody(alert.transform(), "Message", {540, 320}, {0, 40});
    ui.Pan_AlertContent = &alert;

    ui.Pan_AdsContent = &MakeIconContent(box, "Pan_AdsContent", "icon_play", ui.lbl_AdsMsg);
    ui.Pan_TodaysChallengeContent =
        &MakeIconContent(box, "Pan_TodaysChallengeContent", "icon_calendar", ui.lbl_TodaysChallengeMsg);
    ui.Pan_GiftArrivedContent = &MakeIconContent(box, "Pan_GiftArrivedContent", "icon_theme", ui.lbl_GiftArrivedMsg);

    RowParts ok, okNo, okClose, okNoClose;
    // The two flags are No and Close, in that order. The four combinations match the four values
    // of MsgButtonType.
    ui.Pan_OkBtn = &MakeRow(box, ui, "Pan_OkBtn", false, false, ok);
    ui.Pan_OkNoBtn = &MakeRow(box, ui, "Pan_OkNoBtn", true, false, okNo);
    ui.Pan_OkCloseBtn = &MakeRow(box, ui, "Pan_OkCloseBtn", false, true, okClose);
    ui.Pan_OkNoCloseBtn = &MakeRow(box, ui, "Pan_OkNoCloseBtn", true, true, okNoClose);
    ui.lbl_OkBtnTextOk = ok.ok;
    ui.lbl_OkNoBtnOK = okNo.ok;
    ui.lbl_OkNoBtnNo = okNo.no;
    ui.lbl_OkCloseBtnOk = okClose.ok;
    ui.lbl_OkNoCloseBtnOk = okNoClose.ok;
    ui.lbl_OkNoCloseBtnNo = okNoClose.no;
    // Hidden only after the children are built. Showing a message therefore takes three
    // activations: this object, one layout and one row.
    shade.gameObject().SetActive(false);
}

// A dark plate at a height of the screen (0 bottom .. 1 top) that shows
// itself and hides again on its own.
GameObject& MakeToast(RectTransform& canvas, const char* name, float anchorY, Text*& label) {
    platform::Image& plate = UiFactory::MakeImage(canvas, name, "panel_dark", {640, 120});
    plate.raycastTarget = false;
    RectTransform& rect = *plate.rectTransform();
    // Equal lower and upper anchors pin the plate to one point and keep its size. With 0.2 on a
    // canvas 1000 units high, that point is 200 above the bottom.
    rect.SetAnchors({0.5f, anchorY}, {0.5f, anchorY});
    rect.SetAnchoredPosition({0, 0});
    auto& group = rect.gameObject().AddComponent<platform::CanvasGroup>();
    // Neither the plate nor its children catch touches, so a toast does not block the controls
    // beneath it.
    group.blocksRaycasts = false;
    group.alpha = 0;
    label = &UiFactory::MakeText(rect, "Message", "", 30, UiFactory::LightText(), {600, 100});
    auto& toast = rect.gameObject().AddComponent<ToastPanel>();
    // The panel component works on this group, whose alpha starts at 0 so the plate is invisible
    // until it is raised.
    toast.group = &group;
    rect.gameObject().SetActive(false);
    return rect.gameObject();
}

void BuildLoading(RectTransform& canvas, CommonUi& ui) {
    platform::Image& shade = UiFactory::MakeBlocker(canvas, "Pan_SystemLoading", {0, 0, 0, 0.45f});
    platform::Image& icon = UiFactory::MakeImage(shade.transform(), "LoadingIcon", "fx_sparkle", {120, 120});
    icon.SetColor(UiFactory::Gold());
    icon.raycastTarget = false;
    auto& spinner = shade.gameObject().AddComponent<LoadingIcon>();
    // The script sits on the shade but turns only the icon, leaving the full-screen plate still.
    spinner.trIcon = &icon.transform();
    spinner.duration = 1.0f;
    // The spinner turns whenever the overlay shows.
    auto& relay = shade.gameObject().AddComponent<CustomActiveEvent>();
    // The relay and the spinner belong to the same object, so the captured reference lasts as long
    // as the event that uses it.
    relay.EnableEvent.Add([&spinner] { spinner.Show(); });
    ui.Pan_SystemLoading = &shade.gameObject();
    shade.gameObject().SetActive(false);
}

}  // namespace

CommonUi& CommonUiBuilder::Build() {
    RectTransform& canvas = UiFactory::MakeCanvas("CommonUi", kSortingOrder);
    CommonUi& ui = canvas.gameObject().AddComponent<CommonUi>();
    BuildMessageBox(canvas, ui);
    ui.Pan_ToastPopup = &MakeToast(canvas, "Pan_ToastPopup", 0.2f, ui.lbl_ToastMsg);
    ui.Pan_MiddleToastPopup = &MakeToast(canvas, "Pan_MiddleToastPopup", 0.5f, ui.lbl_MiddleToastMsg);
    ui.Pan_UpperToastPopup = &MakeToast(canvas, "Pan_UpperToastPopup", 0.84f, ui.lbl_UpperToastMsg);
    BuildLoading(canvas, ui);
    // The image starts fully transparent and inactive. The inactive state matters too, because
    // isFadeIn reports whether this object is active, not its alpha.
    platform::Image& fade = UiFactory::MakeBlocker(canvas, "img_Fade", {0, 0, 0, 0});
    ui.img_Fade = &fade;
    fade.gameObject().SetActive(false);
    return ui;
}
