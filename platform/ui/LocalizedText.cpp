/*
 * Keeps a term and its parameters and rewrites the Text beside it whenever either changes, the
 * language changes or the component is enabled.
 */
#include "platform/ui/LocalizedText.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace platform {

// The listener id is not copied, as it belongs to the source's own registration.
LocalizedText::LocalizedText(const LocalizedText& other)
    : ComponentOf(other), term_(other.term_), params_(other.params_), termTaken_(other.termTaken_) {}

Text* LocalizedText::target() const { return GetComponent<Text>(); }

void LocalizedText::Awake() {
    // A copy made after the source woke must not take the Text's translated content as its term,
    // so termTaken_ is copied too.
    if (!termTaken_ && term_.empty())
        if (const Text* text = target()) term_ = text->text();
    termTaken_ = true;
}

void LocalizedText::OnEnable() {
    // The callback captures this, so OnDisable has to remove it.
    listener_ = Localization::Instance().AddLanguageChangedListener([this](const std::string&) { Refresh(); });
    Refresh();
}

void LocalizedText::OnDisable() {
    if (listener_ != 0) Localization::Instance().RemoveLanguageChangedListener(listener_);
    listener_ = 0;
}

void LocalizedText::SetTerm(std::string term) {
    term_ = std::move(term);
    termTaken_ = true;
    Refresh();
}

void LocalizedText::SetParameter(const std::string& name, std::string value) {
    params_[name] = std::move(value);
    Refresh();
}

void LocalizedText::SetParameters(TranslationParams params) {
    params_ = std::move(params);
    Refresh();
}

void LocalizedText::ClearParameters() {
    params_.clear();
    Refresh();
}

std::string LocalizedText::Resolve() const {
    if (term_.rfind("KEY_", 0) != 0) return term_;
    return Localization::Instance().Translate(term_, params_);
}

void LocalizedText::Refresh() {
    // Changes made while disabled are kept and shown by OnEnable.
    if (!isActiveAndEnabled()) return;
    if (Text* text = target()) text->SetText(Resolve());
}

}  // namespace platform
