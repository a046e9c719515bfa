/*
 * Tests how TBinocle picks the left and right views from an MP index and how LoadPicture fills a
 * view's picture and size. File writes an MPO of 8 x 8 placeholder JPEGs with the given attributes
 * and individual numbers. IndexOf maps a returned entry back to its image by comparing its offset
 * with the file's image starts. Entry builds an index entry directly, with a 30 x 20 frame and
 * optional preview tags, so LoadPicture can be tested without reading an index. DecodePicture
 * flattens a picture to BGR rows so it can be compared with the fixture decoder.
 */
#include "Binocle.h"
#include "Errors.h"
#include "JPEGImage.h"
#include "JpegEncode.h"
#include "Markers.h"
#include "Mpo.h"
#include "NkDIB.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using fixture::Bytes;

constexpr std::uint32_t Disparity = fixture::AttrDisparity;
// Flag bits that the 'flags around the type code' case ORs onto Disparity; the table expects them
// not to change which entries are chosen.
constexpr std::uint32_t Representative = 0x20000000;
constexpr std::uint32_t Parent = 0x80000000;
constexpr std::uint32_t Baseline = 0x00030000;  // a type code with bits 16 and 17
constexpr std::uint32_t LargeThumbnail = 0x00010001;

// File checks for this value before assigning, so it is never stored as a number; MinusOne, by
// contrast, is written as a real tag value.
constexpr std::uint32_t None = 0xFFFFFFFE;  // no 0xB101 tag at all
constexpr std::uint32_t MinusOne = 0xFFFFFFFF;

// Images that the segment walks read but nobody decodes.
fixture::MpoFile File(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& AttributeAndNumber)
{
    fixture::Mpo mpo;
    for (const auto& [attribute, number] : AttributeAndNumber) {
        fixture::MpoImage image;
        image.Jpeg = fixture::MinimalJpeg(8, 8);
        image.Attribute = attribute;
        if (number != None)
            image.Number = number;
        mpo.Images.push_back(image);
    }
    return fixture::WriteMpo(mpo);
}

// The index of the image an entry came from, or -1 for none.
int IndexOf(const std::shared_ptr<TMPEntry>& Entry, const fixture::MpoFile& File)
{
    // -1 means no entry and -2 means an entry at no image start, so the expectations tell a wrong
    // pointer apart from an absent one.
    if (Entry == nullptr)
        return -1;
    for (std::size_t i = 0; i < File.Starts.size(); ++i)
        if (File.Starts[i] == Entry->Offset)
            return static_cast<int>(i);
    return -2;
}

std::unique_ptr<TIFDTag> LongTag(std::uint16_t Tag, std::uint32_t Value)
{
    auto tag = std::make_unique<TIFDTag>();
    tag->Tag = Tag;
    // Type 4 with a count of one, with the value also laid out most significant byte first in
    // Data: 0x00000102 gives {0, 0, 1, 2}.
    tag->DataType = 4;
    tag->Count = 1;
    tag->Value = Value;
    tag->Data = {static_cast<std::uint8_t>(Value >> 24), static_cast<std::uint8_t>(Value >> 16),
                 static_cast<std::uint8_t>(Value >> 8), static_cast<std::uint8_t>(Value)};
    return tag;
}

// An entry as the index reading leaves it: its frame size, and preview tags
// at ExifBase when Preview is given (offset, length).
std::unique_ptr<TMPEntry> Entry(std::uint32_t Offset,
                                std::optional<std::pair<std::uint32_t, std::uint32_t>> Preview = {},
                                std::uint32_t ExifBase = 0)
{
    auto entry = std::make_unique<TMPEntry>();
    entry->Offset = Offset;
    entry->ExifBase = ExifBase;
    // 30 x 20 plays the frame size read from the index; the failure test expects exactly these
    // values to survive a failed load.
    entry->Width = 30;
    entry->Height = 20;
    entry->ExifTags = std::make_unique<TTagList>();
    entry->MPTags = std::make_unique<TTagList>();
    if (Preview) {
        entry->ExifTags->push_back(LongTag(0x0201, Preview->first));
        entry->ExifTags->push_back(LongTag(0x0202, Preview->second));
    }
    return entry;
}

