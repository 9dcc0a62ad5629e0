#pragma once
// The cloud copy of the player's progress: one JSON document per player at
// "save_data/{id}", always written whole from the device's record, and the
// key-by-key merge that keeps the better of the device's and the cloud's
// values. Pure functions over the record, so the rules can be tested alone.

#include <optional>
#include <string>

#include "app/AppServices.h"

namespace AppDefine {
struct UserGameData;
}

namespace Vexa::CloudSaveDocument {

// The document as JSON text, members in their fixed order; "auth_type" is
// "gpgs" on Android and "agc" elsewhere.
std::string Build(const AppDefine::UserGameData& data, bool android);

// Merges `loadData` into `data`; true when the cloud copy must be rewritten.
// A missing, empty or unreadable document merges nothing and answers true; a
// member of the wrong kind is skipped.
bool Merge(AppDefine::UserGameData& data, const std::optional<std::string>& loadData, bool signinLoad,
           const CloudMergeSeason& season);

}  // namespace Vexa::CloudSaveDocument
