// The binary reader refuses what is not one of our records, reads older
// layouts with defaults, and never crashes on damaged or hostile files.

#include <gtest/gtest.h>

#include <random>

#include "app/records/Nrbf.h"
#include "platform/core/Random.h"
#include "tests/app/NrbfBytes.h"
#include "tests/app/RecordEquality.h"
#include "tests/app/SampleRecords.h"

using namespace AppDefine;
using records::nrbf::Deserialize;
using records::nrbf::ReadReport;
using records::nrbf::Serialize;
using testing_support::NrbfBytes;

namespace {

// Fills one list each of numbers, records and dates with only a few elements, so the bytes made
// from it exercise several list layouts; the other members stay as a new record sets them.
UserGameData SmallUser() {
    UserGameData user;
    user.NickName = "nick";
    user.List_CardFrontSkin = {1, 2};
    user.Data_DailyChallenge.resize(2);
    user.Data_RvOpenedDailyChallenge = {platform::DateTime(2024, 1, 1)};
    return user;
}

// A user record as an early version wrote it: fewer members, in another
// order, a null where a list stands, and a list array with spare capacity.
std::string OlderUserFile() {
    NrbfBytes b;
    // The third argument fixes the order in which the values must follow, and the trailing 2 ties
    // the class to the library record with that id. A value added or moved below without the same
    // change here would be read as the wrong member.
    b.Header().Library(2).Class(1, "AppDefine.UserGameData",
                                {NrbfBytes::Int("Selected_CardBackSkin"), NrbfBytes::Str("UserID"),
                                 NrbfBytes::Str("NickName"), NrbfBytes::Obj("Tier_Exp", "AppDefine.Crypt_Int", 2),
                                 NrbfBytes::Sys("List_CardFrontSkin", std::string(NrbfBytes::kIntList)),
                                 NrbfBytes::Sys("List_CardBackSkin", std::string(NrbfBytes::kIntList)),
                                 NrbfBytes::Obj("Statistics", "AppDefine.StatisticsData", 2)},
                                2);
    // One value per declared member, in order: 5 for Selected_CardBackSkin, the text for UserID,
    // null for NickName, object 4 for Tier_Exp, object 5 for List_CardFrontSkin, null for
    // List_CardBackSkin, object 6 for Statistics. The references point forward to objects written
    // further down, so the reader has to resolve them after it has met the whole file.
    b.I32(5).String(3, "old-user").Null().Ref(4).Ref(5).Null().Ref(6);
    // A protected number is its stored value minus its offset: 1042 - 1000 gives the 42 that the
    // test expects for Tier_Exp.
    b.Class(4, "AppDefine.Crypt_Int", {NrbfBytes::Int("_number"), NrbfBytes::Int("rnd_crypt")}, 2).I32(1042).I32(1000);
    // List 5 keeps its elements in array 7 and counts 2 of them as used; the array holds four, and
    // its two trailing zeros must not reach the record.
    b.IntList(5, 7, 2);
    b.Class(6, "AppDefine.StatisticsData",
            {NrbfBytes::Obj("Cnt_TotalWon", "AppDefine.Crypt_Int", 2), NrbfBytes::Int("Cnt_ThemeChangeCount")}, 2)
        .Ref(8)
        .I32(3);
    b.IntArray(7, {4, 9, 0, 0});
    // Object 8 borrows the member layout already declared by object 4, so only its values follow:
    // 1010 - 1000 gives 10 for Cnt_TotalWon.
    b.ClassWithId(8, 4).I32(1010).I32(1000);
    b.End();
    return b.str();
}

// Gives reads of different record types one common signature, so that a table of cases can hold
// them as plain function pointers; an instance such as Reads<UserGameData> drops the record and
// keeps only whether there was one.
template <class T>
bool Reads(const std::string& bytes, ReadReport& report) {
    return Deserialize<T>(bytes, &report).has_value();
}

}  // namespace

