/*
 * Tests TBinocle's low-level readers. ReadWord and ReadLong take 16- and 32-bit values from a byte
 * block in either order and throw Exception "Bad file" when the value does not fit. ReadMarker
 * reads one JPEG marker with its length and data into a segment buffer. Its cases pin how far the
 * stream advances, standalone markers, length fields below 2, and streams cut short.
 */
#include "Binocle.h"
#include "Errors.h"
#include "Markers.h"

#include <gtest/gtest.h>

using fixture::Bytes;
using fixture::Concat;

namespace {

// Values do not repeat over short runs, so copied data can be compared byte for byte; they wrap
// modulo 256.
Bytes Filler(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

}  // namespace

TEST(ByteReaders, ReadBothByteOrdersUnsigned)
{
    const Bytes b{0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE};
    // true selects big-endian, so 0x12 0x34 reads as 0x1234.
    EXPECT_EQ(TBinocle::ReadWord(b, 0, true), 0x1234);
    EXPECT_EQ(TBinocle::ReadWord(b, 0, false), 0x3412);
    EXPECT_EQ(TBinocle::ReadWord(b, 3, true), 0x78FF);  // odd positions read alike
    EXPECT_EQ(TBinocle::ReadLong(b, 0, true), 0x12345678u);
    EXPECT_EQ(TBinocle::ReadLong(b, 0, false), 0x78563412u);
    EXPECT_EQ(TBinocle::ReadLong(b, 4, true), 4294967294u);
}

TEST(ByteReaders, ReadThatDoesNotFitIsTheFormatError)
{
    const Bytes b(10, 0xAB);
    const TByteBlock block(b);
    struct Case {
        int Size;
        std::uint64_t Pos;
    } cases[] = {
        {2, 9}, {2, 10}, {4, 7}, {4, 10}, {2, std::uint64_t{1} << 40}, {4, ~std::uint64_t{0} - 1}};
    // Each case ends past the 10 bytes; for example, a word at 9 needs byte 10. The last two
    // positions lie near the top of the 64-bit range, where adding the size wraps around.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.Size << " at " << c.Pos);
        try {
            if (c.Size == 2)
                TBinocle::ReadWord(block, c.Pos, true);
            else
                TBinocle::ReadLong(block, c.Pos, true);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Bad file");
        }
    }
    // Reads that end exactly at the last byte still succeed.
    EXPECT_EQ(TBinocle::ReadWord(block, 8, true), 0xABAB);
    EXPECT_EQ(TBinocle::ReadLong(block, 6, true), 0xABABABABu);
    // first(8) limits the view to 8 bytes, so a word at 7 fails even though the buffer holds 10.
    EXPECT_THROW(TBinocle::ReadWord(block.first(8), 7, true), Exception);
}

TEST(ReadMarker, ReadsExactlyWhatTheMarkerClaims)
{
    struct Case {
        const char* Name;
        Bytes Stream;
        bool Ok;
        std::uint8_t Marker;
        std::uint16_t Len;
        std::int64_t Advance;
    };
    // Len is the length field minus its own 2 bytes in 16-bit arithmetic: field 0 gives 65534, and
    // field 1 gives 65535. SOI and EOI take no length, but SOS, RST0 and TEM do. In "fill byte is
    // a code", the second 0xFF becomes the code, so E1 00 becomes length 0xE100. In "data cut",
    // the stream stops at 14, after 10 of 15 bytes.
    const Case cases[] = {
        {"SOI", {0xFF, 0xD8, 0xFF, 0xE1}, true, 0xD8, 0, 2},
        {"EOI", {0xFF, 0xD9, 0x00, 0x04}, true, 0xD9, 0, 2},
        {"APP1", Concat({0xFF, 0xE1, 0x00, 0x10}, Filler(14)), true, 0xE1, 14, 18},
        {"empty segment", {0xFF, 0xE2, 0x00, 0x02, 0x55}, true, 0xE2, 0, 4},
        {"length 0", Concat({0xFF, 0xC4, 0x00, 0x00}, Filler(65534)), true, 0xC4, 65534, 65538},
        {"length 0, short", Concat({0xFF, 0xC4, 0x00, 0x00}, Filler(65533)), false, 0xC4, 65534,
         65537},
        {"length 1", Concat({0xFF, 0xC4, 0x00, 0x01}, Filler(65535)), true, 0xC4, 65535, 65539},
        {"SOS has a length", {0xFF, 0xDA, 0x00, 0x04, 1, 2, 3}, true, 0xDA, 2, 6},
        {"RST0 has a length", {0xFF, 0xD0, 0x00, 0x03, 9}, true, 0xD0, 1, 5},
        {"TEM has a length", {0xFF, 0x01, 0x00, 0x02}, true, 0x01, 0, 4},
        {"fill byte is a code", Concat({0xFF, 0xFF, 0xE1, 0x00}, Filler(0xE100 - 2)), true, 0xFF,
         0xE100 - 2, 0xE100 + 2},
        {"no 0xFF first", {0x00, 0xFF, 0xD8}, false, 0, 0, 2},
        {"one byte", {0xFF}, false, 0, 0, 1},
        {"length cut", {0xFF, 0xC0, 0x00}, false, 0xC0, 0, 3},
        {"data cut", Concat({0xFF, 0xC0, 0x00, 0x11}, Filler(10)), false, 0xC0, 15, 14},
    };
    const TBinocle reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(c.Stream);
        auto buf = std::make_unique<TSegmentBuffer>();
        // Prefilled so that any write past len shows up.
        buf->fill(0xAA);
        std::uint8_t marker = 0;
        std::uint16_t len = 0;
        EXPECT_EQ(reader.ReadMarker(stream, marker, len, *buf), c.Ok);
        EXPECT_EQ(stream.GetPosition(), c.Advance);
        EXPECT_EQ(marker, c.Marker);
        EXPECT_EQ(len, c.Len);
        if (c.Ok && len > 0) {
            EXPECT_TRUE(std::equal(buf->begin(), buf->begin() + len, c.Stream.begin() + 4));
        }
        if (c.Ok) {
            // The byte right after the data must still hold the fill value.
            EXPECT_EQ((*buf)[len], 0xAA) << "nothing past the data is written";
        }
    }
}