fixture::Decoded DecodePicture(const TJPEGImage& Picture)
{
    fixture::Decoded d{Picture.Width(), Picture.Height(), {}};
    // Each row is Width pixels of three bytes, so the rows concatenate to Width x 3 x Height
    // bytes.
    Picture.DecodeRows([&](std::int32_t, const std::uint8_t* Row) {
        d.BGR.insert(d.BGR.end(), Row, Row + d.Width * 3);
    });
    return d;
}

// Throws from every seek, as a failing file would.
class TFailingStream : public TMemoryStream {
public:
    TFailingStream() : TMemoryStream({}) {}
    void Seek(std::int64_t) override { throw EStreamError("seek failed"); }
};

}  // namespace

// Each case lists its images as (attribute, number) with the expected left and right indices, -1
// for none. The numbers are compared signed: 'signed: -5 and 3' puts index 1 (-5) on the left and
// index 0 (3) on the right. In '-1 and 5' the -1 is passed over and index 1 serves both views.
TEST(SelectStereoPair, ChoosesTheViewsByAttributeAndIndividualNumber)
{
    struct {
        const char* What;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> Images;
        int Left, Right;
    } const cases[] = {
        // clang-format off
        {"one entry, whatever its attribute", {{LargeThumbnail, 7}}, 0, -1},
        {"numbers 1 and 2", {{Disparity, 1}, {Disparity, 2}}, 0, 1},
        {"numbers 2 and 1", {{Disparity, 2}, {Disparity, 1}}, 1, 0},
        {"numbers 1, 2, 3", {{Disparity, 1}, {Disparity, 2}, {Disparity, 3}}, 0, 2},
        {"equal numbers: the earlier for both", {{Disparity, 5}, {Disparity, 5}}, 0, 0},
        {"5 and no tag", {{Disparity, 5}, {Disparity, None}}, 0, 0},
        {"0 and 5", {{Disparity, 0}, {Disparity, 5}}, 1, 1},
        {"-1 and 5", {{Disparity, MinusOne}, {Disparity, 5}}, 1, 1},
        {"signed: -5 and 3", {{Disparity, 3}, {Disparity, static_cast<std::uint32_t>(-5)}}, 1, 0},
        {"no numbers: first and last", {{Disparity, None}, {Disparity, 0}, {Disparity, MinusOne}}, 0, 2},
        {"a thumbnail beside the pair", {{Disparity, 2}, {LargeThumbnail, None}, {Disparity, 1}}, 2, 0},
        {"flags around the type code", {{Disparity | Representative, 1}, {Disparity | Parent, 2}}, 0, 1},
        {"representative, the later of two",
         {{Representative, 1}, {LargeThumbnail, 2}, {Representative, 3}, {Parent, 4}}, 2, -1},
        {"typed, the last", {{0, None}, {LargeThumbnail, None}, {Baseline, None}, {Parent, None}}, 2, -1},
        {"type 0 then 0x010001", {{0, None}, {LargeThumbnail, None}}, 1, -1},
        {"one disparity entry counts as typed", {{0, None}, {Disparity, 1}, {0, None}}, 1, -1},
        {"parent, the last", {{Parent, None}, {Parent, None}, {0, None}}, 1, -1},
        {"nothing marked: entry 0", {{0, 1}, {0, 2}}, 0, -1},
        // clang-format on
    };
    for (const auto& c : cases)
        for (const bool swap : {false, true}) {
            const fixture::MpoFile file = File(c.Images);
            TMemoryStream stream(file.Data);
            // Offset 17 is an arbitrary non-zero position; the same expectations must hold as from
            // 0.
            stream.Seek(17);  // it positions the stream itself
            TBinocle reader;
            // SwapLR exchanges the two outputs, so when swap is true the expected indices are read
            // crosswise.
            reader.SwapLR = swap;
            std::shared_ptr<TMPEntry> left, right;
            ASSERT_TRUE(reader.SelectStereoPair(stream, left, right)) << c.What;
            EXPECT_EQ(IndexOf(left, file), swap ? c.Right : c.Left)
                << c.What << (swap ? ", swapped" : "");
            EXPECT_EQ(IndexOf(right, file), swap ? c.Left : c.Right)
                << c.What << (swap ? ", swapped" : "");
            if (c.Left == c.Right) {
                EXPECT_EQ(left, right) << c.What << ": one entry for both views";
            }
            for (const auto* e : {&left, &right}) {
                if (*e != nullptr) {
                    // The count is 2 when both outputs hold one entry and 1 otherwise, so the
                    // reader keeps no reference of its own after returning.
                    EXPECT_EQ(e->use_count(), left == right ? 2 : 1)
                        << c.What << ": the caller owns it alone";
                }
            }
        }
}