TEST(NrbfReader, OlderLayoutReadsWithDefaultsAndListsWhatWasMissing) {
    ReadReport report;
    const auto user = Deserialize<UserGameData>(OlderUserFile(), &report);
    ASSERT_TRUE(user.has_value()) << report.error;
    EXPECT_EQ(user->UserID, "old-user");
    EXPECT_EQ(user->NickName, "") << "a null text reads empty";
    EXPECT_EQ(user->Selected_CardBackSkin, 5);
    EXPECT_EQ(user->Selected_CardFrontSkin, 1) << "a missing member keeps its default";
    // Decoded from the stored pair 1042 and 1000.
    EXPECT_EQ(user->Tier_Exp.Number(), 42);
    EXPECT_EQ(user->List_CardFrontSkin, (std::vector<int32_t>{4, 9})) << "only _size elements of the array";
    EXPECT_TRUE(user->List_CardBackSkin.empty()) << "a null list reads empty";
    EXPECT_EQ(user->Statistics.Cnt_TotalWon.Number(), 10);
    EXPECT_EQ(user->Statistics.Cnt_ThemeChangeCount, 3);
    // This member and the next are absent from the file, yet they must show the defaults of a new
    // StatisticsData, which are not zero: a reader that cleared absent members would turn a best
    // rank of 9999 into 0.
    EXPECT_EQ(user->Statistics.Cnt_Battle_BestRank.Number(), 9999);
    EXPECT_EQ(user->Statistics.Sec_ShortestWinningTime.Number(), 2147483647);

    // Paths are dotted from the root. An absent record such as Cloud_Statistics is listed once
    // under its own name, while Statistics, which is present but incomplete, has its absent
    // members listed one by one.
    for (const char* path : {"WinningDealLevel", "BattlePoint", "Cloud_Statistics", "Statistics.Cnt_Pvp_TotalPlay",
                             "Statistics.Cnt_Battle_BestRank"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(report.IsMissing(path));
    }
    EXPECT_FALSE(report.IsMissing("Tier_Exp"));
    EXPECT_FALSE(report.IsMissing("Statistics.Cnt_TotalWon"));
    EXPECT_FALSE(report.IsMissing("Cloud_Statistics.Cnt_TotalWon")) << "an absent record's own members are not listed";
}

TEST(NrbfReader, RefusesFilesThatAreNotOurRecords) {
    const std::string user = Serialize(SmallUser());
    // Here score is a valid member, so the refusal can only come from bonus; the reader must not
    // skip a member it does not know.
    NrbfBytes unknownMember;
    unknownMember.Header().Library(2).Class(1, "AppDefine.GameRecordData",
                                            {NrbfBytes::Int("score"), NrbfBytes::Int("bonus")}, 2).I32(1).I32(2).End();
    // The name is right but the value is 64 bits wide, which must be refused rather than narrowed
    // to 32 bits.
    NrbfBytes wrongMemberType;
    wrongMemberType.Header().Library(2).Class(1, "AppDefine.GameRecordData", {NrbfBytes::Long("score")}, 2).I64(1).End();
    NrbfBytes otherLibrary;
    otherLibrary.Header().Library(2, "Other, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null")
        .Class(1, "AppDefine.GameRecordData", {NrbfBytes::Int("score")}, 2).I32(1).End();
    // Library id 0 marks a class that belongs to no library record, so the name alone matches and
    // must not be enough.
    NrbfBytes systemClassNamedLikeOurs;
    systemClassNamedLikeOurs.Header().Class(1, "AppDefine.GameRecordData", {NrbfBytes::Int("score")}, 0).I32(1).End();
    NrbfBytes missingObject;
    missingObject.Header().Library(2).Class(1, "AppDefine.UploadBattleRankingData",
        {NrbfBytes::Obj("pendingWeeklyRankData", "AppDefine.BattleRankUploadData", 2)}, 2).Ref(77).End();
    // The class takes id 1 and the text after it claims id 1 again, which would leave a reference
    // to 1 ambiguous.
    NrbfBytes twiceTheSameId;
    twiceTheSameId.Header().Library(2).Class(1, "AppDefine.GameRecordData", {NrbfBytes::Int("score")}, 2).I32(1)
        .String(1, "again").End();
    // The header names object 5 as the root, but the only object in the file has id 1.
    NrbfBytes noRoot;
    noRoot.Header(5).Library(2).Class(1, "AppDefine.GameRecordData", {NrbfBytes::Int("score")}, 2).I32(1).End();
    NrbfBytes flagNotZeroOrOne;
    flagNotZeroOrOne.Header().Library(2).Class(1, "AppDefine.DailyChallengeData",
        {NrbfBytes::Bool("IsClearOnTargetDay")}, 2).U8(2).End();
    // The braces spell out a member by hand: type code 0 is a primitive and 13 is a date in this
    // format. One tick past MaxTicks is the smallest value that must be refused.
    NrbfBytes dateBeyondYear9999;
    dateBeyondYear9999.Header().Library(2).Class(1, "AppDefine.GameRecordData",
        {{"date", 0, 13}}, 2).I64(platform::DateTime::MaxTicks + 1).End();
    // Reference 3 does resolve, but to a text object, so the check needed here is on the kind of
    // the target and not on its existence.
    NrbfBytes textWhereRecordBelongs;
    textWhereRecordBelongs.Header().Library(2).Class(1, "AppDefine.UploadBattleRankingData",
        {NrbfBytes::Obj("pendingWeeklyRankData", "AppDefine.BattleRankUploadData", 2)}, 2).Ref(3)
        .String(3, "not a record").End();

    // The field why is a piece of the expected error text. It ties each refusal to its own cause,
    // so a case cannot pass because the reader stopped early for some other reason.
    struct Case { const char* name; std::string bytes; bool (*read)(const std::string&, ReadReport&); const char* why; };
    const Case cases[] = {
        {"empty", "", Reads<UserGameData>, "ends inside"},
        {"header only", NrbfBytes().Header().str(), Reads<UserGameData>, "ends inside"},
        {"trailing garbage", user + std::string(1, '\0'), Reads<UserGameData>, "after the message end"},
        {"another record as the root", Serialize(testing_support::FullRanking()), Reads<UserGameData>,
         "found class AppDefine.RankingData where AppDefine.UserGameData belongs"},
        {"a member we do not declare", unknownMember.str(), Reads<GameRecordData>, "member bonus"},
        {"a member of another type", wrongMemberType.str(), Reads<GameRecordData>, "member score"},
        {"our class name in another library", otherLibrary.str(), Reads<GameRecordData>, "found class"},
        {"our class name as a system class", systemClassNamedLikeOurs.str(), Reads<GameRecordData>, "found class"},
        {"a reference to an object not in the file", missingObject.str(), Reads<UploadBattleRankingData>, "object 77"},
        {"two objects with one id", twiceTheSameId.str(), Reads<GameRecordData>, "used twice"},
        {"a root id no object has", noRoot.str(), Reads<GameRecordData>, "root object is missing"},
        {"a flag byte of 2", flagNotZeroOrOne.str(), Reads<DailyChallengeData>, "flag value"},
        {"a date beyond the year 9999", dateBeyondYear9999.str(), Reads<GameRecordData>, "9999"},
        {"a text where a record belongs", textWhereRecordBelongs.str(), Reads<UploadBattleRankingData>,
         "where AppDefine.BattleRankUploadData belongs"},
        {"a list of other records", Serialize(testing_support::FullGameRecords()), Reads<std::vector<RankUploadData>>,
         "AppDefine.GameRecordData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case keeps the error of one file from satisfying the search for
        // the next.
        ReadReport report;
        EXPECT_FALSE(c.read(c.bytes, report));
        EXPECT_NE(report.error.find(c.why), std::string::npos) << report.error;
    }
}
TEST(NrbfReader, RefusesHugeCountsWithoutAllocatingThem) {
    // Record type 5 opens a class: id, name, then a member count of 2147483647. The file stops
    // there, so space must not be reserved on the word of the count.
    NrbfBytes hugeMemberCount;
    hugeMemberCount.Header().Library(2).U8(5).I32(1).Text("AppDefine.GameRecordData").I32(0x7FFFFFFF);
    // Record type 15 is an array of primitives and the closing 8 says 32-bit integers. No element
    // follows, so the count can be checked against the bytes that remain.
    NrbfBytes hugeArray;
    hugeArray.Header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8);
    // Record type 7 is a general array, here with one dimension. Its elements may be covered by
    // null runs of a few bytes, so the remaining file size does not bound the count and a fixed
    // limit has to.
    NrbfBytes hugeObjectArray;
    hugeObjectArray.Header().U8(7).I32(1).U8(0).I32(1).I32(0x7FFFFFFF).U8(1);
    // Text lengths carry seven bits a byte, lowest first: four bytes of 0xFF give 28 set bits and
    // 0x07 adds three more, making 2147483647.
    NrbfBytes hugeText;
    hugeText.Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07);
    // Five bytes are enough for any 31-bit length; the fifth 0x80 still asks for another, so the
    // prefix is malformed whatever the sixth byte holds.
    NrbfBytes overlongLength;
    overlongLength.Header().U8(6).I32(1).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x01);
    // An array of three texts is followed by a null run, record type 14, that claims 2147483647
    // slots. The run must be held to the three slots left and not be written out.
    NrbfBytes nullRunPastTheEnd;
    nullRunPastTheEnd.Header().U8(17).I32(1).I32(3).U8(14).I32(0x7FFFFFFF).End();
    NrbfBytes negativeListSize;
    negativeListSize.Header().IntList(1, 2, -1).IntArray(2, {1}).End();
    // The list claims 5 used elements while its array has 2, so trusting the size would read three
    // elements past the end.
    NrbfBytes listSizeBeyondArray;
    listSizeBeyondArray.Header().IntList(1, 2, 5).IntArray(2, {1, 2}).End();

    struct Case { const char* name; std::string bytes; const char* why; };
    const Case cases[] = {
        {"member count", hugeMemberCount.str(), "beyond any save"},
        {"primitive array", hugeArray.str(), "exceeds what the file holds"},
        {"object array", hugeObjectArray.str(), "beyond any save"},
        {"text length", hugeText.str(), "ends inside"},
        {"overlong length prefix", overlongLength.str(), "malformed text length"},
        {"null run", nullRunPastTheEnd.str(), "null run longer"},
        {"negative list size", negativeListSize.str(), "list size"},
        {"list size beyond its array", listSizeBeyondArray.str(), "list size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadReport report;
        // Every case is read as a list of numbers, even where the root is a class or a text: the
        // expected errors show that damage in the records is reported before the root's type is
        // compared.
        EXPECT_FALSE(Deserialize<std::vector<int32_t>>(c.bytes, &report).has_value());
        EXPECT_NE(report.error.find(c.why), std::string::npos) << report.error;
    }
}

