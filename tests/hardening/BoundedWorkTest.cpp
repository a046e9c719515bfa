// Files whose bytes ask for far more work than they hold: scans of end-of-band
// runs over huge frames, one image listed again and again, walks laid over
// each other. Each request ends refused or bounded, and each case says by
// what count: the scans its decoder read, the bytes it read, the directory
// entries it kept, the peak of the heap.

#include "CountingStream.h"
#include "HardeningFiles.h"
#include "HeapCounter.h"
#include "JpegEncode.h"
#include "Markers.h"
#include "TagList.h"

#include "Binocle.h"
#include "JPEGImage.h"
#include "NkDIB.h"
#include "ReadBudget.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

namespace {

using fixture::Bytes;

// What a JPEG decoder reads past what it needed, in one go.
constexpr std::int64_t ReadAhead = 4096;
constexpr double MB = 1 << 20;

// Where some JPEG data lie in a file.
struct TSpan {
    std::int64_t Begin = 0;
    std::int64_t End = 0;
};

TSpan ImageOf(const fixture::MpoFile& File, std::size_t Index)
{
    return {File.Starts[Index], std::int64_t{File.Starts[Index]} + File.Sizes[Index]};
}

TSpan Find(const Bytes& File, const Bytes& Part)
{
    const auto at = std::search(File.begin(), File.end(), Part.begin(), Part.end());
    return {at - File.begin(), at - File.begin() + static_cast<std::int64_t>(Part.size())};
}

// Where the Index-th scan of the data begins (its SOS marker, which the
// entropy-coded data cannot hold), or the end of the data.
std::int64_t ScanStart(const Bytes& File, TSpan Data, int Index)
{
    for (std::int64_t at = Data.Begin; at + 1 < Data.End; ++at)
        if (File[at] == 0xFF && File[at + 1] == fixture::SOS && Index-- == 0)
            return at;
    return Data.End;
}

// The heap's peak over one request, in MB, and whether it made a picture.
struct TCost {
    bool Picture = false;
    double PeakMB = 0;
};

TCost Request(const Bytes& File, bool UseThumbnail, std::int32_t Mode = 0)
{
    TBinocle reader;
    reader.RenderingMode = Mode;
    TMemoryStream stream(File);
    heap::ResetPeak();
    const bool picture = reader.Compose(stream, UseThumbnail) != nullptr;
    return {picture, static_cast<double>(heap::PeakSinceReset()) / MB};
}

// The same request again, keeping account of what it read.
std::unique_ptr<TCountingStream> Reads(TMemoryStream& Stream, bool UseThumbnail,
                                       std::int32_t Mode = 0)
{
    auto counted = std::make_unique<TCountingStream>(Stream, true);
    TBinocle reader;
    reader.RenderingMode = Mode;
    reader.Compose(*counted, UseThumbnail);
    return counted;
}

struct TScanCase {
    const char* Name;
    Bytes File;
    TSpan Costly;  // the JPEG data that ask for the work
    bool UseThumbnail;
    int ScansRead;  // no read begins past this scan's start and a read-ahead
    double MaxPeakMB;
};

void PrintTo(const TScanCase& Case, std::ostream* Out) { *Out << Case.Name; }

TScanCase RightView(const char* Name, const Bytes& Right, int ScansRead, double MaxPeakMB)
{
    const fixture::MpoFile file = hardening::PairMpo(hardening::SmallView(), {Right});
    return {Name, file.Data, ImageOf(file, 1), false, ScansRead, MaxPeakMB};
}

std::vector<TScanCase> ScanCases()
{
    std::vector<TScanCase> cases;
    // Larger than any bitmap: refused at the header, before any scan.
    cases.push_back(
        RightView("Claims16000FirstPasses", hardening::EobRunScans(16000, 16000, 499, 0), 0, 8));
    cases.push_back(
        RightView("Claims16000Refinements", hardening::EobRunScans(16000, 16000, 0, 499), 0, 8));
    const Bytes huge = hardening::EobRunScans(16000, 16000, 0, 499);
    const fixture::MpoFile apart = hardening::OnePixelApart(huge, huge, 16000, 16000);
    cases.push_back(
        {"BothViewsClaim16000OnePixelShared", apart.Data, ImageOf(apart, 0), false, 0, 8});
    // As large as a side-by-side picture may hold, within the decoder's
    // memory: the scans are cut short by their work, three refinements or
    // nine passes over a frame of this size. A comment before each scan keeps
    // them further apart than two read-aheads, so that a read that reaches a
    // scan begins past the one before it.
    cases.push_back(RightView("Refinements8160x5472",
                              hardening::EobRunScans(8160, 5472, 0, 40, 10000), 3, 160));
    cases.push_back(RightView("FirstPasses8160x5472",
                              hardening::EobRunScans(8160, 5472, 40, 0, 10000), 9, 160));
    // Coefficients beyond the decoder's memory, in a view that a side-by-side
    // picture could hold: refused before the first scan.
    fixture::FlatJpegLayout colour{.Width = 6000, .Height = 6000, .Components = 3};
    colour.Scans.assign(40, fixture::Scan{{0}, 1, 63, 1, 0});
    cases.push_back(RightView("Colour6000Refinements", fixture::FlatJpeg(colour), 0, 16));
    // The same scans as an Exif preview, which a segment of 64 KB holds.
    const Bytes preview = hardening::EobRunScans(8160, 5472, 0, 5, 10000);
    hardening::TView right = hardening::SmallView();
    right.Preview = preview;
    const fixture::MpoFile previewFile = hardening::PairMpo(hardening::SmallView(), right);
    cases.push_back({"PreviewRefinements8160x5472", previewFile.Data,
                     Find(previewFile.Data, preview), true, 3, 160});
    // Sequential data pay a few bits a block, but one component of a colour
    // frame coded again and again counts like progressive passes.
    fixture::FlatJpegLayout sequential{
        .Width = 2048, .Height = 2048, .Components = 3, .Progressive = false};
    sequential.Scans.assign(120, fixture::Scan{{0}, 0, 63, 0, 0});
    cases.push_back(RightView("BaselineScans2048", fixture::FlatJpeg(sequential), 100, 32));
    return cases;
}

class ProgressiveWork : public ::testing::TestWithParam<TScanCase> {};

TEST_P(ProgressiveWork, IsCutShortAndGivesNoPicture)
{
    const TScanCase& c = GetParam();
    const TCost cost = Request(c.File, c.UseThumbnail);
    EXPECT_FALSE(cost.Picture);
    EXPECT_LT(cost.PeakMB, c.MaxPeakMB);

    TMemoryStream stream(c.File);
    const auto read = Reads(stream, c.UseThumbnail);
    const std::int64_t stop = ScanStart(c.File, c.Costly, c.ScansRead) + ReadAhead;
    EXPECT_FALSE(read->ReadBeganIn(stop, c.Costly.End))
        << "read on into " << c.Costly.End - c.Costly.Begin << " bytes of scans";
}

INSTANTIATE_TEST_SUITE_P(Hostile, ProgressiveWork, ::testing::ValuesIn(ScanCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// libjpeg's own progression script passes on the largest view a side-by-side
// picture may hold, in colour as in grey.
TEST(ProgressiveWork, LibjpegsScriptDecodesAtTheLargestView)
{
    for (const int components : {3, 1}) {
        SCOPED_TRACE(components);
        fixture::FlatJpegLayout layout{
            .Width = 8160, .Height = components == 3 ? 5472 : 8160, .Components = components};
        if (components == 3)
            layout.H = layout.V = 2;
        layout.Scans = fixture::SimpleProgression(layout);
        const Bytes jpeg = fixture::FlatJpeg(layout);
        TMemoryStream stream(jpeg);
        TJPEGImage picture;
        picture.LoadFromStream(stream, 0);
        std::int32_t rows = 0;
        EXPECT_NO_THROW(picture.DecodeRows([&](std::int32_t, const std::uint8_t*) { ++rows; }));
        EXPECT_EQ(rows, layout.Height);
    }
}

// The MP index walk and the listed images' walks of one request.
struct TListing {
    TMPEntryList Entries;
    std::vector<std::string> Log;
    std::int64_t BytesRead = 0;
    double PeakMB = 0;
    std::size_t Allocations = 0;
};

TListing ReadListing(const Bytes& File)
{
    TListing r;
    TBinocle reader;
    reader.OnLog = [&](const std::string& Text) { r.Log.push_back(Text); };
    TMemoryStream memory(File);
    TCountingStream stream(memory);
    heap::ResetPeak();
    r.Entries = reader.ReadMPIndex(stream);
    r.PeakMB = static_cast<double>(heap::PeakSinceReset()) / MB;
    r.Allocations = heap::AllocationsSinceReset();
    r.BytesRead = static_cast<std::int64_t>(stream.BytesRead());
    return r;
}

const std::string OutOfTags = "ERROR:Too many directory entries for one request";

// What the README says one request reads and parses at the most.
constexpr std::int64_t StatedSegments = 4096;
constexpr std::int64_t StatedSegmentBytes = std::int64_t{16} << 20;
constexpr std::size_t StatedTags = 65536;

struct TListingCase {
    const char* Name;
    Bytes File;
    bool Shared;            // every entry has the first one's lists
    std::int64_t MaxBytes;  // read from the stream
    std::size_t Reports;    // of running out of directory entries
    std::size_t FirstTags;  // entries in the first image's Exif list
};

void PrintTo(const TListingCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TListingCase> ListingCases()
{
    const Bytes exif = hardening::PointingBackExif();
    const Bytes one = hardening::ListedManyTimes(exif, 1);
    const Bytes many = hardening::ListedManyTimes(exif, 160);
    const Bytes laid = hardening::OverlappingWalks(exif, 160, 64);
    const Bytes laidUnparsed =
        hardening::OverlappingWalks(hardening::PointingBackExif(false), 160, 64);
    const Bytes markers = hardening::OverlappingWalks(exif, 0, 100000);
    const Bytes empty = hardening::OverlappingWalks(hardening::EmptyDirectoriesExif(), 4, 64);
    return {
        // The first image is walked twice, for its index and for its information.
        {"OneSegment", one, true, 2 * static_cast<std::int64_t>(one.size()), 0, 5450},
        {"ManySegments", many, true, 2 * static_cast<std::int64_t>(many.size()), 1, 5450},
        // 64 walks of 10 MB each, without a shared offset: 670 MB unbounded.
        {"OverlappingWalks", laid, false, StatedSegmentBytes + 65536, 64, 5450},
        {"OverlappingWalksOfOtherSegments", laidUnparsed, false, StatedSegmentBytes + 65536, 0, 0},
        // Each marker of the run is a read of its own.
        {"OverlappingWalksOfMarkers", markers, false, 8 * StatedSegments, 0, 0},
        // 64 walks over 43,676 directories without entries: the first image's
        // walk parses them all, the next walk two segments of them, and every
        // later walk runs out at its first.
        {"OverlappingWalksOfEmptyDirectories", empty, false, StatedSegmentBytes + 65536, 63, 0},
    };
}

class ListedImages : public ::testing::TestWithParam<TListingCase> {};

// IFD0 is read once: its pointers lead back to it. Distinct lists hold no
// more entries than one request may parse.
TEST_P(ListedImages, AreReadOncePerRequestAndWithinItsBudget)
{
    const TListingCase& c = GetParam();
    const TListing r = ReadListing(c.File);
    ASSERT_EQ(r.Entries.size(), 64u);
    EXPECT_LE(r.BytesRead, c.MaxBytes);
    EXPECT_EQ(std::count(r.Log.begin(), r.Log.end(), OutOfTags),
              static_cast<std::ptrdiff_t>(c.Reports));
    EXPECT_LT(r.PeakMB, 16);
    // Two blocks for each entry that the request may parse, and the rest.
    EXPECT_LE(r.Allocations, 3 * StatedTags);
    std::set<const TTagList*> lists;
    std::size_t kept = 0;
    for (const auto& e : r.Entries) {
        if (c.Shared) {
            EXPECT_EQ(e->ExifTags, r.Entries[0]->ExifTags);
            EXPECT_EQ(e->MPTags, r.Entries[0]->MPTags);
            EXPECT_EQ(e->Width, r.Entries[0]->Width);
        }
        if (lists.insert(e->ExifTags.get()).second)
            kept += e->ExifTags->size();
    }
    EXPECT_EQ(r.Entries[0]->ExifTags->size(), c.FirstTags);
    EXPECT_LE(kept, StatedTags);
}

INSTANTIATE_TEST_SUITE_P(Hostile, ListedImages, ::testing::ValuesIn(ListingCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A damaged entry count charges the request only the entries that its
// segment holds: the other images' directories are still read.
TEST(ListedImages, ACountBeyondItsSegmentCostsOnlyTheEntriesInside)
{
    // IFD0 claims 65,535 entries; its one entry ends the segment.
    Bytes data{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
    fixture::Append(data, {0x00, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    hardening::TView right = hardening::SmallView();
    right.Preview = fixture::EncodeJpeg(fixture::Pattern(16, 8, 1));
    fixture::Mpo pair = hardening::Pair(hardening::SmallView(), right);
    pair.Images[0].Between = fixture::Segment(fixture::APP1, data);
    const TListing r = ReadListing(fixture::WriteMpo(pair).Data);
    ASSERT_EQ(r.Entries.size(), 2u);
    EXPECT_EQ(fixture::TagsOf(*r.Entries[0]->ExifTags), fixture::Tags{0x0100});
    EXPECT_NE(TBinocle::FindTag(r.Entries[1]->ExifTags.get(), fixture::TagPreviewOffset), nullptr);
    EXPECT_TRUE(r.Log.empty());
}

// A sub-directory pointer into a directory already read is not followed,
// whether it leads to the directory's start or into its entries.
TEST(ListedImages, SubDirectoriesLaidOverReadOnesAreSkipped)
{
    struct Case {
        const char* Name;
        int ExifAt;  // 0 IFD0, 1 the Exif IFD, 2 IFD1
        int GpsAt;
        std::uint8_t Shift;  // bytes added to the Exif IFD pointer
        bool ExifRead;       // whether the Exif IFD's entry is in the list
    };
    const Case cases[] = {
        {"both back to IFD0", 0, 0, 0, false},
        // Onto the value of IFD0's first entry, 2: two entries of shifted bytes.
        {"Exif into IFD0's entries", 0, 0, 10, false},
        {"GPS to the Exif IFD", 1, 1, 0, true},
        {"Exif to IFD1 in the chain", 2, 1, 0, true},
        // 12 bytes before IFD1, inside the Exif IFD: a directory of one entry
        // there would run over IFD1.
        {"Exif running over IFD1", 2, 1, 256 - 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::Tiff tiff(false);
        const int pieces[] = {tiff.Add({fixture::Short(0x0100, 2), fixture::Short(0x0101, 1)}),
                              tiff.Add({fixture::Short(0x9000, 1)}),
                              tiff.Add({fixture::Short(0x0103, 6)})};
        tiff.Point(pieces[0], fixture::Long(fixture::TagExifIFD, 0), pieces[c.ExifAt]);
        tiff.Point(pieces[0], fixture::Long(fixture::TagGPSIFD, 0), pieces[c.GpsAt]);
        tiff.Chain({pieces[0], pieces[2]});
        Bytes data{'E', 'x', 'i', 'f', 0, 0};
        fixture::Append(data, tiff.Build());
        // The Exif pointer is the third entry of IFD0; its field is little-endian.
        data[6 + tiff.OffsetOf(pieces[0]) + 2 + 2 * 12 + 8] += c.Shift;
        Bytes image = fixture::Marker(fixture::SOI);
        fixture::Append(image, fixture::Segment(fixture::APP1, data));
        fixture::Append(image, fixture::Segment(fixture::SOS, {1, 1, 0, 0, 63, 0}));
        TMemoryStream stream(image);
        std::unique_ptr<TTagList> exifTags, mpTags;
        std::uint32_t exifBase = 0, mpBase = 0;
        bool exifBigEndian = false, mpBigEndian = false;
        std::int32_t width = 0, height = 0;
        TReadBudget budget;
        TBinocle().ReadImageInfo(stream, exifTags, exifBase, exifBigEndian, mpTags, mpBase,
                                 mpBigEndian, width, height, budget);
        fixture::Tags expected{0x0100, 0x0101, fixture::TagExifIFD, fixture::TagGPSIFD, 0x0103};
        if (c.ExifRead)
            expected.push_back(0x9000);
        EXPECT_EQ(fixture::TagsOf(*exifTags), expected);
    }
}

// A request that can give no picture decodes nothing, and one image serving
// as both views is decoded once.
TEST(ComposedViews, AreDecodedOnlyForAPictureAndOnceEach)
{
    // Two disparity entries of one number: both views are the first image.
    fixture::Mpo same;
    for (int i = 0; i < 2; ++i) {
        fixture::MpoImage image;
        image.Jpeg = fixture::EncodeJpeg(fixture::Pattern(640, 480, i));
        image.Attribute = fixture::AttrDisparity;
        image.Number = 5;
        same.Images.push_back(image);
    }
    const fixture::MpoFile sameFile = fixture::WriteMpo(same);

    const auto flat = [](int Width, int Height) {
        return fixture::FlatJpeg({.Width = Width, .Height = Height, .Progressive = false});
    };
    const fixture::MpoFile wide = hardening::PairMpo({flat(9000, 5200)}, {flat(9000, 5200)});
    const fixture::MpoFile small = hardening::PairMpo(
        hardening::SmallView(), {fixture::EncodeJpeg(fixture::Pattern(640, 480, 1))});
    const fixture::MpoFile hugeRight = hardening::PairMpo(
        {fixture::EncodeJpeg(fixture::Pattern(640, 480, 0))}, {flat(16000, 16000)});
    // Each view is decoded whole, however little of it shows: views that
    // share one pixel, as large as a side-by-side picture may hold, and a row
    // larger.
    const fixture::MpoFile largest =
        hardening::OnePixelApart(flat(8192, 5461), flat(8192, 5461), 8192, 5461);
    const fixture::MpoFile larger =
        hardening::OnePixelApart(flat(8192, 5462), flat(8192, 5462), 8192, 5462);
    fixture::Mpo one;
    one.Images.push_back({.Jpeg = flat(8192, 5462), .Attribute = fixture::AttrDisparity});
    const fixture::MpoFile single = fixture::WriteMpo(one);

    struct Case {
        const char* Name;
        const fixture::MpoFile* File;
        std::int32_t Mode;
        bool Picture;
        std::vector<std::size_t> Untouched;  // images whose scans are not read
    };
    const Case cases[] = {
        {"a rendering mode without a picture", &small, 3, false, {0, 1}},
        {"a side-by-side pair larger than any bitmap", &wide, 0, false, {0, 1}},
        {"a right view larger than any bitmap", &hugeRight, 0, false, {0, 1}},
        {"views larger than a side-by-side picture holds", &larger, 0, false, {0, 1}},
        {"the same views as an anaglyph", &larger, 2, false, {0, 1}},
        {"views as large as a side-by-side picture holds, as an anaglyph", &largest, 2, true, {}},
        {"a single view larger than a pair may hold", &single, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(c.File->Data);
        const auto read = Reads(stream, false, c.Mode);
        for (const std::size_t image : c.Untouched) {
            const TSpan span = ImageOf(*c.File, image);
            EXPECT_FALSE(read->WasRead(ScanStart(c.File->Data, span, 0) + ReadAhead, span.End))
                << "image " << image;
        }
        EXPECT_EQ(Request(c.File->Data, false, c.Mode).Picture, c.Picture);
    }

    TMemoryStream stream(sameFile.Data);
    const auto read = Reads(stream, false);
    const TSpan first = ImageOf(sameFile, 0);
    const std::int64_t scans = first.End - ScanStart(sameFile.Data, first, 0);
    EXPECT_LT(read->BytesReadIn(first.End - scans, first.End), scans + ReadAhead);
    EXPECT_TRUE(Request(sameFile.Data, false).Picture);
}

}  // namespace
