// An independent check of the save-file form: a small reader written from the
// MS-NRBF record grammar alone (it knows nothing of our records or of the
// codec's type tables) walks our files and finds the class, member and library
// names a .NET reader would look for.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/records/Nrbf.h"
#include "tests/app/SampleRecords.h"

namespace {

// Walks a serialised file by the record grammar and collects the names it declares, so the tests
// can compare them with what a .NET reader expects. GrammarReader moves forward through the bytes
// once, calling itself for nested objects, and keeps a ClassInfo for each object of a class. Walk
// runs it and then checks the references, which can only be settled once the whole file has been
// seen. The tests look up classes by root id or by name and compare members and libraries.
struct ClassInfo {
    std::string name;
    std::string library;  // empty for system classes
    std::vector<std::string> members;
    // Runs parallel to members: one kind code per member, which decides how its value is stored.
    std::vector<uint8_t> kinds;
    // Also parallel to members; it stays 0 for kinds that carry no primitive type code.
    std::vector<uint8_t> primitives;
};

// Call Run once, then read the public fields. Malformed input ends the walk with an exception, so
// the fields are complete only after Run returns.
class GrammarReader {
public:
    explicit GrammarReader(const std::string& bytes) : in_(bytes) {}

    // Reads the header, then records until the end marker, 11. The header holds the root id, a
    // second id that is read and dropped, and the version, which must be 1.0.
    void Run() {
        if (U8() != 0) throw std::runtime_error("no header");
        rootId = I32();
        I32();
        if (I32() != 1 || I32() != 0) throw std::runtime_error("version");
        for (;;) {
            const uint8_t record = U8();
            if (record == 11) break;
            Referenceable(record);
        }
        // The end marker must be the last byte; anything after it means that writer and grammar
        // disagree on a length.
        if (pos_ != in_.size()) throw std::runtime_error("trailing bytes");
    }

    int32_t rootId = 0;
    std::map<int32_t, std::string> libraries;
    // Objects of one class each have their own entry here, including those whose record only
    // points back to an earlier object's class.
    std::map<int32_t, ClassInfo> classOf;  // object id -> its class
    std::set<int32_t> objects;
    // Kept as a list and not checked while reading, because a reference may come before the object
    // it names.
    std::vector<int32_t> references;
    std::vector<std::string> strings;

private:
    uint8_t U8() {
        if (pos_ >= in_.size()) throw std::runtime_error("truncated");
        return static_cast<uint8_t>(in_[pos_++]);
    }
    // Little-endian, lowest byte first. The parts are joined as unsigned so the shift into the top
    // bit is well defined; four 0xFF bytes give -1.
    int32_t I32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    void Skip(std::size_t n) {
        // Comparing with the bytes left avoids adding n to the position, a sum that could wrap for
        // a huge n. The position never passes the end, so the subtraction cannot go below zero.
        if (in_.size() - pos_ < n) throw std::runtime_error("truncated");
        pos_ += n;
    }
    // The length takes seven bits per byte, low part first, and the high bit says that another
    // byte follows. 0xC8 0x01 gives 72 + 128 = 200. The length counts bytes, not characters.
    std::string LengthPrefixedString() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = U8();
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Skip checks that the text is really there before it is copied from behind the new
        // position.
        Skip(length);
        return in_.substr(pos_ - length, length);
    }
    // Gives the width in bytes of a primitive type code. A code not listed throws, since the walk
    // could not tell where the next value starts.
    static std::size_t PrimitiveSize(uint8_t type) {
        switch (type) {
            case 1: case 2: case 10: return 1;
            case 7: case 14: return 2;
            case 8: case 11: case 15: return 4;
            case 6: case 9: case 12: case 13: case 16: return 8;
            default: throw std::runtime_error("primitive " + std::to_string(type));
        }
    }
    // Classes, arrays and strings share one id space, so an id used twice is an error whatever the
    // two objects are.
    void NewObject(int32_t id) {
        if (!objects.insert(id).second) throw std::runtime_error("duplicate id");
    }