TEST(NrbfReader, RefusesCyclesAndBoundsWhatAFileUnfoldsInto) {
    // A board whose own row is the board itself.
    NrbfBytes selfRow;
    // MyRank refers to object 1, which is the board that holds it, so following references without
    // a check would never end.
    selfRow.Header().Library(2).Class(1, "AppDefine.RankGroupData",
        {NrbfBytes::Obj("MyRank", "AppDefine.RankingItemData", 2)}, 2).Ref(1).End();
    // A list of lists whose array holds the outer list.
    const std::string outer = "System.Collections.Generic.List`1[[" + std::string(NrbfBytes::kIntList) +
                              ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
    NrbfBytes listInItself;
    // Object 1 is the outer list and its array, object 2, has object 1 as its single element: 1
    // leads to 2 and 2 back to 1.
    listInItself.Header()
        .Class(1, outer, {NrbfBytes::Sys("_items", std::string(NrbfBytes::kIntList) + "[]"),
                          NrbfBytes::Int("_size"), NrbfBytes::Int("_version")}, 0)
        .Ref(2).I32(1).I32(0)
        .U8(7).I32(2).U8(0).I32(1).I32(1).U8(3).Text(NrbfBytes::kIntList).Ref(1)
        .End();
    // 2000 references to one list of 2000 numbers: small on disk, four million values read.
    NrbfBytes bomb;
    // The cost lies in the copies: 2000 references of 5 bytes and 2000 numbers of 4 bytes take
    // about 18 KB, yet 2000 lists of 2000 values would have to be built. No cycle is involved, so
    // a cycle check alone would let it through.
    bomb.Header()
        .Class(1, outer, {NrbfBytes::Sys("_items", std::string(NrbfBytes::kIntList) + "[]"),
                          NrbfBytes::Int("_size"), NrbfBytes::Int("_version")}, 0)
        .Ref(2).I32(2000).I32(0);
    bomb.U8(7).I32(2).U8(0).I32(1).I32(2000).U8(3).Text(NrbfBytes::kIntList);
    for (int i = 0; i < 2000; ++i) bomb.Ref(3);
    bomb.IntList(3, 4, 2000).U8(15).I32(4).I32(2000).U8(8);
    for (int i = 0; i < 2000; ++i) bomb.I32(i);
    bomb.End();

    ReadReport report;
    EXPECT_FALSE(Deserialize<RankGroupData>(selfRow.str(), &report).has_value());
    EXPECT_FALSE(report.error.empty());
    EXPECT_FALSE(Deserialize<std::vector<std::vector<int32_t>>>(listInItself.str(), &report).has_value());
    EXPECT_FALSE(report.error.empty());
    EXPECT_FALSE(Deserialize<std::vector<std::vector<int32_t>>>(bomb.str(), &report).has_value());
    EXPECT_NE(report.error.find("unfolds"), std::string::npos) << report.error;
}

