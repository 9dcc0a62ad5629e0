#pragma once
// The SEED argument of the deal and solve commands: one seed, a range
// FIRST..LAST (both included), or --seeds FILE with whole numbers separated
// by white space ('#' starts a comment to the end of its line; "-" reads
// standard input).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumo_tool {

struct SeedSelection {
    std::vector<int32_t> listed;  // one seed or the file's seeds
    int64_t first = 0, last = -1; // a range (never held as a list)
    bool batch = false;           // a range or a file: one JSON line per seed

    template <class F>
    void ForEach(F&& f) const {
        for (int32_t seed : listed) f(seed);
        for (int64_t seed = first; seed <= last; ++seed) f(static_cast<int32_t>(seed));
    }
};

// Reads the seed words (one word, or "--seeds" and a file name). Empty with
// *error set when they are not a seed, a range or a readable file of seeds.
std::optional<SeedSelection> ParseSeeds(std::span<const std::string_view> words, std::string* error);

// A whole number that fits in 32 bits, and nothing more.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace lumo_tool
