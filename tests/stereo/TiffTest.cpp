/*
 * Tests the TIFF reading of TBinocle on structures built by the fixture Tiff writer, most of them
 * in both byte orders. The tests cover directory and value parsing, each field type, chains of
 * directories, and the bounds at which a damaged or crafted structure is cut short or rejected.
 * ExpectBadFile requires the call to throw an Exception whose message is exactly 'Bad file', so
 * another error type or text also fails. The last test covers tag lookups on a parsed list.
 */
#include "Binocle.h"
#include "Errors.h"
#include "Tiff.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <climits>

using namespace fixture;

namespace {

// One const reader serves every test, so the reading and lookup calls used here must work on a
// const object.
const TBinocle Reader;

// A structure of one directory, placed at `base` behind filler bytes.
Bytes OneDirectory(std::vector<Entry> entries, bool bigEndian, std::size_t base = 0)
{
    Tiff t(bigEndian);
    t.First(t.Add(std::move(entries)));
    // Filler bytes come before the header, so offsets inside the structure count from base.
    Bytes b(base, 0xEE);
    Append(b, t.Build());
    return b;
}

void ExpectBadFile(const std::function<void()>& f)
{
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Bad file");
    }
}

}  // namespace

class TiffByteOrder : public testing::TestWithParam<bool> {};