    // referenceable = Classes / Arrays / BinaryObjectString, each possibly after BinaryLibrary records.
    void Referenceable(uint8_t record) {
        switch (record) {
            // Library ids go to their own table and not through NewObject, so they do not count as
            // targets for a reference.
            case 12: {
                const int32_t id = I32();
                libraries[id] = LengthPrefixedString();
                break;
            }
            case 1: case 4: case 5: ClassRecord(record); break;
            case 6: {
                const int32_t id = I32();
                NewObject(id);
                strings.push_back(LengthPrefixedString());
                break;
            }
            case 15: {  // ArraySinglePrimitive
                NewObject(I32());
                const int32_t length = I32();
                // The type code comes after the length in the stream, so it is read here, inside
                // the argument, before the packed values are skipped.
                Skip(static_cast<std::size_t>(length) * PrimitiveSize(U8()));
                break;
            }
            case 17: {  // ArraySingleString
                NewObject(I32());
                Elements(I32());
                break;
            }
            case 7: {  // BinaryArray, single dimension
                NewObject(I32());
                // Only a plain array kind, 0, with one dimension is accepted; other shapes carry
                // further fields that this reader does not parse.
                if (U8() != 0 || I32() != 1) throw std::runtime_error("array shape");
                const int32_t length = I32();
                const uint8_t kind = U8();
                uint8_t primitive = 0;
                // What follows the element kind depends on it: a type code for 0 and 7, a class
                // name for 3, a class name and library id for 4, and nothing for other kinds.
                if (kind == 0 || kind == 7) primitive = U8();
                if (kind == 3) LengthPrefixedString();
                if (kind == 4) { LengthPrefixedString(); I32(); }
                // Primitive elements are packed without record tags and can be skipped as one
                // block. Other elements are records and must be walked.
                if (kind == 0) Skip(static_cast<std::size_t>(length) * PrimitiveSize(primitive));
                else Elements(length);
                break;
            }
            default: throw std::runtime_error("record " + std::to_string(record));
        }
    }

    void Elements(int32_t length) {
        // The step is the number of slots filled, not one, because a single record can stand for a
        // run of nulls. With length 4, a reference followed by a run of three moves i from 0 to 1
        // and then to 4.
        for (int32_t i = 0; i < length;) i += MemberReference(true);
    }

    // One value of an object type; answers how many array slots it filled.
    int32_t MemberReference(bool inArray) {
        for (;;) {
            const uint8_t record = U8();
            switch (record) {
                // A library record may stand before the value and is not a value itself, so the
                // loop goes round again for the real one.
                case 12: Referenceable(record); continue;
                case 9: references.push_back(I32()); return 1;
                case 10: return 1;
                // The two null runs differ only in the width of their count: one byte here, four
                // in the next case. A class member holds a single value, so a run is refused
                // there.
                case 13: if (!inArray) throw std::runtime_error("null run"); return U8();
                case 14: if (!inArray) throw std::runtime_error("null run"); return I32();
                case 6: case 1: case 4: case 5: Referenceable(record); return 1;
                default: throw std::runtime_error("value record " + std::to_string(record));
            }
        }
    }

    void ClassRecord(uint8_t record) {
        const int32_t id = I32();
        NewObject(id);
        ClassInfo info;
        if (record == 1) {
            // Record 1 carries no names, only the id of an earlier object whose class it repeats.
            // If that object has not been read yet, at() throws.
            info = classOf.at(I32());
        } else {
            info.name = LengthPrefixedString();
            const int32_t count = I32();
            // The layout goes by column: the names of the members first, then their kinds, then
            // the extra details of those kinds that have any. Each column has to be read to its
            // end before the next begins.
            for (int32_t i = 0; i < count; ++i) info.members.push_back(LengthPrefixedString());
            for (int32_t i = 0; i < count; ++i) info.kinds.push_back(U8());
            info.primitives.assign(static_cast<std::size_t>(count), 0);
            for (int32_t i = 0; i < count; ++i) {
                const uint8_t kind = info.kinds[static_cast<std::size_t>(i)];
                if (kind == 0 || kind == 7) info.primitives[static_cast<std::size_t>(i)] = U8();
                if (kind == 3) LengthPrefixedString();
                if (kind == 4) {
                    LengthPrefixedString();
                    // The library id is read even though it is not kept, and it must already be
                    // known: a library record has to come before its first use.
                    if (!libraries.count(I32())) throw std::runtime_error("member library not named before");
                }
            }
            // Only record 5 ends with a library id. For record 4, a system class, the name stays
            // empty, and the tests rely on that.
            if (record == 5) info.library = libraries.at(I32());
        }
        // Stored before the values are walked, since an object nested in them may repeat this very
        // class by its id.
        classOf[id] = info;
        for (std::size_t i = 0; i < info.kinds.size(); ++i) {
            // Primitive members lie in the stream as bare bytes, while other members are records
            // of their own and may nest to any depth.
            if (info.kinds[i] == 0) Skip(PrimitiveSize(info.primitives[i]));
            else MemberReference(false);
        }
    }

