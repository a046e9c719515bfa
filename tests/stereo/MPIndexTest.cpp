/*
 * Checks how TBinocle::ReadMPIndex turns an MPO stream into a list of MP entries. The fixture
 * writes whole files or single MPF segments with a known layout. Read runs the reader on an
 * in-memory stream and gathers every log line, and each test compares entry fields, tag lists,
 * bases and byte orders against what was written. The cases cover both byte orders, mixed Exif and
 * MPF orders, the entry count taken from the tag's byte count, several MPF segments, broken or
 * truncated indexes, the cap of 64 entries and entries that share one offset. The last test also
 * composes a side-by-side picture from such a file.
 */
#include "Binocle.h"
#include "JpegEncode.h"
#include "Markers.h"
#include "NkDIB.h"
#include "Mpo.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace fixture;

namespace {

// The result of one read: the entries, and the log lines in the order the reader emitted them. An
// empty Log means no report was made.
struct Index {
    TMPEntryList Entries;
    std::vector<std::string> Log;
};

Index Read(const Bytes& stream)
{
    Index r;
    TBinocle reader;
    // The lambda captures r by reference; that is sound here because reader is local and ends with
    // this call.
    reader.OnLog = [&](const std::string& text) { r.Log.push_back(text); };
    TMemoryStream s(stream);
    r.Entries = reader.ReadMPIndex(s);
    return r;
}

// The single log line expected when the stream does not begin with SOI.
const std::vector<std::string> OneBadFile{"ERROR:Bad file"};
// Tag lists are compared in order: IndexTags appear only in the first image's MP tags, and the
// AttributeTags follow them.
const Tags IndexTags{TagMPVersion, TagNumberOfImages, TagMPEntry, TagUniqueIDList};
const Tags AttributeTags{TagMPVersion, TagIndividualNumber};

// The MPF segment that a first image carries, as the only segment after SOI.
Bytes FirstImageWith(const std::vector<Bytes>& segments, bool sos = true)
{
    Bytes b = Marker(SOI);
    for (const Bytes& s : segments)
        Append(b, s);
    // Without sos, the stream ends right after the segments, so the reader's marker walk runs off
    // the end.
    if (sos) {
        Append(b, Segment(SOS, {1, 1, 0, 0, 63, 0}));
        Append(b, Marker(EOI));
    }
    return b;
}

// Each field is derived from the entry's place i: attribute 0x00020002 + i, size 1000 + i,
// dependents i + 1 and i + 2, and unique ID "id" + i. A test can therefore tell which entry ended
// up where; for i = 2 the attribute is 0x00020004.
MpIndex IndexOf(std::vector<std::uint32_t> offsets, bool bigEndian = false)
{
    MpIndex index;
    index.BigEndian = bigEndian;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        index.Entries.push_back(
            {static_cast<std::uint32_t>(0x00020002 + i), 1000 + static_cast<std::uint32_t>(i),
             offsets[i], static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
        index.UniqueIds.push_back(MakeUniqueId("id" + std::to_string(i)));
    }
    return index;
}

// Every field the reader fills, against what the writer laid out.
void ExpectFile(const Mpo& mpo, const MpoFile& file, const Index& r)
{
    EXPECT_TRUE(r.Log.empty());
    ASSERT_EQ(r.Entries.size(), mpo.Images.size());
    for (std::size_t i = 0; i < mpo.Images.size(); ++i) {
        SCOPED_TRACE(i);
        const TMPEntry& e = *r.Entries[i];
        const MpoImage& image = mpo.Images[i];
        EXPECT_EQ(e.Attribute, image.Attribute);
        EXPECT_EQ(e.ImageSize, file.Sizes[i]);
        EXPECT_EQ(e.Offset, file.Starts[i]);
        // Every offset must land on an SOI, 0xFF 0xD8.
        EXPECT_EQ(file.Data[e.Offset], 0xFF);
        EXPECT_EQ(file.Data[e.Offset + 1], 0xD8);
        EXPECT_EQ(e.DependentImage1, 0);
        EXPECT_EQ(e.DependentImage2, 0);
        EXPECT_EQ(e.UniqueID, MakeUniqueId(image.UniqueId));
        EXPECT_EQ(e.ExifBase, file.ExifBases[i]);
        // Exif byte order is reported only for images that carry Exif, that is, images with a
        // nonzero ExifBase.
        EXPECT_EQ(e.ExifBigEndian, file.ExifBases[i] != 0 && image.More.BigEndian);
        EXPECT_EQ(e.MPBase, file.MPBases[i]);
        EXPECT_EQ(e.MPBigEndian, mpo.BigEndian);
        Tags mp = i == 0 ? IndexTags : Tags{};
        // An image with a number gets both attribute tags; one without gets only the version.
        mp.insert(mp.end(), AttributeTags.begin(), AttributeTags.begin() + (image.Number ? 2 : 1));
        EXPECT_EQ(TagsOf(*e.MPTags), mp);
        // An absent individual number reads back as 0, which matches value_or(0).
        EXPECT_EQ(TBinocle::GetTagInteger(e.MPTags.get(), TagIndividualNumber),
                  static_cast<std::int32_t>(image.Number.value_or(0)));
    }
}

}  // namespace

TEST(MPIndex, TwoImageLittleEndianFile)
{
    Mpo mpo;
    mpo.Images = {{MinimalJpeg(640, 480), AttrRepresentativeDisparity, 1, {}, {}, {}, {}, "left"},
                  {MinimalJpeg(640, 480), AttrDisparity, 2, {}, Ratio{-3, 1}, {}, {}, "right"}};
    mpo.Images[0].More.Ifd0 = {Ascii(0x010F, "FUJIFILM"), Short(0x0112, 1)};
    const MpoFile f = WriteMpo(mpo);
    const Index r = Read(f.Data);
    ExpectFile(mpo, f, r);
    ASSERT_EQ(r.Entries.size(), 2u);
    // The second image has no IFD0 tags of its own; its list holds only the Exif IFD, maker note
    // and parallax X tags.
    EXPECT_EQ(TagsOf(*r.Entries[0]->ExifTags), (Tags{0x010F, 0x0112}));
    EXPECT_EQ(TagsOf(*r.Entries[1]->ExifTags), (Tags{TagExifIFD, TagMakerNote, TagParallaxX}));
    for (const auto& e : r.Entries) {
        EXPECT_EQ(e->Width, 640);
        EXPECT_EQ(e->Height, 480);
    }
}

TEST(MPIndex, ThreeImageBigEndianFile)
{
    Mpo mpo;
    mpo.BigEndian = true;
    const Bytes preview = MinimalJpeg(160, 120);
    // clang-format off
    mpo.Images = {{MinimalJpeg(1920, 1080), AttrRepresentativeDisparity, 1, preview, {}, {}, {}, "a"},
                  {MinimalJpeg(1920, 1080), AttrDisparity, 2, preview, Ratio{-3, 1}, Ratio{1, 2, TypeRational}, {}, "b"},
                  {MinimalJpeg(1921, 1081), 0x00030000, {}, {}, {}, {}, {}, "c"}};
    // clang-format on
    for (MpoImage& image : mpo.Images)
        image.More.BigEndian = true;
    // Tag 0x0112 appears in IFD0 with 1 and in the maker note with 6. The lookup below expects 1,
    // the IFD0 value, which comes first in the list.
    mpo.Images[1].More.Ifd0 = {Short(0x0112, 1)};
    mpo.Images[1].More.MakerNote = {Short(0x0112, 6)};
    const MpoFile f = WriteMpo(mpo);
    const Index r = Read(f.Data);
    ExpectFile(mpo, f, r);
    ASSERT_EQ(r.Entries.size(), 3u);
    const TMPEntry& second = *r.Entries[1];
    EXPECT_EQ(TagsOf(*second.ExifTags),
              (Tags{0x0112, TagExifIFD, TagPreviewOffset, TagPreviewLength, TagMakerNote, 0x0112,
                    TagParallaxX, TagParallaxY}));
    EXPECT_EQ(TBinocle::GetTagInteger(second.ExifTags.get(), 0x0112), 1);
    // Preview offsets count from the Exif base, so the preview starts at ExifBase + offset in the
    // file.
    const auto p = second.ExifBase + static_cast<std::uint32_t>(TBinocle::GetTagInteger(
                                         second.ExifTags.get(), TagPreviewOffset));
    EXPECT_TRUE(std::equal(preview.begin(), preview.end(), f.Data.begin() + p));
    std::int32_t num = 0, den = 0;
    ASSERT_TRUE(TBinocle::GetTagRational(second.ExifTags.get(), TagParallaxY, num, den));
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 2);
    // The third image has no number, preview or Exif. Its width still comes from its own JPEG,
    // while ExifBase stays 0 and its Exif list is empty.
    EXPECT_EQ(r.Entries[2]->Width, 1921);
    EXPECT_EQ(r.Entries[2]->ExifBase, 0u);
    EXPECT_TRUE(r.Entries[2]->ExifTags->empty());
}

