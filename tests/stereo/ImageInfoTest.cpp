/*
 * Tests TBinocle::ReadImageInfo, which walks the JPEG markers of one image from the stream's
 * position. It returns the Exif and MPF tag lists, the offsets of their TIFF headers, their byte
 * orders and the frame size, and logs "ERROR:Bad file" when the structure breaks. Read wraps one
 * call with a log callback and sentinel outputs, so a test sees what the walk set and where it
 * stopped. Cases cover the marker walk, exact segment identifiers, chained directories and maker
 * notes in both byte orders, partial results from broken data, later segments replacing earlier
 * ones and an image inside an MPO file.
 */
#include "Binocle.h"
#include "Markers.h"
#include "ReadBudget.h"
#include "Mpo.h"
#include "TagList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fixture;

namespace {

// Width, Height and both bases start at 99, so a test can tell the reader reset them. The walk
// tests expect 0 and non-null lists after every outcome.
struct Info {
    std::unique_ptr<TTagList> ExifTags, MPTags;
    std::uint32_t ExifBase = 99, MPBase = 99;
    bool ExifBigEndian = false, MPBigEndian = false;
    std::int32_t Width = 99, Height = 99;
    std::vector<std::string> Log;
    std::int64_t EndPosition = 0;
};

// Reads the image at `at`; both byte-order flags start as `flags`.
Info Read(const Bytes& stream, bool flags = false, std::int64_t at = 0)
{
    Info r;
    // The walk tests pass true and expect both flags still true, so a walk that reads no Exif or
    // MPF segment leaves the byte orders as they were.
    r.ExifBigEndian = r.MPBigEndian = flags;
    TBinocle reader;
    reader.OnLog = [&](const std::string& text) { r.Log.push_back(text); };
    TMemoryStream s(stream);
    s.Seek(at);
    TReadBudget budget;
    reader.ReadImageInfo(s, r.ExifTags, r.ExifBase, r.ExifBigEndian, r.MPTags, r.MPBase,
                         r.MPBigEndian, r.Width, r.Height, budget);
    r.EndPosition = s.GetPosition();
    return r;
}

Bytes Image(const std::vector<Bytes>& segments)
{
    // SOI is followed by the segments exactly as given. No EOI is added, so the stream ends where
    // the last segment ends.
    Bytes b = Marker(SOI);
    for (const Bytes& s : segments)
        Append(b, s);
    return b;
}

// The identifier is written without a terminator. So App(APP1, "Exif", Concat({0, 0}, tiff)) puts
// the TIFF header at 2 (SOI) + 4 (marker, length) + 4 + 2 = 12 bytes into the image.
Bytes App(std::uint8_t code, std::string_view id, const Bytes& rest)
{
    Bytes d;
    PutText(d, id);
    Append(d, rest);
    return Segment(code, d);
}

Bytes Sos() { return Segment(SOS, {1, 1, 0, 0, 63, 0}); }

// The whole log a malformed walk is expected to produce: a single line.
const std::vector<std::string> OneBadFile{"ERROR:Bad file"};

// Every directory of the Exif data, with a maker-note tag that IFD0 has too.
Exif FullExif(bool bigEndian)
{
    Exif e;
    e.BigEndian = bigEndian;
    e.Ifd0 = {Ascii(0x010F, "Maker"), Short(0x0112, 1)};
    e.Ifd1 = {Short(0x0103, 6)};
    e.Preview = MinimalJpeg(16, 8);
    e.ExifIfd = {Undefined(0x9000, {'0', '2', '3', '0'})};
    e.Gps = {Octets(0x0000, TypeByte, {2, 2, 0, 0})};
    e.MakerNote = {Short(0x0112, 8), Parallax(TagParallaxX, -3, 1), Parallax(TagParallaxY, 5, 10)};
    return e;
}

// This is the order the reader lists them in: IFD0's entries with its two pointer tags, then IFD1
// with the preview's offset and length, then the Exif IFD, then the GPS IFD, and last the maker
// note's three entries.
const Tags FullExifTags{0x010F,           0x0112,           TagExifIFD,  TagGPSIFD,    0x0103,
                        TagPreviewOffset, TagPreviewLength, 0x9000,      TagMakerNote, 0x0000,
                        0x0112,           TagParallaxX,     TagParallaxY};

}  // namespace

