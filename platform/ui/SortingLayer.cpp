#include "platform/ui/SortingLayer.h"

#include <algorithm>

namespace platform {

namespace {

struct Layers {
    std::vector<std::string> names{"Default"};  // by id
    std::vector<int> order{0};                  // ids, bottom first
};

Layers& State() {
    static Layers layers;
    return layers;
}

}  // namespace

int SortingLayer::NameToID(std::string_view name) {
    const auto& names = State().names;
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::string SortingLayer::IDToName(int id) {
    const auto& names = State().names;
    return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : std::string{};
}

int SortingLayer::GetLayerValueFromID(int id) {
    const auto& order = State().order;
    auto it = std::find(order.begin(), order.end(), id);
    if (it == order.end()) it = std::find(order.begin(), order.end(), kDefaultId);
    return static_cast<int>(it - order.begin());
}

void SortingLayer::SetLayers(const std::vector<std::string>& names) {
    Layers& s = State();
    std::vector<int> order;
    if (std::find(names.begin(), names.end(), "Default") == names.end()) order.push_back(kDefaultId);
    for (const std::string& name : names) {
        int id = NameToID(name);
        if (id < 0) {
            id = static_cast<int>(s.names.size());
            s.names.push_back(name);
        }
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    }
    s.order = std::move(order);
}

std::vector<std::string> SortingLayer::layers() {
    std::vector<std::string> out;
    for (int id : State().order) out.push_back(State().names[static_cast<size_t>(id)]);
    return out;
}

void SortingLayer::Reset() { State() = Layers{}; }

}  // namespace platform
