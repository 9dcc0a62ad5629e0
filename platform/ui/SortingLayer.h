#pragma once
// The named sorting layers of the world's sprites, bottom first. Each name
// keeps the id it was given, whatever the order; "Default" is id 0 and always
// present.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SortingLayer {
public:
    static constexpr int kDefaultId = 0;

    // -1 for an unknown name.
    static int NameToID(std::string_view name);
    // "" for an unknown id.
    static std::string IDToName(int id);
    // The layer's place in the order (0 at the bottom); that of Default for an unknown id.
    static int GetLayerValueFromID(int id);
    // Sets the order, bottom first; "Default" goes first when it is not named.
    static void SetLayers(const std::vector<std::string>& names);
    static std::vector<std::string> layers();
    // Only "Default" (tests).
    static void Reset();
};

}  // namespace platform