TEST(ImageInfo, WalkOutcomes)
{
    struct Case {
        const char* Name;
        Bytes Stream;
        std::int32_t Width, Height;
        std::vector<std::string> Log;
        std::int64_t End;
    };
    // End positions count the bytes consumed. "SOI then EOI" stops at 4 and never reaches the
    // frame header. Only SOF0 and SOF2 set a size. A 4-byte frame header logs an error, keeps the
    // earlier 640 x 480 and ends after its own 8 bytes. Five bytes are enough, with the height
    // taken big-endian from bytes 1 and 2 and the width from bytes 3 and 4. A declared length of
    // 0x20 with one byte left ends after the 5 bytes present.
    const Bytes sof = Sof(SOF0, 640, 480);  // 13 bytes
    // clang-format off
    const Case cases[] = {
        {"not SOI", {0xFF, 0xD9, 0xFF, 0xD8}, 0, 0, OneBadFile, 2},
        {"SOI then EOI", Image({Marker(EOI), sof}), 0, 0, {}, 4},
        {"SOF0", Image({sof, Sos(), {1, 2}, Marker(EOI)}), 640, 480, {}, 2 + 13 + 10},
        {"SOF2", Image({Sof(SOF2, 7, 65535), Marker(EOI)}), 7, 65535, {}, 2 + 13 + 2},
        {"SOF1 gives no size", Image({Sof(0xC1, 7, 9), Marker(EOI)}), 0, 0, {}, 2 + 13 + 2},
        {"later frame header wins", Image({sof, Sof(SOF2, 3, 4), Marker(EOI)}), 3, 4, {}, 2 + 26 + 2},
        {"short frame header", Image({sof, Segment(SOF2, {8, 0, 1, 0}), Sof(SOF2, 3, 4), Marker(EOI)}),
         640, 480, OneBadFile, 2 + 13 + 8},
        {"frame header of 5 bytes", Image({Segment(SOF0, {8, 1, 2, 3, 4}), Marker(EOI)}), 0x0304, 0x0102,
         {}, 2 + 9 + 2},
        {"ends without SOS", Image({sof, Segment(0xDB, {0})}), 640, 480, OneBadFile, 2 + 13 + 5},
        {"ends inside a segment", Image({sof, {0xFF, 0xE1, 0x00, 0x20, 1}}), 640, 480, OneBadFile,
         2 + 13 + 5},
        {"no 0xFF where a marker begins", Image({sof, {0x00, 0xFF, 0xD9}}), 640, 480, OneBadFile,
         2 + 13 + 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Info r = Read(c.Stream, true);
        EXPECT_EQ(r.Width, c.Width);
        EXPECT_EQ(r.Height, c.Height);
        EXPECT_EQ(r.Log, c.Log);
        // For "SOF0" the end is 2 + 13 + 10: the walk stops right after the SOS segment, leaving
        // the coded bytes and EOI unread.
        EXPECT_EQ(r.EndPosition, c.End);
        ASSERT_TRUE(r.ExifTags && r.MPTags);
        EXPECT_TRUE(r.ExifTags->empty());
        EXPECT_TRUE(r.MPTags->empty());
        EXPECT_EQ(r.ExifBase, 0u);
        EXPECT_EQ(r.MPBase, 0u);
        EXPECT_TRUE(r.ExifBigEndian && r.MPBigEndian) << "flags left as they were";
    }
}

TEST(ImageInfo, SegmentIdentifiersMatchExactly)
{
    const Bytes tiff = ExifTiff(Exif{false, {Short(0x0112, 3)}, {}, {}, {}, {}, {}});
    struct Case {
        const char* Name;
        Bytes Segment;
        bool Read;
    };
    const Case cases[] = {
        {"Exif NUL NUL", App(APP1, "Exif", Concat({0, 0}, tiff)), true},
        {"Exif NUL pad", App(APP1, "Exif", Concat({0, 0x55}, tiff)), true},
        {"exif", App(APP1, "exif", Concat({0, 0}, tiff)), false},
        {"Exif1", App(APP1, "Exif1", Concat({0}, tiff)), false},
        {"Exi", App(APP1, "Exi", Concat({0, 0, 0}, tiff)), false},
        {"a single NUL", Segment(APP1, {0}), false},
        {"no data", Segment(APP1, {}), false},
        {"XMP", App(APP1, "http://ns.adobe.com/xap/1.0/", Concat({0, 0}, tiff)), false},
        {"Exif in APP2", App(APP2, "Exif", Concat({0, 0}, tiff)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Info r = Read(Image({c.Segment, Marker(EOI)}));
        // Only "Exif" followed by one NUL is matched, and the next byte may be anything, as 0x55
        // shows. Another case, a fifth letter, a shorter word, another identifier or APP2 leaves
        // the segment unread and logs nothing.
        EXPECT_EQ(r.ExifTags->size(), c.Read ? 1u : 0u);
        EXPECT_EQ(r.ExifBase, c.Read ? 12u : 0u);
        EXPECT_TRUE(r.Log.empty());
    }
    // All the data when it holds no NUL: "Exif" alone is read, and has no header.
    const Info bare = Read(Image({App(APP1, "Exif", {}), Marker(EOI)}));
    EXPECT_EQ(bare.ExifBase, 12u);
    EXPECT_TRUE(bare.ExifBigEndian);
    EXPECT_TRUE(bare.ExifTags->empty());
    // The same for MPF: "MPF" NUL only, the TIFF header behind it in place.
    const Bytes mp = MpfAttributeData(MpAttributes(7), true);
    const struct {
        const char* Name;
        Bytes Id;
        bool Read;
    } ids[] = {
        {"MPF", {'M', 'P', 'F', 0}, true},     {"mpf", {'m', 'p', 'f', 0}, false},
        {"MPFX", {'M', 'P', 'F', 'X'}, false}, {"MP", {'M', 'P', 0, 0}, false},
        {"empty", {0, 'P', 'F', 0}, false},
    };
    for (const auto& c : ids) {
        Bytes d = mp;
        std::copy(c.Id.begin(), c.Id.end(), d.begin());
        const Info r = Read(Image({Segment(APP2, d), Marker(EOI)}));
        EXPECT_EQ(r.MPTags->size(), c.Read ? 2u : 0u) << c.Name;
        EXPECT_EQ(r.MPBase, c.Read ? 10u : 0u) << c.Name;
    }
}

class ImageInfoByteOrder : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Both, ImageInfoByteOrder, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

TEST_P(ImageInfoByteOrder, MergesEveryExifDirectoryInOrder)
{
    const bool mm = GetParam();
    const Bytes app0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0});  // 9 bytes
    const Bytes mpf = MpfAttributeData(MpAttributes(2), mm);
    const Bytes stream = Image({app0,
                                ExifSegment(FullExif(mm)),
                                MpfSegment(mpf),
                                Sof(SOF0, 64, 48),
                                Sos(),
                                {0x11, 0x22},
                                Marker(EOI)});
    // The flags start opposite to the data's order, so the expectations show the reader set them
    // from each TIFF header.
    const Info r = Read(stream, !mm);
    EXPECT_TRUE(r.Log.empty());
    EXPECT_EQ(TagsOf(*r.ExifTags), FullExifTags);
    // 21 = 2 (SOI) + 9 (APP0) + 4 (APP1 marker and length) + 6 ("Exif" and two NULs). The byte
    // there is the first of the TIFF byte-order mark.
    EXPECT_EQ(r.ExifBase, 2u + 9 + 4 + 6);
    EXPECT_EQ(stream[r.ExifBase], mm ? 'M' : 'I');
    EXPECT_EQ(r.ExifBigEndian, mm);
    // The note's copy holds 8, but the lookup returns IFD0's 1, the copy listed first.
    EXPECT_EQ(TBinocle::GetTagInteger(r.ExifTags.get(), 0x0112), 1) << "IFD0 hides the maker note";
    std::int32_t num = 0, den = 0;
    ASSERT_TRUE(TBinocle::GetTagRational(r.ExifTags.get(), TagParallaxX, num, den));
    EXPECT_EQ(num, -3);
    EXPECT_EQ(den, 1);
    // The preview's offset counts from the TIFF header.
    const auto preview =
        static_cast<std::uint32_t>(TBinocle::GetTagInteger(r.ExifTags.get(), TagPreviewOffset));
    EXPECT_EQ(stream[r.ExifBase + preview], 0xFF);
    EXPECT_EQ(stream[r.ExifBase + preview + 1], 0xD8);

    EXPECT_EQ(TagsOf(*r.MPTags), (Tags{TagMPVersion, TagIndividualNumber}));
    // The sum is SOI, APP0 and the whole Exif segment, then 4 bytes of APP2 marker and length,
    // then 4 of "MPF" and NUL.
    EXPECT_EQ(r.MPBase, 2u + 9 + ExifSegment(FullExif(mm)).size() + 4 + 4);
    EXPECT_EQ(r.MPBigEndian, mm);
    EXPECT_EQ(r.Width, 64);
    EXPECT_EQ(r.Height, 48);
    // The last 4 bytes, two coded bytes and EOI, lie behind the SOS segment.
    EXPECT_EQ(r.EndPosition, static_cast<std::int64_t>(stream.size() - 4)) << "stops after SOS";
}

TEST_P(ImageInfoByteOrder, FollowsPointersThatAnEarlierDirectoryAdded)
{
    // IFD0 points at the Exif IFD only, which points at the GPS IFD, which
    // holds the maker note: each lookup sees the tags of the step before.
    const bool mm = GetParam();
    Tiff t(mm);
    const int ifd0 = t.Add({Short(0x0112, 1)});
    const int exifIfd = t.Add({Undefined(0x9000, {'0', '2', '3', '0'})});
    const Bytes note = FujiMakerNote({Parallax(TagParallaxX, -3, 1)}, mm);
    const int gps = t.Add({Octets(0x0000, TypeByte, {2, 2, 0, 0}), Undefined(TagMakerNote, note)});
    t.First(ifd0);
    t.Point(ifd0, Raw(TagExifIFD, TypeLong, 1, 0), exifIfd);
    t.Point(exifIfd, Raw(TagGPSIFD, TypeLong, 1, 0), gps);
    const Bytes exif = Concat({'E', 'x', 'i', 'f', 0, 0}, t.Build());
    const Info r = Read(Image({Segment(APP1, exif), Marker(EOI)}));
    EXPECT_TRUE(r.Log.empty());
    // Each directory's tags are followed by those of the directory it points to, and the note's
    // entry comes last.
    EXPECT_EQ(TagsOf(*r.ExifTags),
              (Tags{0x0112, TagExifIFD, 0x9000, TagGPSIFD, 0x0000, TagMakerNote, TagParallaxX}));
}

// Directories stored back to back share no byte: IFD1 directly before IFD0,
// which the chain points back to, or directly behind it. Both are read, and
// IFD1 locates the preview.
TEST_P(ImageInfoByteOrder, DirectoriesStoredBackToBackAreBothRead)
{
    const bool mm = GetParam();
    const Bytes preview = MinimalJpeg(16, 8);
    for (const bool ifd1First : {true, false}) {
        SCOPED_TRACE(ifd1First ? "IFD1 before IFD0" : "IFD0 before IFD1");
        Tiff t(mm);
        // Both directories are created first, so their positions are fixed. Which one becomes IFD0
        // then decides whether the chain runs forward or back to the lower one.
        const int lower = t.Add({});
        const int upper = t.Add({});
        const int ifd0 = ifd1First ? upper : lower;
        const int ifd1 = ifd1First ? lower : upper;
        t.Put(ifd0, Short(0x0112, 1));
        t.Put(ifd1, Short(0x0103, 6));
        t.Point(ifd1, Raw(TagPreviewOffset, TypeLong, 1, 0), t.AddBlob(preview));
        t.Put(ifd1, Long(TagPreviewLength, static_cast<std::uint32_t>(preview.size())));
        t.Chain({ifd0, ifd1});
        // Every value stands in its field: a directory ends with its next-directory offset.
        const std::uint32_t lowerEntries = ifd1First ? 3 : 1;
        // A directory takes 2 bytes of count, 12 per entry and 4 of next offset. IFD1 first, with
        // 3 entries, takes 2 + 36 + 4 = 42 bytes; IFD0 first, with 1 entry, takes 18. The other
        // directory begins at the very next byte.
        ASSERT_EQ(t.OffsetOf(upper), t.OffsetOf(lower) + 2 + 12 * lowerEntries + 4);

        const Bytes stream =
            Image({Segment(APP1, Concat({'E', 'x', 'i', 'f', 0, 0}, t.Build())), Marker(EOI)});
        const Info r = Read(stream);
        EXPECT_TRUE(r.Log.empty());
        EXPECT_EQ(TagsOf(*r.ExifTags), (Tags{0x0112, 0x0103, TagPreviewOffset, TagPreviewLength}));
        // The preview offset counts from ExifBase, the TIFF header, and must land on the stored
        // JPEG bytes.
        const auto at = r.ExifBase + static_cast<std::uint32_t>(TBinocle::GetTagInteger(
                                         r.ExifTags.get(), TagPreviewOffset));
        ASSERT_LE(at + preview.size(), stream.size());
        EXPECT_TRUE(std::equal(preview.begin(), preview.end(), stream.begin() + at));
    }
}

TEST_P(ImageInfoByteOrder, MakerNoteIsReadAtTwelveInTheExifByteOrder)
{
    const bool mm = GetParam();
    const std::vector<Entry> note{Parallax(TagParallaxX, 150, 100, TypeRational)};
    struct Case {
        const char* Name;
        Bytes Note;
        bool Read;
    };
    // Byte 8 lies in the 4-byte field behind the 8-byte signature, so that field no longer holds
    // 12 in either byte order. The note is still read at 12.
    Bytes otherOffset = FujiMakerNote(note, mm);
    otherOffset[8] = 0x40;
    Bytes lower = FujiMakerNote(note, mm);
    lower[0] = 'f';
    // "No room for the count" is 8 + 4 + 1 = 13 bytes, while the entry count needs bytes 12 and
    // 13.
    const Case cases[] = {
        {"FUJIFILM", FujiMakerNote(note, mm), true},
        {"offset field not 12", otherOffset, true},
        {"another case", lower, false},
        {"shorter than 8", {'F', 'U', 'J', 'I'}, false},
        {"no room for the count",
         Concat(Bytes{'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M'}, {12, 0, 0, 0, 1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Exif e;
        e.BigEndian = mm;
        e.Ifd0 = {Short(0x0112, 1)};
        e.ExifIfd = {Undefined(TagMakerNote, c.Note)};
        const Info r = Read(Image({ExifSegment(e), Marker(EOI)}));
        EXPECT_TRUE(r.Log.empty());
        // A read note gives 0x0112, the Exif IFD pointer, the maker-note tag and TagParallaxX. An
        // unread note leaves only the first three.
        EXPECT_EQ(TagsOf(*r.ExifTags).size(), c.Read ? 4u : 3u);
        std::int32_t num = 0, den = 0;
        EXPECT_EQ(TBinocle::GetTagRational(r.ExifTags.get(), TagParallaxX, num, den), c.Read);
        if (c.Read) {
            EXPECT_EQ(num, 150);
            EXPECT_EQ(den, 100);
        }
    }
}

TEST_P(ImageInfoByteOrder, BrokenExifKeepsWhatWasReadWhole)
{
    const bool mm = GetParam();
    const Bytes mpf = MpfSegment(MpfAttributeData(MpAttributes(2), mm));
    // Patches the Exif TIFF structure of a full segment, then walks it with an MPF segment behind.
    auto walk = [&](const std::function<void(Bytes & tiff)>& patch) {
        // The patch works on bytes that begin at the TIFF header, so offsets taken from tags index
        // the vector directly.
        Bytes tiff = ExifTiff(FullExif(mm));
        patch(tiff);
        Bytes d{'E', 'x', 'i', 'f', 0, 0};
        Append(d, tiff);
        return Read(Image({Segment(APP1, d), mpf, Marker(EOI)}));
    };
    // chain holds IFD0's four tags and IFD1's three. chainAndExif adds the Exif IFD's 0x9000 and
    // its maker-note tag.
    const Tags chain(FullExifTags.begin(), FullExifTags.begin() + 7);
    const Tags chainAndExif(FullExifTags.begin(), FullExifTags.begin() + 9);
    // Offsets inside the structure, found by what the reader sees.
    const Info whole = walk([](Bytes&) {});
    const auto exifIfd =
        static_cast<std::uint32_t>(TBinocle::GetTagInteger(whole.ExifTags.get(), TagExifIFD));
    const auto gpsIfd =
        static_cast<std::uint32_t>(TBinocle::GetTagInteger(whole.ExifTags.get(), TagGPSIFD));
    auto setLong = [&](Bytes& b, std::size_t at, std::uint32_t v) {
        Bytes n;
        PutLong(n, v, mm);
        std::copy(n.begin(), n.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Entry k of a directory at `dir`: its count field.
    auto countOf = [](std::uint32_t dir, int k) { return dir + 2 + 12 * k + 4; };
    struct Case {
        const char* Name;
        std::function<void(Bytes&)> Patch;
        Tags Expected;
        bool Reported;
    };
    // A directory with an entry past the data adds none of its tags, logs an error and ends the
    // walk, while tags read before it stay. 8 + 2 + 12 * 2 + 8 is the value field of IFD0's third
    // entry, the Exif IFD pointer. A pointer of 0 or past the data skips that directory without a
    // log, and the GPS IFD that IFD0 names is still read.
    const Case cases[] = {
        {"whole", [](Bytes&) {}, FullExifTags, false},
        {"Exif IFD entry runs past the data",
         [&](Bytes& b) { setLong(b, countOf(exifIfd, 0), 100000); }, chain, true},
        {"GPS IFD entry runs past the data",
         [&](Bytes& b) { setLong(b, countOf(gpsIfd, 0), 100000); }, chainAndExif, true},
        {"maker-note entry runs past the note",
         [&](Bytes& b) {
             // The note's count field: the note is the Exif IFD's second value behind it.
             const auto note =
                 std::search(b.begin(), b.end(), std::begin("FUJIFILM"), std::end("FUJIFILM") - 1);
             // The note's directory starts 12 bytes in, behind the signature and offset field.
             // Adding 2 skips its entry count and 4 more its first entry's tag and type. The end
             // minus 1 keeps the literal's NUL out of the search.
             setLong(b, static_cast<std::size_t>(note - b.begin()) + 12 + 2 + 4, 1000);
         },
         Tags(FullExifTags.begin(), FullExifTags.begin() + 10), true},
        {"Exif IFD pointer 0", [&](Bytes& b) { setLong(b, 8 + 2 + 12 * 2 + 8, 0); },
         Tags{0x010F, 0x0112, TagExifIFD, TagGPSIFD, 0x0103, TagPreviewOffset, TagPreviewLength,
              0x0000},
         false},
        // Plus 6 it passes 2^32; wrapped, it would reach the "Exif" at data position 0,
        // whose "Ex" as an entry count leads into entries that run past the data.
        {"Exif IFD pointer past the data",
         [&](Bytes& b) { setLong(b, 8 + 2 + 12 * 2 + 8, 0xFFFFFFFAu); },
         Tags{0x010F, 0x0112, TagExifIFD, TagGPSIFD, 0x0103, TagPreviewOffset, TagPreviewLength,
              0x0000},
         false},
        {"IFD0 entry runs past the data",
         [&](Bytes& b) { setLong(b, countOf(8, 1), 0x10000000); },
         {},
         true},
        {"bad TIFF header", [](Bytes& b) { b[1] = 'X'; }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Info r = walk(c.Patch);
        EXPECT_EQ(TagsOf(*r.ExifTags), c.Expected);
        EXPECT_EQ(r.Log, c.Reported ? OneBadFile : std::vector<std::string>{});
        EXPECT_EQ(r.ExifBase, 12u) << "set before the TIFF data are read";
        // The walk ends at the error: the MPF segment behind is read only without one.
        EXPECT_EQ(r.MPTags->size(), c.Reported ? 0u : 2u);
        EXPECT_EQ(r.MPBase != 0, !c.Reported);
    }
}

TEST(ImageInfo, LaterSegmentsReplaceEarlierLists)
{
    Exif first;
    first.Ifd0 = {Short(0x0100, 1), Short(0x0101, 1)};
    Exif second;
    second.BigEndian = true;
    second.Ifd0 = {Short(0x0102, 2)};
    const Bytes a = ExifSegment(first);
    const Bytes mp1 = MpfSegment(MpfAttributeData(MpAttributes(1), false));
    const Bytes mp2 = MpfSegment(MpfAttributeData({Long(0xB101, 2)}, true));
    const Info r = Read(Image({a, mp1, ExifSegment(second), mp2, Marker(EOI)}));
    EXPECT_EQ(TagsOf(*r.ExifTags), (Tags{0x0102}));
    // The base is 2 (SOI), plus the first Exif and MPF segments, plus the second Exif segment's 4
    // bytes of marker and length and 6 of header. The second segment's list, base and byte order
    // replace the first's, and the same holds for MPF.
    EXPECT_EQ(r.ExifBase, 2 + a.size() + mp1.size() + 4 + 6);
    EXPECT_TRUE(r.ExifBigEndian);
    EXPECT_EQ(TagsOf(*r.MPTags), (Tags{0xB101}));
    EXPECT_EQ(r.MPBase, 2 + a.size() + mp1.size() + ExifSegment(second).size() + 4 + 4);
    EXPECT_TRUE(r.MPBigEndian);

    // A second Exif segment whose chain fails leaves the first segment's list.
    Bytes broken = ExifData(second);
    // The data keep 6 bytes of Exif header, 8 of TIFF header, 2 of entry count and only 6 of the
    // 12-byte entry, so IFD0 cannot be read whole.
    broken.resize(6 + 8 + 2 + 6);
    const Info kept = Read(Image({a, Segment(APP1, broken), Marker(EOI)}));
    EXPECT_EQ(TagsOf(*kept.ExifTags), (Tags{0x0100, 0x0101}));
    EXPECT_EQ(kept.ExifBase, 2 + a.size() + 4 + 6) << "the failing segment's base";
    EXPECT_EQ(kept.Log, OneBadFile);
}

TEST(ImageInfo, ReadsALaterImageOfAnMpoFile)
{
    Mpo mpo;
    mpo.BigEndian = true;
    mpo.Images = {{MinimalJpeg(40, 30), AttrRepresentativeDisparity, 1, {}, {}, {}, {}, {}},
                  {MinimalJpeg(41, 31), AttrDisparity, 2, {}, Ratio{-3, 1}, {}, {}, {}}};
    mpo.Images[1].More.BigEndian = true;
    const MpoFile f = WriteMpo(mpo);
    // The walk starts at the second image's offset and covers only that image: its 41 x 31 size,
    // its own Exif and MPF bases, and individual number 2.
    const Info r = Read(f.Data, false, f.Starts[1]);
    EXPECT_EQ(r.Width, 41);
    EXPECT_EQ(r.Height, 31);
    EXPECT_EQ(r.ExifBase, f.ExifBases[1]);
    EXPECT_EQ(r.MPBase, f.MPBases[1]);
    EXPECT_EQ(TagsOf(*r.MPTags), (Tags{TagMPVersion, TagIndividualNumber}));
    EXPECT_EQ(TBinocle::GetTagInteger(r.MPTags.get(), TagIndividualNumber), 2);
    EXPECT_TRUE(r.Log.empty());
}
