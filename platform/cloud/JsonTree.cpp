/*
 * Finds, checks and changes values inside one JSON tree, addressed by lists of keys. Assign is the
 * way in for writes: it normalises the value, then walks down through ChildForWrite, making
 * parents as it goes, or hands a null to Erase, which prunes upwards. Find and both ValueAt
 * overloads treat an empty container as absent, matching what Assign leaves behind. CheckValue
 * stands apart: Assign does not call it, so a caller that wants the limits held must run it before
 * the write.
 */
#include "platform/cloud/JsonTree.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace platform::cloud::tree {
namespace {

using nlohmann::json;

bool IsEmptyNode(const json& node) {
    return node.is_null() || ((node.is_object() || node.is_array()) && node.empty());
}

// "0", "17": array indices as keys; no sign, no leading zeros.
std::optional<size_t> IndexOf(const std::string& key) {
    // Nine digits at most, so the sum below cannot overflow even a 32-bit size_t (999999999 is
    // under 4294967295). A longer key is simply not an index.
    if (key.empty() || key.size() > 9) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    size_t index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "17": 0 * 10 + 1 = 1, then 1 * 10 + 7 = 17.
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return index;
}

// Empty elements are dropped but the others keep their numbers: [a, null, b] becomes {"0": a, "2":
// b}. The elements are moved, so pointers into the old array no longer hold.
void ArrayToObject(json& node) {
    json object = json::object();
    for (size_t i = 0; i < node.size(); ++i) {
        if (!IsEmptyNode(node[i])) object[std::to_string(i)] = std::move(node[i]);
    }
    node = std::move(object);
}

// The child of `node` named `key`, made when missing; `node` becomes an
// object when it cannot hold such a child.
json& ChildForWrite(json& node, const std::string& key) {
    if (node.is_array()) {
        const auto index = IndexOf(key);
        // An element in range is reused and the array stays an array. Key "5" on [a, b] falls
        // through instead, giving {"0": a, "1": b} with "5" added below.
        if (index && *index < node.size()) return node[*index];
        ArrayToObject(node);
    }
    if (!node.is_object()) node = json::object();
    // A missing key is inserted here as null, so the caller must go on to fill it or the tree
    // would hold a null.
    return node[key];
}

void Erase(json& root, const PathKeys& keys) {
    // chain[d] is the node reached after d keys, with chain[0] the root, so the parent of the node
    // at depth d is chain[d - 1].
    std::vector<json*> chain{&root};
    for (const auto& key : keys) {
        json& node = *chain.back();
        if (node.is_array()) {
            const auto index = IndexOf(key);
            if (!index || *index >= node.size()) return;
            // Removing "1" from [a, b, c] must leave {"0": a, "2": c}. Erasing inside the array
            // would shift c to index 1 and change its path.
            ArrayToObject(node);
        }
        if (!node.is_object()) return;
        auto it = node.find(key);
        if (it == node.end()) return;
        chain.push_back(&*it);
    }
    // Remove the node, then every parent it leaves empty (never the root).
    for (size_t depth = keys.size(); depth >= 1; --depth) {
        // The target itself goes without this test; a parent goes only once it is empty. Removing
        // a/b/c from {"a": {"b": {"c": 1}}} takes c, then b, then a, and leaves the root as {}.
        if (depth < keys.size() && !IsEmptyNode(*chain[depth])) break;
        chain[depth - 1]->erase(keys[depth - 1]);
    }
}

}  // namespace

const json* Find(const json& root, const PathKeys& keys) {
    const json* node = &root;
    for (const auto& key : keys) {
        if (node->is_object()) {
            auto it = node->find(key);
            if (it == node->end()) return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            const auto index = IndexOf(key);
            if (!index || *index >= node->size()) return nullptr;
            node = &(*node)[*index];
        } else {
            return nullptr;
        }
    }
    // With no keys this judges the root itself, so an empty tree also reads as absent.
    return IsEmptyNode(*node) ? nullptr : node;
}

json ValueAt(const json& root, const PathKeys& keys) {
    const json* node = Find(root, keys);
    return node ? *node : json();
}

