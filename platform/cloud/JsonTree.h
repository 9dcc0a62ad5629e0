#pragma once
// The database's data as one JSON tree. A node is a value at a path; the tree
// holds no nulls and no empty objects or arrays, so "absent" has one form.
// Arrays stay arrays when written whole; a write or removal below an array
// element that is not in it turns that array into an object keyed "0", "1"...

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabasePath.h"

namespace platform::cloud::tree {

// The node at `keys` (objects by key, arrays by decimal index), or null.
const nlohmann::json* Find(const nlohmann::json& root, const PathKeys& keys);

// A copy of the node at `keys`; null when absent.
nlohmann::json ValueAt(const nlohmann::json& root, const PathKeys& keys);

// True when every object key inside `value` is a valid database key.
bool HasValidKeys(const nlohmann::json& value);

// `value` without null members and empty objects or arrays (null when
// nothing remains).
nlohmann::json Normalised(nlohmann::json value);

// Replaces the node at `keys` with `value` (normalised); null removes it, and
// parents left empty go with it.
void Assign(nlohmann::json& root, const PathKeys& keys, nlohmann::json value);

}  // namespace platform::cloud::tree