TEST(NrbfReader, OneHolderReferredToTwiceIsReadIntoBoth) {
    // The .NET side may hold one protected number in two fields; each of ours gets a copy.
    NrbfBytes b;
    // Both members refer to object 3, which is written after them. Meeting the same object twice
    // is legal as long as it does not contain itself, so the guard against cycles must not refuse
    // it.
    b.Header().Library(2).Class(1, "AppDefine.UserGameData",
        {NrbfBytes::Obj("Tier_Exp", "AppDefine.Crypt_Int", 2), NrbfBytes::Obj("LastClearLevel", "AppDefine.Crypt_Int", 2)}, 2)
        .Ref(3).Ref(3)
        .Class(3, "AppDefine.Crypt_Int", {NrbfBytes::Int("_number"), NrbfBytes::Int("rnd_crypt")}, 2).I32(1007).I32(1000)
        .End();
    const auto user = Deserialize<UserGameData>(b.str());
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->Tier_Exp.Number(), 7);
    EXPECT_EQ(user->LastClearLevel.Number(), 7);
}

TEST(NrbfReader, SurvivesEveryTruncationFlipAndRandomFile) {
    // New records draw random offsets for their protected numbers, so the seed is what makes the
    // bytes, and any failing position, the same on each run.
    platform::Random::Seed(5);
    // Every prefix of a small file, and of a large one at a stride (the fuzzer goes further).
    const std::string small = Serialize(testing_support::FullBattleUploads());
    // The loop stops short of the full size, since the whole file is valid; even losing just the
    // last byte must be refused.
    for (std::size_t n = 0; n < small.size(); ++n)
        ASSERT_FALSE(Deserialize<UploadBattleRankingData>(std::string_view(small).substr(0, n)).has_value()) << n;
    const std::string large = Serialize(SmallUser());
    for (std::size_t n = 0; n < large.size(); n += 7)
        ASSERT_FALSE(Deserialize<UserGameData>(std::string_view(large).substr(0, n)).has_value()) << n;

    // A flipped byte may still make a valid file (a changed number); whatever
    // is accepted must be a record we can write again.
    for (std::size_t i = 0; i < small.size(); ++i) {
        std::string damaged = small;
        // The mask is not zero, so the byte is sure to change; here four of its bits flip at once.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        if (const auto uploads = Deserialize<UploadBattleRankingData>(damaged)) {
            ASSERT_TRUE(Deserialize<UploadBattleRankingData>(Serialize(*uploads)).has_value()) << "flip at " << i;
        }
    }

    std::mt19937 rng(1234);
    const std::string header = NrbfBytes().Header().Library(2).str();
    for (int i = 0; i < 1000; ++i) {
        // Odd rounds start with a valid header and library record, so the noise reaches the code
        // that reads records; even rounds test the header check itself.
        std::string bytes = i % 2 ? header : std::string();
        const std::size_t length = rng() % 300;
        // Two rounds in three draw bytes from 0 to 19, a range that covers the format's record
        // type codes and so gets further in than bytes from 0 to 255, which the remaining rounds
        // use. Round 4, for example, has no header and low bytes; round 3 has a header and
        // full-range bytes.
        for (std::size_t k = 0; k < length; ++k) bytes.push_back(static_cast<char>(rng() % (i % 3 ? 20 : 256)));
        EXPECT_FALSE(Deserialize<UserGameData>(bytes).has_value());
        EXPECT_FALSE(Deserialize<std::vector<GameRecordData>>(bytes).has_value());
    }
}
