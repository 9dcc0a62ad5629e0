/*
 * Fetches a table's text from the resources for the header's template and writes its failures,
 * missing or malformed, under one "[TableData]" prefix that carries the resource name.
 */
#include "app/tables/TableLoader.h"

#include "platform/core/Log.h"
#include "platform/storage/Resources.h"

std::optional<std::string> TableLoader::LoadText(std::string_view resourceName) {
    auto text = platform::Resources::LoadText(resourceName);
    if (!text) LogFailure(resourceName, "the table is missing");
    return text;
}

void TableLoader::LogFailure(std::string_view resourceName, const std::string& why) {
    LUMO_LOG_ERROR("[TableData] " + std::string(resourceName) + ": " + why);
}