TEST(MPIndex, ExifAndMpfInOppositeByteOrders)
{
    // mm sets the MPF byte order, and the Exif order is always its opposite, so each pass reads
    // one segment in each order.
    for (bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "MPF MM, Exif II" : "MPF II, Exif MM");
        Mpo mpo;
        mpo.BigEndian = mm;
        const Bytes preview = MinimalJpeg(160, 120);
        const Bytes jpeg = MinimalJpeg(64, 48);
        mpo.Images = {{jpeg, AttrRepresentativeDisparity, 1, preview, {}, {}, {}, "l"},
                      {jpeg, AttrDisparity, 2, preview, Ratio{-3, 1}, {}, {}, "r"}};
        for (MpoImage& image : mpo.Images)
            image.More.BigEndian = !mm;
        const MpoFile f = WriteMpo(mpo);
        const Index r = Read(f.Data);
        ExpectFile(mpo, f, r);
        ASSERT_EQ(r.Entries.size(), 2u);
        for (const auto& e : r.Entries) {
            const TTagList* tags = e->ExifTags.get();
            EXPECT_EQ(static_cast<std::size_t>(TBinocle::GetTagInteger(tags, TagPreviewLength)),
                      preview.size());
            const auto offset = TBinocle::GetTagInteger(tags, TagPreviewOffset);
            const auto p = e->ExifBase + static_cast<std::uint32_t>(offset);
            ASSERT_LE(p + preview.size(), f.Data.size());
            EXPECT_TRUE(std::equal(preview.begin(), preview.end(), f.Data.begin() + p));
        }
        std::int32_t num = 0, den = 0;
        ASSERT_TRUE(TBinocle::GetTagRational(r.Entries[1]->ExifTags.get(), TagParallaxX, num, den));
        EXPECT_EQ(num, -3);
        EXPECT_EQ(den, 1);
    }
}

