/*
 * Names a parameter's type by using the variant's active index as a table position.
 */
#include "platform/analytics/EventParam.h"

namespace platform::analytics {

std::string_view EventParam::TypeName() const {
    // Must keep the order of Value's alternatives: index 3 is std::string, hence "string".
    static constexpr std::string_view kNames[] = {"int", "long", "double", "string", "bool"};
    return kNames[value.index()];
}

}  // namespace platform::analytics
