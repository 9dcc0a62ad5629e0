#pragma once
// A one-line text entry for the developer screens. A click focuses it; while
// focused it takes the text typed (Input::inputString), Backspace removes the
// last character, Return ends the edit and Escape ends it restoring the text
// it had when focused. Losing the selection ends the edit too. The text shows
// in textComponent (with a caret while focused), the placeholder while the
// text is empty.

#include <memory>
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4 };

    InputField() = default;
    InputField(const InputField& other);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<InputField>(*this); }

    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // characters; 0 for none
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Filtered by the content type and limit; onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void OnDeselect() override;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const ObjectMap& map) override;

private:
    std::string Filter(std::string_view typed, const std::string& before) const;
    void Assign(std::string text, bool sendCallback);
    void Show();
    void EndEdit(bool restore);

    std::string text_;
    std::string textAtFocus_;
    bool focused_ = false;
};

}  // namespace platform