    // A copy, so the reader stays usable after the serialised string it was built from is gone, as
    // happens when Walk is given a temporary.
    std::string in_;
    std::size_t pos_ = 0;
};

const std::string kGameLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The element must already carry its library. A list of lists is built by calling this twice and
// adding the library name to the inner result.
std::string ListOf(const std::string& qualifiedElement) {
    return "System.Collections.Generic.List`1[[" + qualifiedElement + "]]";
}

// Returns the first match in order of object id, or null. The pointer leads into the reader's own
// map, so the reader must outlive it.
const ClassInfo* FindClass(const GrammarReader& reader, const std::string& name) {
    for (const auto& [id, info] : reader.classOf)
        if (info.name == name) return &info;
    return nullptr;
}

GrammarReader Walk(const std::string& bytes) {
    GrammarReader reader(bytes);
    reader.Run();
    // Any object read, strings and arrays included, is a valid target. A dangling id is reported
    // without stopping, so one run shows them all.
    for (int32_t id : reader.references) EXPECT_TRUE(reader.objects.count(id)) << "dangling reference " << id;
    return reader;
}

}  // namespace

TEST(NrbfGrammarCheck, UserFileNamesOurClassesMembersAndLibrary) {
    const auto reader = Walk(records::nrbf::Serialize(testing_support::FullUser()));

    const ClassInfo& root = reader.classOf.at(reader.rootId);
    EXPECT_EQ(root.name, "AppDefine.UserGameData");
    EXPECT_EQ(root.library, kGameLibrary);
    // Compared as an ordered list, so moving a member fails the test just as renaming one does.
    const std::vector<std::string> userMembers = {
        "UserID", "NickName", "Selected_CardBackSkin", "Selected_CardFrontSkin", "Selected_GameBgSkin", "Tier_Exp",
        "LastClearLevel", "WinningDealLevel", "GameDifficulty", "GameDiffTicks", "BattlePoint", "BattlePointTicks",
        "BattlePointWeek", "List_CardBackSkin", "List_CardFrontSkin", "List_GameBgSkin", "Data_DailyChallenge",
        "Data_RvOpenedDailyChallenge", "Statistics", "Cloud_Statistics"};
    EXPECT_EQ(root.members, userMembers);

    struct Expected { std::string name; std::vector<std::string> members; std::string library; };
    // The generic lists expect an empty library even when their element is a game class: the list
    // is a system class, and the game library appears only inside its name.
    const Expected expected[] = {
        {"AppDefine.Crypt_Int", {"_number", "rnd_crypt"}, kGameLibrary},
        {"AppDefine.Crypt_Long", {"_number", "rnd_crypt"}, kGameLibrary},
        {"AppDefine.Crypt_Float", {"_number", "rnd_crypt"}, kGameLibrary},
        {"AppDefine.DailyChallengeData", {"Challenge_Date", "IsClearOnTargetDay"}, kGameLibrary},
        {ListOf("System.Int32, " + kMscorlib), {"_items", "_size", "_version"}, ""},
        {ListOf("System.DateTime, " + kMscorlib), {"_items", "_size", "_version"}, ""},
        {ListOf("AppDefine.DailyChallengeData, " + kGameLibrary), {"_items", "_size", "_version"}, ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const ClassInfo* info = FindClass(reader, e.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->members, e.members);
        EXPECT_EQ(info->library, e.library);
    }
    const ClassInfo* stats = FindClass(reader, "AppDefine.StatisticsData");
    ASSERT_NE(stats, nullptr);
    // For this long class only the count and the two ends are checked, so a rename in the middle
    // would not show here.
    EXPECT_EQ(stats->members.size(), 37u);
    EXPECT_EQ(stats->members.front(), "Cnt_TotalWon");
    EXPECT_EQ(stats->members.back(), "Cnt_ThemeChangeCount");
    // The strings are kept as raw bytes, so this also shows that the non-ASCII text came through
    // in the same encoding as this literal.
    EXPECT_NE(std::find(reader.strings.begin(), reader.strings.end(), "별빛카드"), reader.strings.end());
}

TEST(NrbfGrammarCheck, SnapshotAndQueueFilesNameNestedListsEnumsAndDerivedMembers) {
    const auto playing = Walk(records::nrbf::Serialize(testing_support::FullPlaying()));
    EXPECT_EQ(playing.classOf.at(playing.rootId).name, "AppDefine.GamePlayingData");
    const ClassInfo* mode = FindClass(playing, "AppDefine.GameMode");
    ASSERT_NE(mode, nullptr);
    // An enumeration is written as a class with the single member value__, the name .NET gives the
    // field that holds the number.
    EXPECT_EQ(mode->members, std::vector<std::string>{"value__"});
    EXPECT_NE(FindClass(playing, ListOf(ListOf("System.Int32, " + kMscorlib) + ", " + kMscorlib)), nullptr);
    EXPECT_NE(FindClass(playing, ListOf("AppDefine.CardData, " + kGameLibrary)), nullptr);
    EXPECT_NE(FindClass(playing, "AppDefine.CardType"), nullptr);

    const auto uploads = Walk(records::nrbf::Serialize(testing_support::FullBattleUploads()));
    EXPECT_EQ(uploads.classOf.at(uploads.rootId).members,
              (std::vector<std::string>{"pendingWeeklyRankData", "pendingHornorRankData", "guestWeeklyRankData",
                                        "guestHornorRankData"}));
    const ClassInfo* upload = FindClass(uploads, "AppDefine.BattleRankUploadData");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->members, (std::vector<std::string>{"tick", "value", "groupID", "categoryID", "direction"}));
    // In .NET type names the plus sign joins a nested type to the type that encloses it.
    EXPECT_NE(FindClass(uploads, "AppDataMgr+Rank_GroupID"), nullptr);

    const auto ads = Walk(records::nrbf::Serialize(testing_support::FullAdsCount()));
    EXPECT_EQ(ads.classOf.at(ads.rootId).name, "AppDataMgr+AdsCountData");
}

