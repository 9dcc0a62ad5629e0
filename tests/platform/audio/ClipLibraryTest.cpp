/*
 * Exercises a clip library that makes clips lazily through a generator callback, keeps what it
 * made and also takes clips added by hand. The first three tests run on a small fixture whose
 * generator counts its calls per name, so a lookup answered from the library can be told from one
 * that generated again. The last test builds the synthesised library and checks it against the
 * synthesiser's own list of clips.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/audio/Synthesiser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using platform::audio::AudioClip;
using platform::audio::ClipLibrary;
using platform::audio::Synthesiser;

namespace {

AudioClip Tone(std::string name, std::size_t frames = 100) {
    return AudioClip(std::move(name), std::vector<float>(frames, 0.1f), 44100, 1);
}

// A library over "a", "b" and "broken" that counts what its generator is asked for.
struct CountingLibrary {
    std::map<std::string, int> made;
    // The generator captures `this` and counts in `made`, so a CountingLibrary must stay at the
    // address where it was built. `made` is declared first and therefore exists before `library`
    // does.
    ClipLibrary library{{"a", "b", "broken"}, [this](std::string_view name) -> std::optional<AudioClip> {
                            ++made[std::string(name)];
                            if (name == "broken") return std::nullopt;
                            return Tone(std::string(name));
                        }};
};

}  // namespace

TEST(ClipLibrary, MakesAClipOnFirstFindOnly) {
    CountingLibrary lib;
    EXPECT_TRUE(lib.library.Contains("a"));
    EXPECT_TRUE(lib.made.empty()) << "nothing is made before it is asked for";
    const AudioClip* first = lib.library.Find("a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "a");
    // Comparing pointers, not contents, shows that the second lookup returns the stored clip.
    EXPECT_EQ(lib.library.Find("a"), first);
    EXPECT_EQ(lib.made["a"], 1);
    // `count` is used for absence because `made["b"]` would insert the entry it looks for.
    EXPECT_EQ(lib.made.count("b"), 0u);
}

TEST(ClipLibrary, UnknownAndFailedNamesGiveNothingAndFailuresAreNotRetried) {
    CountingLibrary lib;
    EXPECT_EQ(lib.library.Find("c"), nullptr);
    EXPECT_FALSE(lib.library.Contains("c"));
    EXPECT_EQ(lib.made.count("c"), 0u);
    EXPECT_EQ(lib.library.Find("broken"), nullptr);
    EXPECT_EQ(lib.library.Find("broken"), nullptr);
    EXPECT_EQ(lib.made["broken"], 1);
}

TEST(ClipLibrary, AddReplacesByNameAndNamesAreSorted) {
    CountingLibrary lib;
    lib.library.Add(Tone("a", 50));
    lib.library.Add(Tone("0-extra", 10));
    ASSERT_NE(lib.library.Find("a"), nullptr);
    // The generator would give 100 frames, so 50 identifies the added clip.
    EXPECT_EQ(lib.library.Find("a")->frames(), 50u);
    EXPECT_EQ(lib.made.count("a"), 0u) << "an added clip is not generated";
    EXPECT_EQ(lib.library.Names(), (std::vector<std::string>{"0-extra", "a", "b", "broken"}));
}

TEST(ClipLibrary, SynthesisedLibraryKnowsEverySynthesiserClip) {
    ClipLibrary library = ClipLibrary::Synthesised();
    for (const auto& info : Synthesiser::Clips()) {
        SCOPED_TRACE(info.name);
        EXPECT_TRUE(library.Contains(info.name));
    }
    // With each listed name found above, equal sizes also rule out extra names.
    EXPECT_EQ(library.Names().size(), Synthesiser::Clips().size());
    const AudioClip* click = library.Find("button_click");
    ASSERT_NE(click, nullptr);
    EXPECT_GT(click->length(), 0.0f);
}