// A plain JPEG has no MP index: the call still succeeds and leaves both outputs null.
TEST(SelectStereoPair, AFileWithoutIndexGivesNoEntry)
{
    TMemoryStream stream(fixture::EncodeJpeg(fixture::Pattern(8, 8, 0)));
    TBinocle reader;
    std::shared_ptr<TMPEntry> left, right;
    EXPECT_TRUE(reader.SelectStereoPair(stream, left, right));
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, nullptr);
}

TEST(SelectStereoPair, AFailingStreamGivesFalseAndWritesNothing)
{
    TFailingStream stream;
    TBinocle reader;
    // Both outputs start as one non-null entry, so any write to them, even a reset to null, would
    // show.
    auto left = std::make_shared<TMPEntry>();
    std::shared_ptr<TMPEntry> right = left;
    const TMPEntry* before = left.get();
    EXPECT_FALSE(reader.SelectStereoPair(stream, left, right));
    EXPECT_EQ(left.get(), before);
    EXPECT_EQ(right.get(), before);
    // Compose on the same failing stream is expected to return null rather than throw.
    EXPECT_EQ(reader.Compose(stream, true), nullptr);
}

TEST(LoadPicture, LoadsThePreviewOnlyWhenAskedAndPresent)
{
    const Bytes full = fixture::EncodeJpeg(fixture::Pattern(64, 48, 1));
    const Bytes preview = fixture::EncodeJpeg(fixture::Pattern(16, 12, 2));
    fixture::Mpo mpo;
    // The first image carries the preview and the second has none; both full images are the same
    // 64 x 48 JPEG.
    mpo.Images.push_back({full, fixture::AttrDisparity, 1, preview, {}, {}, {}, ""});
    mpo.Images.push_back({full, fixture::AttrDisparity, 2, {}, {}, {}, {}, ""});
    const fixture::MpoFile file = fixture::WriteMpo(mpo);

    struct {
        std::size_t Image;
        bool UseThumbnail;
        const Bytes* Expected;
    } const cases[] = {
        {0, true, &preview},  // the first image, from the start of the stream
        {0, false, &full},
        {1, true, &full},  // no preview to use
    };
    for (const auto& c : cases) {
        TMemoryStream stream(file.Data);
        TBinocle reader;
        // The entries come from real index reading, so LoadPicture uses the offsets and preview
        // tags as read from the file, on the same stream.
        TMPEntryList entries = reader.ReadMPIndex(stream);
        ASSERT_EQ(entries.size(), 2u);
        TMPEntry& entry = *entries[c.Image];
        EXPECT_TRUE(reader.LoadPicture(stream, entry, c.UseThumbnail));
        const fixture::Decoded expected = fixture::DecodeJpeg(*c.Expected);
        // LoadPicture replaces the entry's size with that of the decoded JPEG: 16 x 12 for the
        // preview, 64 x 48 for the full image.
        EXPECT_EQ(entry.Width, expected.Width);
        EXPECT_EQ(entry.Height, expected.Height);
        ASSERT_NE(entry.Picture, nullptr);
        EXPECT_EQ(DecodePicture(*entry.Picture).BGR, expected.BGR);
    }
}

