/*
 * Maps layer names to numbers and back through one process-wide table, filled with the built-in
 * names on first use. GetMask resolves names at the time of the call, so renaming a layer affects
 * later masks but not those already built.
 */
#include "platform/input/LayerMask.h"

#include <array>

namespace platform {

namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names BuiltIn() {
    Names names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    names[8] = "Card";
    return names;
}

Names& LayerNames() {
    static Names names = BuiltIn();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them,
    // layer 3 in the built-in table.
    if (name.empty()) return -1;
    const Names& names = LayerNames();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // "UI" and "Card" give 32 | 256 = 288. The unsigned shift keeps layer 31 well defined.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return false;
    LayerNames()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

void LayerMask::Reset() { LayerNames() = BuiltIn(); }

}  // namespace platform
