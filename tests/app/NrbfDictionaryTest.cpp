// Dictionaries in the binary save files: the layout the .NET serialiser gives
// a Dictionary<K,V>, read back strictly.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/records/Nrbf.h"
#include "tests/app/NrbfBytes.h"

using records::nrbf::Deserialize;
using records::nrbf::ReadReport;
using records::nrbf::Serialize;
using testing_support::NrbfBytes;

namespace {

// Pins down the binary form of a dictionary by comparing the codec with files assembled record by
// record. SeedTable is the smallest record that holds one. A Shape describes a file, SeedFile
// turns it into bytes, and the tests either compare those bytes with what Serialize gives or feed
// them to Deserialize. Because the default Shape equals the codec's own output, a case that
// changes one part shows how the reader takes that part alone.
struct SeedTable {
    std::map<int32_t, int32_t> seeds;
    LUMO_RECORD(SeedTable, "Test.SeedTable", seeds)
};

const std::string kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kInt = "System.Int32, " + kMscorlib;
const std::string kLong = "System.Int64, " + kMscorlib;
const std::string kDict = "System.Collections.Generic.Dictionary`2[[" + kInt + "],[" + kInt + "]]";
const std::string kComparer = "System.Collections.Generic.GenericEqualityComparer`1[[" + kInt + "]]";
const std::string kPair = "System.Collections.Generic.KeyValuePair`2[[" + kInt + "],[" + kInt + "]]";

// A SeedTable file written by hand; the defaults give exactly what the codec
// writes for {4: 40, 9: 90}, and each knob damages one part of it.
struct Shape {
    std::vector<std::pair<int32_t, int32_t>> entries{{4, 40}, {9, 90}};
    // Two entries fit in the first bucket count, 3. A case that changes the number of entries
    // keeps this value unless it sets it too.
    int32_t hashSize = 3;
    bool entriesMember = true;
    bool comparerMember = true;
    bool nullComparer = false;
    std::string comparerType = kComparer;   // as the dictionary declares it
    std::string comparerClass = kComparer;  // the comparer object's own class
    bool comparerHasMember = false;
    bool extraMember = false;
    std::string entryClass = kPair;
    bool entryMembersSwapped = false;
    // The index of the entry written as null; -1 matches no index, so none is.
    int nullEntryAt = -1;
    bool firstEntryIsTheDictionary = false;
};

std::string SeedFile(const Shape& s) {
    NrbfBytes b;
    // Fixed ids tie the file together: 1 is the table, 2 the library, 3 the dictionary, 4 the
    // comparer and 5 the entry array. The table's only value is a reference to 3.
    b.Header().Library(2).Class(1, "Test.SeedTable", {NrbfBytes::Sys("seeds", kDict)}, 2).Ref(3);

    // A class record lists its members before any value, so the values written further down must
    // follow this same order, with the same conditions.
    std::vector<NrbfBytes::Member> members = {NrbfBytes::Int("Version")};
    if (s.comparerMember) members.push_back(NrbfBytes::Sys("Comparer", s.comparerType));
    members.push_back(NrbfBytes::Int("HashSize"));
    if (s.entriesMember) members.push_back(NrbfBytes::Sys("KeyValuePairs", s.entryClass + "[]"));
    if (s.extraMember) members.push_back(NrbfBytes::Int("Count"));
    // The first value is Version, written as the number of entries: 2 for the default shape.
    b.Class(3, kDict, members, 0).I32(static_cast<int32_t>(s.entries.size()));
    if (s.comparerMember) {
        if (s.nullComparer) b.Null();
        else b.Ref(4);
    }
    b.I32(s.hashSize);
    if (s.entriesMember) b.Ref(5);
    if (s.extraMember) b.I32(0);

    // The comparer and the array were only referred to above; their objects follow the dictionary,
    // in the order of those references.
    if (s.comparerMember && !s.nullComparer) {
        if (s.comparerHasMember) b.Class(4, s.comparerClass, {NrbfBytes::Int("x")}, 0).I32(0);
        else b.Class(4, s.comparerClass, std::vector<NrbfBytes::Member>{}, 0);
    }
    if (s.entriesMember) {
        b.SystemClassArray(5, static_cast<int32_t>(s.entries.size()), s.entryClass);
        int32_t firstEntry = 0;
        for (std::size_t i = 0; i < s.entries.size(); ++i) {
            // Entries stand inside the array and take negative ids counting down: -6 for the
            // first, -7 for the second.
            const int32_t id = -6 - static_cast<int32_t>(i);
            if (static_cast<int>(i) == s.nullEntryAt) {
                b.Null();
                continue;
            }
            if (i == 0 && s.firstEntryIsTheDictionary) {
                b.Ref(3);
                continue;
            }
            // The first entry written out spells its class in full, and later ones point back to
            // it by id. Zero can mean "none yet" because entry ids are negative.
            if (firstEntry == 0) {
                const auto key = NrbfBytes::Int("key"), value = NrbfBytes::Int("value");
                // Swapping changes only the declared names. The numbers below are still written in
                // the usual order, so the entry's first number would then be labelled as the
                // value.
                b.Class(id, s.entryClass, s.entryMembersSwapped ? std::vector{value, key} : std::vector{key, value}, 0);
                firstEntry = id;
            } else {
                b.ClassWithId(id, firstEntry);
            }
            b.I32(s.entries[i].first).I32(s.entries[i].second);
        }
    }
    b.End();
    return b.str();
}

}  // namespace

