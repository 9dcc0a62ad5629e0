#pragma once
// Lists of the live components of one kind (cameras, colliders, canvases,
// sprite renderers) that queries walk instead of every component of the
// engine. A component joins in OnEnable and leaves in OnDisable, so a list
// holds exactly the components that are active in hierarchy and enabled.
// Several engines may run in one process; queries answer the components of
// one engine.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace platform {

// A number that grows with every component made (copies included), so lists
// can be ordered by creation whatever order the components were enabled in.
class CreationSerial {
public:
    CreationSerial() : value_(++Counter()) {}
    CreationSerial(const CreationSerial&) : CreationSerial() {}
    CreationSerial& operator=(const CreationSerial&) { return *this; }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t& Counter() {
        static std::uint64_t counter = 0;
        return counter;
    }
    std::uint64_t value_;
};

template <class T>
class ComponentRegistry {
public:
    static void Add(T& component) {
        auto& all = All();
        if (std::find(all.begin(), all.end(), &component) == all.end()) {
            all.push_back(&component);
            ++VersionCounter();
        }
    }
    static void Remove(T& component) {
        auto& all = All();
        const auto end = std::remove(all.begin(), all.end(), &component);
        if (end == all.end()) return;
        all.erase(end, all.end());
        ++VersionCounter();
    }
    // Changes whenever a component joins or leaves the list (of any engine):
    // while it stays the same, a copy of the list taken earlier still holds
    // exactly the live components, in no fewer and no more.
    static std::uint64_t Version() { return VersionCounter(); }
    // The enabled components of `engine`, in creation order (T has serial()).
    static std::vector<T*> Of(const Engine& engine) {
        std::vector<T*> found;
        for (T* c : All())
            if (&c->gameObject().engine() == &engine) found.push_back(c);
        std::sort(found.begin(), found.end(),
                  [](const T* a, const T* b) { return a->serial() < b->serial(); });
        return found;
    }
    // The enabled components of `engine` into `out` (emptied first), in no
    // particular order; a reused list costs no allocation once it has grown.
    static void Collect(const Engine& engine, std::vector<T*>& out) {
        out.clear();
        for (T* c : All())
            if (&c->gameObject().engine() == &engine) out.push_back(c);
    }
    // Those of the current engine (none without an engine).
    static std::vector<T*> Current() {
        const Engine* engine = Engine::CurrentOrNull();
        return engine ? Of(*engine) : std::vector<T*>{};
    }

private:
    static std::uint64_t& VersionCounter() {
        static std::uint64_t version = 0;
        return version;
    }
    static std::vector<T*>& All() {
        static std::vector<T*> all;
        return all;
    }
};

}  // namespace platform
