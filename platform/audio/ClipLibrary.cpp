/*
 * Maps names to clips and fills in missing ones on demand. A name is registered with an empty
 * entry, and Find runs the generator the first time that entry is asked for, remembering success
 * or failure. Add bypasses the generator.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/audio/Synthesiser.h"
#include "platform/core/Log.h"

namespace platform::audio {

ClipLibrary::ClipLibrary(std::vector<std::string> names, Generator generator)
    : m_generator(std::move(generator)) {
    // A repeated name keeps its first entry, so duplicates are harmless.
    for (auto& name : names) m_entries.try_emplace(std::move(name));
}

ClipLibrary ClipLibrary::Synthesised() {
    std::vector<std::string> names;
    for (const auto& info : Synthesiser::Clips()) names.emplace_back(info.name);
    return ClipLibrary(std::move(names), [](std::string_view name) { return Synthesiser::Make(name); });
}

void ClipLibrary::Add(AudioClip clip) {
    // The name must be read before the clip is moved from. Replacing an entry destroys its old
    // clip, and pointers Find gave out for it with it.
    auto& entry = m_entries[clip.name()];
    entry.clip = std::make_unique<const AudioClip>(std::move(clip));
    entry.failed = false;
}

const AudioClip* ClipLibrary::Find(std::string_view name) {
    auto it = m_entries.find(name);
    if (it == m_entries.end()) return nullptr;
    Entry& entry = it->second;
    // Without a generator the entry stays null but is not marked failed.
    if (!entry.clip && !entry.failed && m_generator) {
        auto made = m_generator(name);
        if (made && !made->empty()) {
            entry.clip = std::make_unique<const AudioClip>(std::move(*made));
        } else {
            entry.failed = true;
            LUMO_LOG_ERROR("audio: could not make the clip \"" + std::string(name) + "\"");
        }
    }
    return entry.clip.get();
}

bool ClipLibrary::Contains(std::string_view name) const {
    return m_entries.find(name) != m_entries.end();
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& [name, entry] : m_entries) names.push_back(name);
    return names;
}

void ClipLibrary::MakeAll() {
    // Find changes entries but inserts none, so the iteration stays valid.
    for (const auto& [name, entry] : m_entries) Find(name);
}

}  // namespace platform::audio
