// Raw byte members (pixels) in the binary files: one byte[] object, as the
// .NET serialiser writes it, read back only as bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/records/Nrbf.h"

namespace {

struct PictureRecord {
    std::vector<std::uint8_t> pixels;
    int32_t width = 0;
    LUMO_RECORD(PictureRecord, "Tests.PictureRecord", pixels, width)
};

// An ArraySinglePrimitive record after its tag and id: length, Byte, the bytes.
std::string ArrayBody(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(bytes.size()) >> (8 * i));
    out += '\x02';  // Byte
    out.append(bytes.begin(), bytes.end());
    return out;
}

}  // namespace

TEST(NrbfByteArray, BytesAreOneByteArrayAndComeBackExactly) {
    const std::vector<std::uint8_t> all = [] {
        std::vector<std::uint8_t> v;
        for (int i = 0; i < 256; ++i) v.push_back(static_cast<std::uint8_t>(i));
        return v;
    }();
    for (const auto& pixels : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 255, 7}, all}) {
        SCOPED_TRACE(pixels.size());
        const PictureRecord record{pixels, 3};
        const std::string bytes = records::nrbf::Serialize(record);
        // The member is declared a primitive array of bytes and refers to its array.
        EXPECT_NE(bytes.find(std::string("pixels\x05width\x07\x00\x02\x08", 16)), std::string::npos);
        const auto at = bytes.find(ArrayBody(pixels));
        ASSERT_NE(at, std::string::npos);
        ASSERT_GE(at, 5u);
        EXPECT_EQ(bytes[at - 5], '\x0F');  // ArraySinglePrimitive
        const auto back = records::nrbf::Deserialize<PictureRecord>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels, pixels);
        EXPECT_EQ(back->width, 3);
    }
}

TEST(NrbfByteArray, AnotherArrayWhereBytesBelongIsRefused) {
    const std::string bytes = records::nrbf::Serialize(PictureRecord{{1, 2, 3, 4, 5, 6, 7, 8}, 1});
    const std::string array = ArrayBody({1, 2, 3, 4, 5, 6, 7, 8});
    const auto at = bytes.find(array);
    ASSERT_NE(at, std::string::npos);
    // The same eight bytes as two 32-bit numbers.
    std::string ints = bytes;
    ints.replace(at, array.size(), std::string("\x02\x00\x00\x00\x08", 5) + "\x01\x02\x03\x04\x05\x06\x07\x08");
    records::nrbf::ReadReport report;
    EXPECT_FALSE(records::nrbf::Deserialize<PictureRecord>(ints, &report));
    EXPECT_NE(report.error.find("byte array"), std::string::npos) << report.error;
}