TEST(MPIndex, EntryCountAndOffsets)
{
    struct Case {
        const char* Name;
        std::size_t Written;  // MP Entries in the array, their unique IDs directly behind
        // The byte count written into the MP Entry tag. When empty, the writer uses 16 bytes per
        // written entry.
        std::optional<std::uint32_t> EntryBytes;
        std::size_t Entries;
    };
    // Count 40 over two entries: the IDs stand behind 32 bytes, not behind the 40 claimed.
    const Case cases[] = {{"count 48", 3, {}, 3},
                          {"count 32", 3, 32, 2},
                          {"count 40", 2, 40, 2},
                          {"count 15", 3, 15, 0}};
    // One offset of zero, one ordinary offset and one near the top of the 31-bit range.
    const std::vector<std::uint32_t> offsets{0, 4096, 0x7FFFFF00};
    // The reader keeps whole 16-byte entries only: 48 gives 3, 32 gives 2, 40 gives 2 and 15 gives
    // 0.
    for (bool mm : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << (mm ? " MM" : " II"));
            std::vector<std::uint32_t> written = offsets;
            written.resize(c.Written);
            MpIndex index = IndexOf(written, mm);
            index.EntryBytes = c.EntryBytes;
            // APP2 directly after SOI: the MP header stands at 2 + 4 + 4.
            const Index r = Read(FirstImageWith({MpfSegment(MpfIndexData(index))}));
            ASSERT_EQ(r.Entries.size(), c.Entries);
            for (std::size_t i = 0; i < c.Entries; ++i) {
                const TMPEntry& e = *r.Entries[i];
                EXPECT_EQ(e.Attribute, 0x00020002 + i);
                EXPECT_EQ(e.ImageSize, 1000 + i);
                EXPECT_EQ(e.DependentImage1, i + 1);
                EXPECT_EQ(e.DependentImage2, i + 2);
                // When fewer entries are read than written, the unique IDs do not sit where the
                // reader looks, so they are not compared.
                if (c.Written == c.Entries) {
                    EXPECT_EQ(e.UniqueID, MakeUniqueId("id" + std::to_string(i)));
                }
            }
            if (c.Entries >= 2) {
                EXPECT_EQ(r.Entries[0]->Offset, 0u);
                // Nonzero offsets count from the MP header, so 4096 + 10 = 4106; offset 0 stays 0
                // for the first image.
                EXPECT_EQ(r.Entries[1]->Offset, 4106u);
                EXPECT_EQ(TagsOf(*r.Entries[0]->MPTags),
                          (Tags{TagMPVersion, TagNumberOfImages, TagMPEntry, TagUniqueIDList}));
                // The second image lies past the end: one report, nothing read.
                EXPECT_TRUE(r.Entries[1]->MPTags->empty());
                EXPECT_EQ(r.Entries[1]->Width, 0);
            }
            if (c.Entries == 3) {
                EXPECT_EQ(r.Entries[2]->Offset, 0x7FFFFF00u + 10);
            }
            // One report for each entry after the first, since all of them lie past the end of
            // this short stream.
            EXPECT_EQ(r.Log.size(), c.Entries >= 2 ? c.Entries - 1 : 0);
        }
    }
}

