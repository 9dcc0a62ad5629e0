#pragma once
// The deal document as the logic manager answers it: its text, written
// directly from the dealt stage, and the parsed value on demand. The text is
// exactly what serialising the document's JSON value would give (compact,
// keys in sorted order), so logs, golden documents and readers of either
// form see the same bytes.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Lumo::Logic {

class BaseStage;

class DealAnswer {
public:
    explicit DealAnswer(std::string_view text) : m_text(text) {}
    DealAnswer(const DealAnswer&) = delete;
    DealAnswer& operator=(const DealAnswer&) = delete;

    // Valid only during the callback that receives the answer.
    std::string_view Text() const { return m_text; }
    // The parsed document, read on first use.
    const nlohmann::json& Json() const;
    // Lets a callback that takes the JSON value receive the answer unchanged.
    operator const nlohmann::json&() const { return Json(); }

private:
    std::string_view m_text;
    mutable std::optional<nlohmann::json> m_json;
};

namespace DealDocument {

// Writes the deal document of a dealt stage into out (replacing its
// contents). False, with out unspecified, when a stack's child slot holds no
// card; the fault is logged.
bool Write(const BaseStage& stage, std::string& out);
// {"Command":0,"ret":ret}: the answer of a deal that could not be made.
void WriteFailure(int32_t ret, std::string& out);

}  // namespace DealDocument

}  // namespace Lumo::Logic
