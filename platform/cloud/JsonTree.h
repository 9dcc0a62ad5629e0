#pragma once
// The database's data as one JSON tree. A node is a value at a path; the tree
// holds no nulls and no empty objects or arrays, so "absent" has one form.
// Arrays stay arrays when written whole; a write or removal below an array
// element that is not in it turns that array into an object keyed "0", "1"...

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabasePath.h"

namespace platform::cloud::tree {

// The node at `keys` (objects by key, arrays by decimal index), or null.
const nlohmann::json* Find(const nlohmann::json& root, const PathKeys& keys);

// A copy of the node at `keys`; null when absent.
nlohmann::json ValueAt(const nlohmann::json& root, const PathKeys& keys);
// The node at `keys` moved out of a tree that is done with; null when absent.
nlohmann::json ValueAt(nlohmann::json&& root, const PathKeys& keys);

// What one value may hold. The check walks the value without recursion, so a
// value nested deeper than any limit is refused without exhausting the stack.
struct Limits {
    int maxDepth = 32;                    // levels of objects and arrays below the node
    size_t maxStringBytes = 1u << 20;     // one string (or key)
    size_t maxChildren = 10000;           // members of one object or array
    size_t maxNodes = 200000;             // values in the whole write
    size_t maxWriteBytes = 4u << 20;      // the JSON text of one write
};

// Empty when `value` can be stored: every key valid, every string valid
// UTF-8, and within `limits`; otherwise why not.
std::string CheckValue(const nlohmann::json& value, const Limits& limits = {});

// True when every object key inside `value` is a valid database key and the
// value passes CheckValue with the default limits.
bool HasValidKeys(const nlohmann::json& value);

// What a store may read back of what it wrote itself: the limits bound what
// one write may add, never how much the writes add up to, so only the depth
// stays bounded (a path's keys plus a value's levels, and the root).
Limits StoredLimits(size_t maxPathKeys, const Limits& writeLimits);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// `value` without null members and empty objects or arrays (null when
// nothing remains).
nlohmann::json Normalised(nlohmann::json value);

// Replaces the node at `keys` with `value` (normalised); null removes it, and
// parents left empty go with it.
void Assign(nlohmann::json& root, const PathKeys& keys, nlohmann::json value);

}  // namespace platform::cloud::tree
