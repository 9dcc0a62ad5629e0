#pragma once
// Shows a localised term in the Text on the same object, with named
// parameters filled in ("{[NAME]}"), and shows it again whenever the
// language changes. A term that does not start with "KEY_" is not a term:
// it is shown as it is. Without a term set, the Text's own text at start is
// taken as the term.

#include <memory>
#include <string>

#include "platform/l10n/Localization.h"
#include "platform/scene/Component.h"

namespace platform {

class Text;

class LocalizedText : public ComponentOf<LocalizedText> {
public:
    LocalizedText() = default;
    LocalizedText(const LocalizedText& other);

    const std::string& term() const { return term_; }
    void SetTerm(std::string term);
    const TranslationParams& parameters() const { return params_; }
    void SetParameter(const std::string& name, std::string value);
    void SetParameters(TranslationParams params);
    void ClearParameters();

    // The text for the current language.
    std::string Resolve() const;
    // Writes it to the Text.
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Text* target() const;

    std::string term_;
    TranslationParams params_;
    Localization::ListenerId listener_ = 0;
    bool termTaken_ = false;
};

}  // namespace platform