// The preview sits at ExifBase + offset. The data is the full image, 10 zero bytes, the preview,
// then the full image again, and ExifBase is the first image's length, so offset 10 lands on the
// preview's first byte. A length of 12 still yields the whole 8 x 6 preview, while a zero offset
// or zero length falls back to the 24 x 16 image at entry offset 0.
TEST(LoadPicture, ThePreviewNeedsBothTagsAndIsDecodedWholeWhateverItsLength)
{
    const Bytes full = fixture::EncodeJpeg(fixture::Pattern(24, 16, 3));
    const Bytes preview = fixture::EncodeJpeg(fixture::Pattern(8, 6, 4));
    Bytes data = full;
    const auto exifBase = static_cast<std::uint32_t>(data.size());
    fixture::Append(data, Bytes(10, 0));
    fixture::Append(data, preview);
    fixture::Append(data, full);  // what follows the preview's end is not decoded

    struct {
        std::pair<std::uint32_t, std::uint32_t> Tags;
        int Width;
    } const cases[] = {
        {{10, 12}, 8},   // a length far shorter than the preview
        {{10, 0}, 24},   // no length: the full image
        {{0, 500}, 24},  // no offset: the full image
    };
    for (const auto& c : cases) {
        TMemoryStream stream(data);
        auto entry = Entry(0, c.Tags, exifBase);
        EXPECT_TRUE(TBinocle().LoadPicture(stream, *entry, true));
        EXPECT_EQ(entry->Width, c.Width);
        if (c.Width == 8) {
            EXPECT_EQ(DecodePicture(*entry->Picture).BGR, fixture::DecodeJpeg(preview).BGR);
        }
    }
}

// A failed load returns false but still leaves a non-empty Picture, whose decoding throws EJPEG,
// and keeps the 30 x 20 frame size. A load exactly at the stream end instead succeeds with an
// empty picture and a size of 0 x 0.
TEST(LoadPicture, AFailedLoadKeepsTheFrameSizeAndAPictureThatFailsWhenDrawn)
{
    Bytes data = fixture::EncodeJpeg(fixture::Pattern(8, 8, 5));
    // Eight bytes of text follow the JPEG, so size - 8 points at them.
    fixture::Append(data, Bytes{'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'});
    const auto size = static_cast<std::uint32_t>(data.size());

    // For the preview cases, 0xFFFFFFF0 + 0x10 is 2^32, past any 32-bit position, and 16 +
    // 0x80000000 is expected to be rejected as a position before the stream.
    struct {
        const char* What;
        std::unique_ptr<TMPEntry> Entry;
        bool Loads;
    } cases[] = {
        {"data that are no JPEG image", Entry(size - 8), false},
        {"past the end of the stream", Entry(size + 1), false},
        {"a preview position beyond the 32-bit range", Entry(0, {{0x10, 1}}, 0xFFFFFFF0), false},
        {"a preview position before the stream", Entry(0, {{0x80000000, 1}}, 16), false},
        {"exactly at the end of the stream", Entry(size), true},
    };
    for (auto& c : cases) {
        TMemoryStream stream(data);
        EXPECT_EQ(TBinocle().LoadPicture(stream, *c.Entry, true), c.Loads) << c.What;
        ASSERT_NE(c.Entry->Picture, nullptr) << c.What;
        if (c.Loads) {
            EXPECT_TRUE(c.Entry->Picture->Empty()) << c.What;
            EXPECT_EQ(c.Entry->Width, 0) << c.What;
            EXPECT_EQ(c.Entry->Height, 0) << c.What;
        } else {
            EXPECT_FALSE(c.Entry->Picture->Empty()) << c.What;
            EXPECT_THROW(DecodePicture(*c.Entry->Picture), EJPEG) << c.What;
            EXPECT_EQ(c.Entry->Width, 30) << c.What;
            EXPECT_EQ(c.Entry->Height, 20) << c.What;
        }
    }
}