TEST(MPIndex, SegmentsThatGiveNoEntries)
{
    MpIndex noEntryTag = IndexOf({0, 100});
    Bytes data = MpfIndexData(noEntryTag);
    Bytes badHeader = data;
    // Byte 5 is the second byte-order byte of the TIFF header, which follows the four identifier
    // bytes.
    badHeader[5] = 'X';
    Bytes otherTag = data;
    // The third entry of the index IFD is 0xB002: tag field at 4 + 8 + 2 + 24.
    otherTag[4 + 8 + 2 + 24] = 0x0F;
    // The same MP data behind a different APP2 identifier; only the identifier tells the two
    // apart.
    Bytes icc{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    Append(icc, Bytes(data.begin() + 4, data.end()));
    struct Case {
        const char* Name;
        Bytes Stream;
        std::vector<std::string> Log;
    };
    const Case cases[] = {
        {"no MPF", FirstImageWith({Segment(0xE0, {'J', 'F', 'I', 'F', 0})}), {}},
        {"not a JPEG", {0xFF, 0xD9, 0xFF, 0xD8}, OneBadFile},
        {"empty stream", {}, OneBadFile},
        {"bad MP header", FirstImageWith({MpfSegment(badHeader)}), {}},
        {"no tag 0xB002", FirstImageWith({MpfSegment(otherTag)}), {}},
        {"another APP2", FirstImageWith({Segment(APP2, icc)}), {}},
        {"MPF after SOS",
         Concat(FirstImageWith({Segment(SOS, {1, 1, 0, 0, 63, 0})}, false), MpfSegment(data)),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Index r = Read(c.Stream);
        EXPECT_TRUE(r.Entries.empty());
        EXPECT_EQ(r.Log, c.Log);
    }
}

TEST(MPIndex, SeveralMpfSegmentsAppendInOrder)
{
    MpIndex a = IndexOf({0, 0});
    // b is big-endian while a is little-endian, so each segment is read in its own order.
    MpIndex b = IndexOf({0, 0, 0}, true);
    b.UniqueIds = {MakeUniqueId("b0"), MakeUniqueId("b1"), MakeUniqueId("b2")};
    const Index r =
        Read(FirstImageWith({MpfSegment(MpfIndexData(a)), MpfSegment(MpfIndexData(b))}));
    ASSERT_EQ(r.Entries.size(), 5u);
    EXPECT_EQ(r.Entries[1]->UniqueID, MakeUniqueId("id1"));
    EXPECT_EQ(r.Entries[2]->UniqueID, MakeUniqueId("b0"));
    EXPECT_EQ(r.Entries[4]->UniqueID, MakeUniqueId("b2"));
    // The fifth entry is b's third, so its attribute is 0x00020002 + 2.
    EXPECT_EQ(r.Entries[4]->Attribute, 0x00020004u);
    EXPECT_TRUE(r.Log.empty());
}

TEST(MPIndex, BrokenIndexesKeepTheEntriesReadWhole)
{
    // An offset far past the end of any stream built here.
    const std::uint32_t past = 1u << 20;
    struct Case {
        const char* Name;
        Bytes Stream;
        std::size_t Entries;
        std::size_t IdsCopied;
        std::size_t Reports;
    };
    // An UNDEFINED 0xB002 cannot reach past its own checked values, but one
    // of another type is taken as the array's offset all the same: here a
    // LONG whose count promises five entries, and two stand at the end.
    Tiff t(false);
    const int dir = t.Add({});
    const int values = t.AddBlob(Bytes(16 * 5 * 4, 0));
    MpIndex two = IndexOf({0, past});
    const Bytes twoData = MpfIndexData(two);
    // The last 2 × 33 bytes of twoData are the unique IDs, and the 32 bytes before them are the
    // two entries, so array holds just the entry array.
    const int array = t.AddBlob(Bytes(twoData.end() - 2 * 33 - 2 * 16, twoData.end() - 2 * 33));
    t.Point(dir, Raw(TagMPEntry, TypeLong, 16 * 5, 0), values);
    t.First(dir);
    Bytes runsPast{'M', 'P', 'F', 0};
    Append(runsPast, t.Build());
    // Tiff offsets count from the TIFF header, which stands behind the four-byte identifier.
    const std::size_t firstValue = 4 + t.OffsetOf(values);
    Bytes arrayOffset;
    // The first LONG value now holds the array's offset, little-endian like the rest of this Tiff.
    PutLong(arrayOffset, t.OffsetOf(array), false);
    std::copy(arrayOffset.begin(), arrayOffset.end(),
              runsPast.begin() + static_cast<std::ptrdiff_t>(firstValue));
    // Three entries without 0xB003 (whose own values would be checked); the
    // segment's data end IdBytes behind the array.
    const auto IdsEndingAt = [&](std::size_t IdBytes) {
        MpIndex index = IndexOf({0, past, past + 1});
        Bytes ids;
        for (const UniqueId& id : index.UniqueIds)
            ids.insert(ids.end(), id.begin(), id.end());
        index.UniqueIds.clear();
        // kept holds the first IdBytes bytes of the 33-byte IDs, so 33 + 20 gives one whole ID and
        // part of the next.
        const Bytes kept(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(IdBytes));
        return FirstImageWith({MpfSegment(Concat(MpfIndexData(index), kept))});
    };
    // The columns give the entries, the whole unique IDs copied and the log lines. A cut index
    // gives one report, and each later entry past the end gives another. With all 99 ID bytes
    // present, only the two past-end entries report.
    const Case cases[] = {
        // The walk reports, then the first image read again, then the second past the end.
        {"ends before SOS", FirstImageWith({MpfSegment(MpfIndexData(IndexOf({0, past})))}, false),
         2, 2, 3},
        {"ends inside a later segment",
         Concat(FirstImageWith({MpfSegment(MpfIndexData(IndexOf({0, past})))}, false),
                {0xFF, 0xDB, 0x00, 0x43, 0}),
         2, 2, 3},
        {"array runs past the segment", FirstImageWith({MpfSegment(runsPast)}), 2, 0, 2},
        {"unique IDs run past the segment", IdsEndingAt(33 + 20), 3, 1, 3},
        {"unique IDs end one byte short", IdsEndingAt(3 * 33 - 1), 3, 2, 3},
        {"unique IDs end at the segment's end", IdsEndingAt(3 * 33), 3, 3, 2},
        {"entry offset past the end",
         FirstImageWith({MpfSegment(MpfIndexData(IndexOf({0, past})))}), 2, 2, 1},
        {"entry offset at no SOI", FirstImageWith({MpfSegment(MpfIndexData(IndexOf({0, 2})))}), 2,
         2, 1},
        {"entry offset beyond any seek",
         FirstImageWith({MpfSegment(MpfIndexData(IndexOf({0, 0xFFFFFF00u})))}), 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Index r = Read(c.Stream);
        ASSERT_EQ(r.Entries.size(), c.Entries);
        EXPECT_EQ(r.Log.size(), c.Reports);
        for (std::size_t i = 0; i < c.Entries; ++i) {
            SCOPED_TRACE(i);
            const TMPEntry& e = *r.Entries[i];
            EXPECT_EQ(e.Attribute, 0x00020002 + i) << "MP Entry fields kept";
            EXPECT_EQ(e.UniqueID,
                      i < c.IdsCopied ? MakeUniqueId("id" + std::to_string(i)) : UniqueId{});
            // Entries that could not be read still carry both tag lists, but empty.
            ASSERT_TRUE(e.ExifTags && e.MPTags);
            if (i > 0) {
                EXPECT_TRUE(e.MPTags->empty());
                EXPECT_TRUE(e.ExifTags->empty());
                EXPECT_EQ(e.Width, 0);
                EXPECT_EQ(e.MPBase, 0u);
            }
        }
    }
}

TEST(MPIndex, ReadsAtMostSixtyFourListedImages)
{
    // Thousands of entries fit in one segment, each of them read again from
    // the file; a request takes the first 64 and their unique IDs, over all
    // segments together.
    const struct {
        std::size_t First;
        std::size_t Second;
        const char* LastId;
        std::uint32_t LastAttribute;  // of the 64th entry, 0x00020002 + its place in its segment
    } Cases[] = {{100, 1, "id63", 0x00020002u + 63}, {10, 100, "second53", 0x00020002u + 53}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.First << " then " << c.Second);
        MpIndex first = IndexOf(std::vector<std::uint32_t>(c.First, 0));
        MpIndex second = IndexOf(std::vector<std::uint32_t>(c.Second, 0), true);
        for (std::size_t i = 0; i < c.Second; ++i)
            second.UniqueIds[i] = MakeUniqueId("second" + std::to_string(i));
        const Index r = Read(
            FirstImageWith({MpfSegment(MpfIndexData(first)), MpfSegment(MpfIndexData(second))}));
        // For 100 then 1, all 64 entries come from the first segment, and the 64th is its entry
        // 63. For 10 then 100, 10 come from the first segment and 54 from the second, whose entry
        // 53 is the 64th.
        ASSERT_EQ(r.Entries.size(), 64u);
        EXPECT_EQ(r.Entries[63]->UniqueID, MakeUniqueId(c.LastId));
        EXPECT_EQ(r.Entries[63]->Attribute, c.LastAttribute);
        // Every offset is 0, so each entry reads the first image and none is reported.
        EXPECT_TRUE(r.Log.empty());
    }
}

// An index that lists the first image twice: the second entry has all that
// the one reading gave, the Exif base with the lists, and both views show
// the first image's preview. Big-endian data, so that every flag differs
// from an entry's defaults.
TEST(MPIndex, EntriesAtOneOffsetShareAllOfOneReading)
{
    Exif exif;
    exif.BigEndian = true;
    exif.Ifd0 = {Short(0x0112, 1)};
    exif.Preview = EncodeJpeg(Pattern(16, 12, 3));
    MpIndex index = IndexOf({0, 0}, true);
    for (MpEntry& e : index.Entries)
        e.Attribute = AttrDisparity;  // no individual numbers: the first and the last
    const Bytes jpeg = EncodeJpeg(Pattern(40, 30, 1));
    Bytes file = Marker(SOI);
    Append(file, ExifSegment(exif));
    Append(file, MpfSegment(MpfIndexData(index)));
    // Skip the encoded JPEG's own SOI, since the file already begins with one.
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());

    const Index r = Read(file);
    ASSERT_EQ(r.Entries.size(), 2u);
    const TMPEntry& first = *r.Entries[0];
    const TMPEntry& second = *r.Entries[1];
    ASSERT_FALSE(first.ExifTags->empty());
    ASSERT_FALSE(first.MPTags->empty());
    ASSERT_TRUE(first.ExifBigEndian && first.MPBigEndian);
    ASSERT_NE(first.ExifBase, 0u);
    ASSERT_NE(first.MPBase, 0u);
    ASSERT_EQ(first.Width, 40);
    // These compare the pointers, not the lists: the second entry holds the very tag lists of the
    // first.
    EXPECT_EQ(second.ExifTags, first.ExifTags);
    EXPECT_EQ(second.ExifBase, first.ExifBase);
    EXPECT_EQ(second.ExifBigEndian, first.ExifBigEndian);
    EXPECT_EQ(second.MPTags, first.MPTags);
    EXPECT_EQ(second.MPBase, first.MPBase);
    EXPECT_EQ(second.MPBigEndian, first.MPBigEndian);
    EXPECT_EQ(second.Width, first.Width);
    EXPECT_EQ(second.Height, first.Height);

    TMemoryStream stream(file);
    // Compose with true is expected to build a picture two previews wide from this file.
    const auto picture = TBinocle().Compose(stream, true);
    ASSERT_NE(picture, nullptr);
    const Decoded shown = DecodeJpeg(exif.Preview);
    ASSERT_EQ(picture->Width(), 2 * shown.Width);
    ASSERT_EQ(picture->Height(), shown.Height);
    const auto rowBytes = static_cast<std::size_t>(shown.Width) * 3;
    for (int y = 0; y < shown.Height; ++y)
        for (const std::size_t side : {std::size_t{0}, rowBytes})
            ASSERT_EQ(0, std::memcmp(picture->GetScanLine(y) + side, shown.Row(y), rowBytes))
                << "row " << y << (side == 0 ? " left" : " right");
}
