#include "platform/cloud/JsonTree.h"

#include <optional>

namespace platform::cloud::tree {
namespace {

using nlohmann::json;

bool IsEmptyNode(const json& node) {
    return node.is_null() || ((node.is_object() || node.is_array()) && node.empty());
}

// "0", "17": array indices as keys; no sign, no leading zeros.
std::optional<size_t> IndexOf(const std::string& key) {
    if (key.empty() || key.size() > 9) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    size_t index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return index;
}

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
        if (index && *index < node.size()) return node[*index];
        ArrayToObject(node);
    }
    if (!node.is_object()) node = json::object();
    return node[key];
}

void Erase(json& root, const PathKeys& keys) {
    std::vector<json*> chain{&root};
    for (const auto& key : keys) {
        json& node = *chain.back();
        if (node.is_array()) {
            const auto index = IndexOf(key);
            if (!index || *index >= node.size()) return;
            ArrayToObject(node);
        }
        if (!node.is_object()) return;
        auto it = node.find(key);
        if (it == node.end()) return;
        chain.push_back(&*it);
    }
    // Remove the node, then every parent it leaves empty (never the root).
    for (size_t depth = keys.size(); depth >= 1; --depth) {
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
    return IsEmptyNode(*node) ? nullptr : node;
}

json ValueAt(const json& root, const PathKeys& keys) {
    const json* node = Find(root, keys);
    return node ? *node : json();
}

bool HasValidKeys(const json& value) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (!IsValidKey(key) || !HasValidKeys(child)) return false;
        }
    } else if (value.is_array()) {
        for (const auto& child : value) {
            if (!HasValidKeys(child)) return false;
        }
    }
    return true;
}

json Normalised(json value) {
    if (value.is_object()) {
        json result = json::object();
        for (auto& [key, child] : value.items()) {
            json kept = Normalised(std::move(child));
            if (!kept.is_null()) result[key] = std::move(kept);
        }
        return result.empty() ? json() : result;
    }
    if (value.is_array()) {
        // Elements keep their positions; only a wholly empty array goes.
        bool any = false;
        for (auto& child : value) {
            child = Normalised(std::move(child));
            any = any || !child.is_null();
        }
        return any ? value : json();
    }
    return value;
}

void Assign(json& root, const PathKeys& keys, json value) {
    value = Normalised(std::move(value));
    if (keys.empty()) {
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
