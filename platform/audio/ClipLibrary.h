#pragma once
// Clips by name. A library may know names it has not made yet: those clips are
// made by its generator on first use, so start-up pays only for what plays.
// Main thread only.

#include "platform/audio/AudioClip.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

class ClipLibrary {
public:
    using Generator = std::function<std::optional<AudioClip>(std::string_view name)>;

    ClipLibrary() = default;
    // A library that knows `names` and makes each with `generator` when first found.
    ClipLibrary(std::vector<std::string> names, Generator generator);
    // Every clip of the synthesiser, made on first use.
    static ClipLibrary Synthesised();

    // Adds or replaces a clip under its own name.
    void Add(AudioClip clip);
    // The clip, made now when it is known but not made yet; nullptr for an
    // unknown name or one the generator could not make. The pointer stays
    // valid until the clip is replaced or the library destroyed.
    const AudioClip* Find(std::string_view name);
    // Known (made or not), without making it.
    bool Contains(std::string_view name) const;
    // Every known name, sorted.
    std::vector<std::string> Names() const;
    // Makes every known clip now.
    void MakeAll();

private:
    struct Entry {
        std::unique_ptr<const AudioClip> clip;  // null until made
        bool failed = false;                    // the generator gave nothing; not retried
    };
    std::map<std::string, Entry, std::less<>> m_entries;
    Generator m_generator;
};

}  // namespace platform::audio
