/*
 * Turns command-line words into a SeedSelection. ParseSeeds chooses the form: two words starting
 * with --seeds go to ReadSeedFile, and a single word is a range if it contains "..", otherwise one
 * seed. Numbers in all three forms pass through ParseInt32, so they share the same limits. A range
 * stays as two bounds, while single and file seeds are stored in `listed`. ParseSeeds writes
 * *error before it returns nullopt, so the pointer must be valid.
 */
#include "tools/SeedArgs.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

namespace lumo_tool {

std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no white space and takes no leading plus. Comparing its end pointer with
    // the end of the text refuses leftovers such as the "x" in "12x"; numbers outside 32 bits are
    // reported through ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

std::optional<SeedSelection> ReadSeedFile(std::string_view name, std::string* error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (name != "-") {
        file.open(std::string(name));
        if (!file) {
            *error = "cannot read the seed file " + std::string(name);
            return std::nullopt;
        }
        in = &file;
    }
    SeedSelection selection;
    selection.batch = true;
    std::string line;
    for (int number = 1; std::getline(*in, line); ++number) {
        // Cutting before the split lets a comment touch a number: "12#34" yields only 12.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const auto seed = ParseInt32(word);
            if (!seed) {
                *error = std::string(name) + ":" + std::to_string(number) + ": \"" + word + "\" is not a whole number";
                return std::nullopt;
            }
            selection.listed.push_back(*seed);
        }
    }
    // The loop also ends at a normal end of input, which sets eof and fail; only bad() tells a
    // read error from that.
    if (in->bad()) {
        *error = "reading the seed file " + std::string(name) + " failed";
        return std::nullopt;
    }
    return selection;
}

}  // namespace

std::optional<SeedSelection> ParseSeeds(std::span<const std::string_view> words, std::string* error) {
    if (words.size() == 2 && words[0] == "--seeds") return ReadSeedFile(words[1], error);
    if (words.size() != 1) {
        *error = "expects SEED, FIRST..LAST or --seeds FILE";
        return std::nullopt;
    }
    const std::string_view word = words[0];
    if (const auto dots = word.find(".."); dots != std::string_view::npos) {
        const auto first = ParseInt32(word.substr(0, dots));
        // An open range such as "5.." leaves an empty half, which ParseInt32 refuses.
        const auto last = ParseInt32(word.substr(dots + 2));
        if (!first || !last || *first > *last) {
            *error = "a seed range is FIRST..LAST with whole numbers, FIRST not above LAST";
            return std::nullopt;
        }
        SeedSelection selection;
        selection.first = *first;
        selection.last = *last;
        selection.batch = true;
        return selection;
    }
    const auto seed = ParseInt32(word);
    if (!seed) {
        *error = "SEED must be a whole number, FIRST..LAST or --seeds FILE";
        return std::nullopt;
    }
    SeedSelection selection;
    selection.listed.push_back(*seed);
    return selection;
}

}  // namespace lumo_tool