json ValueAt(json&& root, const PathKeys& keys) {
    const json* node = Find(root, keys);
    // The cast only takes off the const that Find adds; root is a non-const rvalue. The move
    // leaves a null in the tree.
    return node ? std::move(*const_cast<json*>(node)) : json();
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        // The lead byte gives the length and the first bits. E2 82 AC: E2 gives length 3 and 2,
        // then 82 makes it 0x82, and AC makes it 0x20AC. A stray continuation byte matches no
        // branch and is refused.
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses characters spelt with more bytes than they need: C0 80 decodes to 0 in two
        // bytes, and 0 is under 0x80.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string CheckValue(const json& value, const Limits& limits) {
    struct Item {
        const json* node;
        int depth;
    };
    std::vector<Item> pending{{&value, 0}};
    size_t nodes = 0;
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        // Containers count as well as plain values, and so does the node passed in.
        if (++nodes > limits.maxNodes) return "the value holds too many nodes";
        const json& node = *item.node;
        if (node.is_string()) {
            const auto& text = node.get_ref<const std::string&>();
            if (text.size() > limits.maxStringBytes) return "a string is too long";
            if (!IsValidUtf8(text)) return "a string is not valid UTF-8";
            continue;
        }
        if (!node.is_object() && !node.is_array()) continue;
        // The top node has depth 0, so with maxDepth 32 containers may sit at depths 0 to 31. One
        // at depth 32 is refused even when empty, while a plain value there passes.
        if (item.depth >= limits.maxDepth) return "the value is nested too deeply";
        if (node.size() > limits.maxChildren) return "a node has too many children";
        if (node.is_object()) {
            for (auto it = node.begin(); it != node.end(); ++it) {
                if (!IsValidKey(it.key()) || !IsValidUtf8(it.key())) return "a key cannot be stored: invalid key";
                pending.push_back({&*it, item.depth + 1});
            }
        } else {
            for (const auto& child : node) pending.push_back({&child, item.depth + 1});
        }
    }
    return {};
}

bool HasValidKeys(const json& value) { return CheckValue(value).empty(); }

Limits StoredLimits(size_t maxPathKeys, const Limits& writeLimits) {
    Limits stored;
    stored.maxDepth = static_cast<int>(maxPathKeys) + writeLimits.maxDepth + 1;
    stored.maxStringBytes = std::numeric_limits<size_t>::max();
    stored.maxChildren = std::numeric_limits<size_t>::max();
    stored.maxNodes = std::numeric_limits<size_t>::max();
    stored.maxWriteBytes = std::numeric_limits<size_t>::max();
    return stored;
}

namespace {

// Normalised in place: an already normalised value (the usual case) is only
// walked, never copied.
void Normalise(json& value) {
    // Children go first so that emptiness travels upwards: in {"a": {"b": null}} b is erased, a
    // turns null and is erased, and the whole value becomes null.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            Normalise(*it);
            it = it->is_null() ? value.erase(it) : std::next(it);
        }
        if (value.empty()) value = nullptr;
    } else if (value.is_array()) {
        // Elements keep their positions; only a wholly empty array goes.
        bool any = false;
        for (auto& child : value) {
            Normalise(child);
            any = any || !child.is_null();
        }
        if (!any) value = nullptr;
    }
}

}  // namespace

json Normalised(json value) {
    Normalise(value);
    return value;
}

void Assign(json& root, const PathKeys& keys, json value) {
    // Done before the null test below, so that writing {} or {"a": null} acts as a removal.
    Normalise(value);
    if (keys.empty()) {
        // Clearing the root leaves an empty object rather than null.
        root = value.is_null() ? json::object() : std::move(value);
        return;
    }
    if (value.is_null()) {
        Erase(root, keys);
        return;
    }
    json* node = &root;
    for (size_t i = 0; i + 1 < keys.size(); ++i) node = &ChildForWrite(*node, keys[i]);
    ChildForWrite(*node, keys.back()) = std::move(value);
}

}  // namespace platform::cloud::tree
