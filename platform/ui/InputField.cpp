/*
 * Edits one line of text from the frame's keyboard input while focused. Typed and assigned text
 * both pass through Filter, then Show refreshes the visible text before listeners hear of the
 * change. Focus starts in ActivateInputField, and its various ends all meet in EndEdit, which
 * reports the final text.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cctype>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

// Characters (not bytes) of UTF-8 text.
int CharacterCount(std::string_view s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Removes the last UTF-8 character.
void PopCharacter(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

// Focus and the text saved for Escape are not carried over to the copy.
InputField::InputField(const InputField& other)
    : Selectable(other),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      contentType(other.contentType),
      characterLimit(other.characterLimit),
      text_(other.text_) {}

void InputField::RemapReferences(const ObjectMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
}

// Appends to before whatever characters the content type allows; before itself is not checked
// again. As a decimal number, "1-2.5.3" typed into an empty field gives "12.53": the minus is not
// first and the second point is a repeat.
std::string InputField::Filter(std::string_view typed, const std::string& before) const {
    std::string out = before;
    for (size_t i = 0; i < typed.size();) {
        const unsigned char lead = static_cast<unsigned char>(typed[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        // A sequence cut off at the end of the input must not read past it.
        len = std::min(len, typed.size() - i);
        const std::string_view ch = typed.substr(i, len);
        i += len;
        if (characterLimit > 0 && CharacterCount(out) >= characterLimit) break;
        if (ch == "\n" || ch == "\r") continue;
        const bool ascii = len == 1;
        const char c = ch[0];
        switch (contentType) {
            case ContentType::IntegerNumber:
                if (!(ascii && (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && out.empty())))) continue;
                break;
            case ContentType::DecimalNumber:
                if (!(ascii && (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && out.empty()) ||
                                (c == '.' && out.find('.') == std::string::npos))))
                    continue;
                break;
            case ContentType::Alphanumeric:
                if (!(ascii && std::isalnum(static_cast<unsigned char>(c)))) continue;
                break;
            case ContentType::Standard: break;
        }
        out.append(ch);
    }
    return out;
}

void InputField::Assign(std::string text, bool sendCallback) {
    std::string filtered = Filter(text, {});
    // Unchanged text returns early, with no refresh and no callback.
    if (filtered == text_) return;
    text_ = std::move(filtered);
    Show();
    if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::Show() {
    // The caret exists just in the displayed string, never in text_, so listeners don't see it.
    if (textComponent) textComponent->SetText(focused_ ? text_ + "|" : text_);
    if (placeholder) placeholder->SetEnabled(text_.empty() && !focused_);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void InputField::OnDisable() {
    if (focused_) EndEdit(false);
    Selectable::OnDisable();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // Set before Select, so a nested call to this method returns at once.
    focused_ = true;
    textAtFocus_ = text_;
    Select();
    Show();
}

void InputField::DeactivateInputField() {
    if (focused_) EndEdit(false);
}

void InputField::EndEdit(bool restore) {
    // Cleared first, so the caret disappears and a deselect caused by a listener can't end the
    // edit twice.
    focused_ = false;
    if (restore) Assign(textAtFocus_, true);
    // Needed even after a restore, because Assign skips the refresh when the text is the same.
    Show();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    if (focused_) EndEdit(false);
}

void InputField::Update() {
    if (!focused_) return;
    // Escape comes first, so anything typed in the same frame is dropped.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        EndEdit(true);
        return;
    }
    std::string next = text_;
    // Backspace acts before the new characters, and both lead to at most one change callback per
    // frame.
    if (Input::GetKeyDown(KeyCode::Backspace)) PopCharacter(next);
    next = Filter(Input::inputString(), next);
    if (next != text_) {
        text_ = std::move(next);
        Show();
        onValueChanged.Invoke(text_);
    }
    // Checked last, so onEndEdit includes characters typed in this frame.
    if (Input::GetKeyDown(KeyCode::Return)) EndEdit(false);
}

}  // namespace platform
