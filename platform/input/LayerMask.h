#pragma once
// Named object layers (GameObject::layer() is the number, 0..31) and masks of
// them. The built-in names are there from the start, with "Card" (layer 8)
// for the cards the board hit-tests; more can be named.

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;
    static constexpr int kCard = 8;
    static constexpr int kEverything = -1;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed or invalid layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names a layer (replacing its name); false for a layer outside 0..31.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names (tests).
    static void Reset();
};

}  // namespace platform