TEST(NrbfDictionary, WrittenAsTheDotNetSerialiserLaysItOut) {
    EXPECT_EQ(Serialize(SeedTable{{{4, 40}, {9, 90}}}), SeedFile(Shape{}));
    // Never filled: no entries member and no buckets.
    Shape empty;
    // An empty dictionary needs these three changes together; the cases further down show that
    // leaving out the bucket change is refused.
    empty.entries.clear();
    empty.hashSize = 0;
    empty.entriesMember = false;
    EXPECT_EQ(Serialize(SeedTable{}), SeedFile(empty));

    // The bucket count follows the dictionary's growth as entries are added.
    const std::pair<std::size_t, int32_t> growth[] = {{1, 3}, {3, 3}, {4, 7}, {8, 17}, {20, 37}, {1u << 20, 1395263}};
    // A .NET dictionary grows to a listed prime at or above twice its old size: 3, 7, 17, 37.
    // Three entries still fit in 3 buckets, the fourth calls for 7, and the eighth goes past 7 to
    // 17.
    for (auto [count, buckets] : growth) {
        SCOPED_TRACE(count);
        EXPECT_EQ(records::nrbf::BucketCount(count), buckets);
    }
}

TEST(NrbfDictionary, ReaderAcceptsOnlyWhatWeWrite) {
    struct Case {
        const char* name;
        Shape shape;
        bool reads;
    };
    // Starts from the valid default and applies one change, so a refusal can be put down to that
    // change.
    const auto with = [](auto change) {
        Shape s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"as written", Shape{}, true},
        {"empty", with([](Shape& s) { s.entries.clear(); s.hashSize = 0; s.entriesMember = false; }), true},
        {"buckets without entries", with([](Shape& s) { s.entries.clear(); s.entriesMember = false; }), false},
        {"entries without buckets", with([](Shape& s) { s.hashSize = 0; }), false},
        {"fewer buckets than entries", with([](Shape& s) { s.entries = {{1, 1}, {2, 2}, {3, 3}, {4, 4}}; }), false},
        {"buckets beyond any save", with([](Shape& s) { s.hashSize = 1 << 30; }), false},
        {"a key twice", with([](Shape& s) { s.entries = {{4, 40}, {4, 41}}; }), false},
        {"no comparer", with([](Shape& s) { s.comparerMember = false; }), false},
        {"null comparer", with([](Shape& s) { s.nullComparer = true; }), false},
        {"comparer of another key type",
         with([](Shape& s) { s.comparerType = s.comparerClass = "System.Collections.Generic.GenericEqualityComparer`1[[" + kLong + "]]"; }),
         false},
        {"comparer object of another class", with([](Shape& s) { s.comparerClass = "System.Object"; }), false},
        {"comparer with members", with([](Shape& s) { s.comparerHasMember = true; }), false},
        {"a member no dictionary has", with([](Shape& s) { s.extraMember = true; }), false},
        {"entries of another type",
         with([](Shape& s) { s.entryClass = "System.Collections.Generic.KeyValuePair`2[[" + kInt + "],[" + kLong + "]]"; }),
         false},
        {"entry members swapped", with([](Shape& s) { s.entryMembersSwapped = true; }), false},
        {"a null entry", with([](Shape& s) { s.nullEntryAt = 1; }), false},
        {"an entry that is the dictionary", with([](Shape& s) { s.firstEntryIsTheDictionary = true; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadReport report;
        const auto table = Deserialize<SeedTable>(SeedFile(c.shape), &report);
        EXPECT_EQ(table.has_value(), c.reads) << report.error;
        // A refused file has no table to compare, and a wrongly accepted one has already failed
        // the check above.
        if (!table || !c.reads) continue;
        std::map<int32_t, int32_t> expected(c.shape.entries.begin(), c.shape.entries.end());
        EXPECT_EQ(table->seeds, expected);
    }
}