// false writes little-endian structures and true writes big-endian ones; the test names show them
// as II and MM.
INSTANTIATE_TEST_SUITE_P(Both, TiffByteOrder, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

TEST_P(TiffByteOrder, ReadsTheDirectoryWithItsValuesBehind)
{
    const bool mm = GetParam();
    // An odd base is tried as well as an even one, so reads cannot assume alignment.
    for (std::size_t base : {6, 5}) {
        SCOPED_TRACE(base);
        const Bytes b = OneDirectory({Short(0x0112, 6), Ascii(0x010F, "ABCDE")}, mm, base);
        // The structure is 8 header + 2 count + 2 x 12 entries + 4 next offset = 38 bytes, then
        // 'ABCDE' and its NUL bring it to 44.
        ASSERT_EQ(b.size(), base + 44);  // the ASCII value at TIFF offset 38
        // Preset to the wrong order, so the test proves that ReadTIFF writes it.
        bool be = !mm;
        const auto list = Reader.ReadTIFF(b, static_cast<std::uint32_t>(base), be);
        EXPECT_EQ(be, mm);
        ASSERT_EQ(list->size(), 2u);
        const TIFDTag& o = *(*list)[0];
        EXPECT_EQ(o.Tag, 0x0112);
        EXPECT_EQ(o.DataType, 3);
        EXPECT_EQ(o.Count, 1u);
        EXPECT_EQ(o.Value, 6u);
        EXPECT_EQ(o.Data, (Bytes{0x00, 0x06}));
        const TIFDTag& m = *(*list)[1];
        // An ASCII tag's Value is its first character, and its Data drops the NUL.
        EXPECT_EQ(m.Value, 0x41u);
        EXPECT_EQ(m.Data, (Bytes{'A', 'B', 'C', 'D', 'E'}));
        EXPECT_EQ(TBinocle::GetTagInteger(list.get(), 0x0112), 6);
        EXPECT_EQ(TBinocle::GetTagInteger(list.get(), 0x010F), 0);
        EXPECT_EQ(TBinocle::GetTagString(list.get(), 0x010F), m.Data);

        // One directory alone: Pos ends on the next directory offset.
        std::uint64_t pos = base + 8;
        // pos starts at the directory in the buffer, base + 8, and must end after the 2 count
        // bytes and the 24 entry bytes.
        EXPECT_EQ(Reader.ReadIFD(b, static_cast<std::uint32_t>(base), pos, mm)->size(), 2u);
        EXPECT_EQ(pos, base + 8 + 2 + 24);
    }
}

TEST_P(TiffByteOrder, EveryFieldTypeGivesItsValueDataAndInteger)
{
    const bool mm = GetParam();
    struct Case {
        const char* Name;
        Entry E;
        std::uint32_t Value;
        Bytes Data;
        std::int32_t Integer;
    };
    const Bytes twenty(20, 0x5A);
    // This is 26 bytes. A 20-byte UNDEFINED value cannot fit in the 4-byte field, so it is stored
    // at 26 and Value is that offset.
    const std::uint32_t behind = 8 + 2 + 12 + 4;  // values behind a one-entry directory
    // Integer is what GetTagInteger gives. BYTE and SHORT are widened unsigned, while SBYTE,
    // SSHORT and SLONG are widened signed, and LONG 0x80000000 becomes INT_MIN. Text, rationals,
    // floats and unknown types give 0. A count of 0 leaves Data empty, and ASCII Data drops one
    // trailing NUL only, so 'A', 0, 0 keeps 'A', 0.
    const Case cases[] = {
        {"BYTE", Octets(1, TypeByte, {0x85, 0x01}), 0x85, {0x85, 0x01}, 0x85},
        {"ASCII", Octets(1, TypeAscii, {'A', 'B', 0}), 'A', {'A', 'B'}, 0},
        {"SHORT x2", Numbers(1, TypeShort, {1, 2}), 1, {0, 1, 0, 2}, 1},
        {"SHORT high", Short(1, 0xFFFE), 0xFFFE, {0xFF, 0xFE}, 0xFFFE},
        {"LONG", Long(1, 0x80000000u), 0x80000000u, {0x80, 0, 0, 0}, INT_MIN},
        {"RATIONAL", Rational(1, 72, 1), 72, {0, 0, 0, 72, 0, 0, 0, 1}, 0},
        {"SBYTE", Octets(1, TypeSByte, {0x80}), 0x80, {0x80}, -128},
        {"UNDEFINED long", Undefined(1, twenty), behind, twenty, 0},
        {"SSHORT", Numbers(1, TypeSShort, {0xFFFE}), 0xFFFE, {0xFF, 0xFE}, -2},
        {"SLONG", Numbers(1, TypeSLong, {0xFFFFFFFFu}), 0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {"SRATIONAL",
         Rational(1, -3, 1, TypeSRational),
         0xFFFFFFFDu,
         {0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 1},
         0},
        {"FLOAT", Numbers(1, TypeFloat, {0x3F800000u}), 0x3F800000u, {0x3F, 0x80, 0, 0}, 0},
        {"DOUBLE",
         Numbers(1, TypeDouble, {0x3FF00000u, 2}),
         0x3FF00000u,
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 2},
         0},
        {"type 0", Octets(1, 0, {0x7F}), 0x7F, {0x7F}, 0},
        {"type 13",
         Octets(1, 13, {0x7F, 0x10, 0x20, 0x30, 0x40}),
         0x7F,
         {0x7F, 0x10, 0x20, 0x30, 0x40},
         0},
        {"SHORT count 0", Raw(1, TypeShort, 0, 0x11223344u), 0, {}, 0},
        {"UNDEFINED count 0", Raw(1, TypeUndefined, 0, 0x11223344u), 0x11223344u, {}, 0},
        {"ASCII no NUL", Octets(1, TypeAscii, {'A', 'B'}), 'A', {'A', 'B'}, 0},
        {"ASCII two NULs", Octets(1, TypeAscii, {'A', 0, 0}), 'A', {'A', 0}, 0},
        {"ASCII only NUL", Octets(1, TypeAscii, {0}), 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes b = OneDirectory({c.E}, mm);
        bool be = false;
        const auto list = Reader.ReadTIFF(b, 0, be);
        ASSERT_EQ(list->size(), 1u);
        const TIFDTag& t = *list->front();
        EXPECT_EQ(t.DataType, c.E.Type);
        EXPECT_EQ(t.Count, c.E.Count);
        EXPECT_EQ(t.Value, c.Value);
        EXPECT_EQ(t.Data, c.Data);
        EXPECT_EQ(TBinocle::GetTagInteger(list.get(), 1), c.Integer);
    }
}

TEST_P(TiffByteOrder, UndefinedValueIsTheRawField)
{
    const bool mm = GetParam();
    bool be = false;
    const auto list =
        Reader.ReadTIFF(OneDirectory({Undefined(1, {0x30, 0x32, 0x33, 0x30})}, mm), 0, be);
    const TIFDTag& t = *list->front();
    // A four-byte UNDEFINED value lies in the field itself. Value is that field read in the file's
    // byte order, while Data keeps the bytes as stored.
    EXPECT_EQ(t.Value, mm ? 0x30323330u : 0x30333230u);
    EXPECT_EQ(t.Data, (Bytes{0x30, 0x32, 0x33, 0x30}));
    EXPECT_EQ(TBinocle::GetTagString(list.get(), 1), t.Data);
}

// ifd2 links back to ifd0, so reading must stop there. Each directory is read once, with its tags
// appended in chain order. Lookups return the first match, 6 from ifd0 rather than 1 from ifd1. A
// directory that points at itself is read once.
TEST_P(TiffByteOrder, ChainIsFollowedInOrderAndEndsWhereItPointsBack)
{
    const bool mm = GetParam();
    Tiff t(mm);
    const int ifd0 = t.Add({Short(0x0103, 6), Short(0x0100, 1)});
    const int ifd1 = t.Add({Short(0x0103, 1), Long(0x0201, 77)});
    const int ifd2 = t.Add({Short(0x0200, 2)});
    t.Chain({ifd0, ifd1, ifd2});
    t.Link(ifd2, ifd0);
    bool be = false;
    const auto list = Reader.ReadTIFF(t.Build(), 0, be);
    EXPECT_EQ(TagsOf(*list), (std::vector<std::uint16_t>{0x0103, 0x0100, 0x0103, 0x0201, 0x0200}));
    EXPECT_EQ(TBinocle::FindTag(list.get(), 0x0103), (*list)[0].get());
    EXPECT_EQ(TBinocle::GetTagInteger(list.get(), 0x0103), 6);

    Tiff self(mm);
    const int only = self.Add({Short(0x0100, 1)});
    self.First(only);
    self.Link(only, only);
    EXPECT_EQ(Reader.ReadTIFF(self.Build(), 0, be)->size(), 1u);
}

TEST_P(TiffByteOrder, ChainEndsWithoutErrorAtEveryBound)
{
    const bool mm = GetParam();
    bool be = false;
    const Bytes one = OneDirectory({Short(0x0100, 1)}, mm);  // 8 + 18 bytes
    // The next directory offset field cut off.
    EXPECT_EQ(Reader.ReadTIFF(TByteBlock(one).first(24), 0, be)->size(), 1u);

    // A next directory whose entry count lies outside.
    Bytes far = one;
    // Cut to 22 bytes, the first directory ends after its entry. The appended next offset 26 plus
    // one more byte leave that directory's two-byte count with only one byte present.
    far.resize(22);
    PutLong(far, 26, mm);
    far.push_back(0);
    EXPECT_EQ(Reader.ReadTIFF(far, 0, be)->size(), 1u);

    // An entry count of 10 whose fourth entry would start at the limit.
    Bytes ten = OneDirectory({Short(1, 1), Short(2, 2), Short(3, 3)}, mm);
    // 46 bytes hold exactly three entries. With the count patched to 10, the fourth entry would
    // begin at the end, and reading stops there without error, unlike an entry cut partway.
    ten.resize(8 + 2 + 36);
    ten[8] = mm ? 0 : 10;
    ten[9] = mm ? 10 : 0;
    EXPECT_EQ(TagsOf(*Reader.ReadTIFF(ten, 0, be)), (std::vector<std::uint16_t>{1, 2, 3}));
}

// Directories and values of a sound structure never share bytes; a crafted
// one that reuses them over and over must not multiply what it costs.
TEST_P(TiffByteOrder, StructuresThatReuseTheirBytesAreCutShort)
{
    const bool mm = GetParam();
    bool be = false;

    // A next directory offset into the directory itself: its entries would be
    // read again as another directory.
    Bytes inside = OneDirectory({Short(1, 1), Short(2, 2)}, mm);
    // 34 bytes end after the two entries, and the appended next offset 10 is the directory's own
    // count field.
    inside.resize(8 + 2 + 24);
    PutLong(inside, 8 + 2, mm);
    EXPECT_EQ(TagsOf(*Reader.ReadTIFF(inside, 0, be)), (std::vector<std::uint16_t>{1, 2}));

    // Directories whose entries all point at one blob: the chain ends before
    // its values would outgrow the structure.
    Tiff shared(mm);
    // Each of three chained directories gets one UNDEFINED entry of 40 bytes at the same blob. 3 x
    // 40 = 120 value bytes exceed the whole structure, which is under 120 bytes, so only the first
    // two directories are kept.
    const int blob = shared.AddBlob(Bytes(40, 7));
    std::vector<int> dirs;
    for (std::uint16_t tag = 1; tag <= 3; ++tag)
        dirs.push_back(shared.Add({}));
    shared.Chain(dirs);
    const std::uint32_t at = shared.OffsetOf(blob);
    for (std::size_t i = 0; i < dirs.size(); ++i)
        shared.Put(dirs[i], Raw(static_cast<std::uint16_t>(i + 1), TypeUndefined, 40, at));
    const Bytes chain = shared.Build();
    ASSERT_LT(chain.size(), 120u);
    EXPECT_EQ(TagsOf(*Reader.ReadTIFF(chain, 0, be)), (std::vector<std::uint16_t>{1, 2}));

    // One directory alone whose entries claim more value bytes than exist.
    Tiff one(mm);
    const int b = one.AddBlob(Bytes(40, 7));
    const int d = one.Add({});
    one.First(d);
    const std::uint32_t bat = one.OffsetOf(b);
    for (std::uint16_t tag = 1; tag <= 3; ++tag)
        one.Put(d, Raw(tag, TypeUndefined, 40, bat));
    const Bytes three = one.Build();
    ASSERT_LT(three.size(), 120u);
    // Within a single directory the same overcount is a format error instead of a shortened list.
    ExpectBadFile([&] { Reader.ReadTIFF(three, 0, be); });
}

TEST_P(TiffByteOrder, ReadsOutsideTheLimitAreTheFormatError)
{
    const bool mm = GetParam();
    bool be = false;
    // An entry that starts inside and ends outside, also where its value
    // would fit in the bytes that are there.
    const Bytes two = OneDirectory({Short(1, 1), Octets(2, TypeByte, {2})}, mm);
    // Keeping 1 to 11 bytes of the second 12-byte entry must fail every time.
    for (std::size_t left = 1; left < 12; ++left) {
        SCOPED_TRACE(left);
        ExpectBadFile([&] { Reader.ReadTIFF(TByteBlock(two).first(8 + 2 + 12 + left), 0, be); });
    }
    // Values that run past the limit, one byte too far.
    const Bytes tail = OneDirectory({Undefined(1, Bytes(20, 1))}, mm);
    ExpectBadFile([&] { Reader.ReadTIFF(TByteBlock(tail).first(tail.size() - 1), 0, be); });
    // Counts whose values cannot exist cost nothing.
    for (std::uint16_t type : {1, 12, 99})
        ExpectBadFile(
            [&] { Reader.ReadTIFF(OneDirectory({Raw(1, type, 4000000000u, 0)}, mm), 0, be); });
    // An offset so large that Base + offset passes 2^32.
    Bytes based(0x100, 0);
    // 0x100 + 0xFFFFFF80 = 0x100000080, which must be caught rather than wrapped to 0x80.
    Append(based, OneDirectory({Raw(1, TypeLong, 2, 0xFFFFFF80u)}, mm));
    ExpectBadFile([&] { Reader.ReadTIFF(based, 0x100, be); });
}

TEST(Tiff, UnrecognisedHeadersGiveAnEmptyListAndBigEndian)
{
    const Bytes good = OneDirectory({Short(1, 1)}, false);
    struct Case {
        const char* Name;
        Bytes B;
        std::uint32_t Base;
        bool BigEndian;
    };
    Bytes wrongMagic = good;
    wrongMagic[2] = 0x2B;
    Bytes mixed = good;
    mixed[0] = 'M';
    Bytes zeroFirst = good;
    zeroFirst[4] = 0;
    // Each unreadable header yields an empty list and sets the order to big-endian. With a
    // recognised II header and a first offset of 0, the list is empty but the order stays
    // little-endian.
    const Case cases[] = {
        {"7 bytes", Bytes(good.begin(), good.begin() + 7), 0, true},
        {"base near the end", good, static_cast<std::uint32_t>(good.size() - 7), true},
        {"42 wrong", wrongMagic, 0, true},
        {"MI", mixed, 0, true},
        {"first offset 0", zeroFirst, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool be = !c.BigEndian;
        EXPECT_TRUE(Reader.ReadTIFF(c.B, c.Base, be)->empty());
        EXPECT_EQ(be, c.BigEndian);
    }
}

TEST(TagLookups, AbsentListsTagsAndTypesGiveNothing)
{
    bool be = false;
    // Tag 2's numerator 0xFFFFFF9C is read signed as -100; tag 3 is a RATIONAL with a count of 0.
    const auto list = Reader.ReadTIFF(
        OneDirectory({Short(1, 5), Rational(2, static_cast<std::int32_t>(0xFFFFFF9Cu), 1),
                      Raw(3, TypeRational, 0, 0), Rational(4, -7, -2, TypeSRational)},
                     false),
        0, be);
    EXPECT_EQ(TBinocle::FindTag(nullptr, 1), nullptr);
    EXPECT_EQ(TBinocle::FindTag(list.get(), 9), nullptr);
    EXPECT_EQ(TBinocle::GetTagInteger(nullptr, 1), 0);
    EXPECT_TRUE(TBinocle::GetTagString(list.get(), 1).empty());
    EXPECT_TRUE(TBinocle::GetTagString(list.get(), 9).empty());

    std::int32_t num = 11, den = 12;
    EXPECT_TRUE(TBinocle::GetTagRational(list.get(), 2, num, den));
    EXPECT_EQ(num, -100);
    EXPECT_EQ(den, 1);
    EXPECT_TRUE(TBinocle::GetTagRational(list.get(), 4, num, den));
    EXPECT_EQ(num, -7);
    EXPECT_EQ(den, -2);
    num = 11;
    den = 12;
    // A non-rational tag, a rational with no values, an absent tag and a null list all give false
    // and leave num and den untouched.
    for (std::uint16_t tag : {1, 3, 9}) {
        EXPECT_FALSE(TBinocle::GetTagRational(list.get(), tag, num, den));
        EXPECT_FALSE(TBinocle::GetTagRational(nullptr, tag, num, den));
    }
    EXPECT_EQ(num, 11);
    EXPECT_EQ(den, 12);
}