TEST(NrbfGrammarCheck, ConfigFileNamesDictionariesTheirComparersAndEntries) {
    auto config = testing_support::FullConfigData();
    config.Dic_WinningFixedSeed.clear();  // an empty dictionary beside filled ones
    const auto reader = Walk(records::nrbf::Serialize(config));
    EXPECT_EQ(reader.classOf.at(reader.rootId).name, "AppDataMgr+ConfigData");

    const std::string intType = "System.Int32, " + kMscorlib;
    const std::string adKey = "AppDataMgr+InterstitialType, " + kGameLibrary;
    const std::string adValue = "AppDataMgr+ConfigData+AdInfo, " + kGameLibrary;
    const std::string intDict = "System.Collections.Generic.Dictionary`2[[" + intType + "],[" + intType + "]]";
    const std::string intComparer = "System.Collections.Generic.GenericEqualityComparer`1[[" + intType + "]]";
    std::vector<std::vector<std::string>> intDictionaries;  // in the order written: level seeds, then winning seeds
    int intComparers = 0, enumComparers = 0;
    // The map goes by object id, so the order of the collected dictionaries rests on the one
    // written first having the lower id.
    for (const auto& [id, info] : reader.classOf) {
        if (info.name == intDict) intDictionaries.push_back(info.members);
        if (info.name == intComparer) ++intComparers;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The text stops before the enumeration's own name to catch both key types.
        if (info.name.rfind("System.Collections.Generic.EnumEqualityComparer`1[[AppDataMgr+", 0) == 0) {
            ++enumComparers;
            EXPECT_TRUE(info.members.empty());
            EXPECT_EQ(info.library, "");
        }
    }
    const std::vector<std::string> filled = {"Version", "Comparer", "HashSize", "KeyValuePairs"};
    // The entry member is left out altogether when there is nothing in the dictionary; it is not
    // written as null.
    const std::vector<std::string> empty = {"Version", "Comparer", "HashSize"};
    EXPECT_EQ(intDictionaries, (std::vector<std::vector<std::string>>{filled, empty}));
    EXPECT_EQ(intComparers, 1);   // both whole-number dictionaries share the default comparer
    EXPECT_EQ(enumComparers, 2);  // one per enumeration key type

    const ClassInfo* ads =
        FindClass(reader, "System.Collections.Generic.Dictionary`2[[" + adKey + "],[" + adValue + "]]");
    ASSERT_NE(ads, nullptr);
    // This dictionary still has entries, so it shows the four-member form for a key and value from
    // the game library.
    EXPECT_EQ(ads->members, filled);
    EXPECT_EQ(ads->library, "");
    const ClassInfo* entry =
        FindClass(reader, "System.Collections.Generic.KeyValuePair`2[[" + adKey + "],[" + adValue + "]]");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->members, (std::vector<std::string>{"key", "value"}));
    const ClassInfo* info = FindClass(reader, "AppDataMgr+ConfigData+AdInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->library, kGameLibrary);
    EXPECT_EQ(info->members, (std::vector<std::string>{"adInterstitialType", "sec", "sec_newgame", "sec_replay", "rate",
                                                        "rate_newgame", "rate_replay"}));
}
