// The limits of one request where a single missed charge or miscounted unit
// would let a hostile file past them: the entries of sub-directories and of
// MP index segments charged to the request, the scan work of one component
// counted by its own rows, and no view bitmap for views whose scans are
// refused.

#include "CountingStream.h"
#include "HardeningFiles.h"
#include "HeapCounter.h"
#include "Markers.h"

#include "Binocle.h"
#include "Errors.h"
#include "FlatJpeg.h"
#include "JPEGImage.h"
#include "Mpo.h"
#include "NkDIB.h"
#include "ReadBudget.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

using fixture::Bytes;

// Entries per crowded directory: thirteen of them fill a request's share.
constexpr int CrowdedEntries = 5000;

// A directory's worth of SHORT entries whose values stand in their fields.
std::vector<fixture::Entry> CrowdedDirectory()
{
    std::vector<fixture::Entry> entries;
    for (int i = 0; i < CrowdedEntries; ++i)
        entries.push_back(fixture::Short(static_cast<std::uint16_t>(0x1000 + i), 1));
    return entries;
}

// The entries of all the distinct lists that a request kept.
std::size_t Kept(const TMPEntryList& Entries)
{
    std::size_t kept = 0;
    std::set<const TTagList*> lists;
    for (const auto& e : Entries)
        for (const TTagList* list : {e->ExifTags.get(), e->MPTags.get()})
            if (lists.insert(list).second)
                kept += list->size();
    return kept;
}

// 64 images, each with a sub-directory of thousands of entries: more than a
// request may parse in all. A directory is parsed only where it fits in the
// request's share, so the lists it kept fit in that share, and the images
// read past it keep no sub-directory.
TEST(RequestBudget, ChargesTheEntriesOfEverySubDirectory)
{
    const std::vector<fixture::Entry> crowded = CrowdedDirectory();
    struct Case {
        const char* Name;
        std::function<void(fixture::Exif&)> Fill;
    };
    const Case cases[] = {
        {"Exif IFD", [&](fixture::Exif& Exif) { Exif.ExifIfd = crowded; }},
        {"GPS IFD", [&](fixture::Exif& Exif) { Exif.Gps = crowded; }},
        {"maker note", [&](fixture::Exif& Exif) { Exif.MakerNote = crowded; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One Exif segment, written once, in the JPEG data of every image.
        fixture::Exif exif;
        c.Fill(exif);
        const Bytes minimal = fixture::MinimalJpeg(16, 16);
        Bytes jpeg = fixture::Marker(fixture::SOI);
        fixture::Append(jpeg, fixture::ExifSegment(exif));
        jpeg.insert(jpeg.end(), minimal.begin() + 2, minimal.end());
        fixture::MpoImage image;
        image.Jpeg = jpeg;
        image.Attribute = fixture::AttrDisparity;
        fixture::Mpo mpo;
        mpo.Images.assign(64, image);
        const fixture::MpoFile file = fixture::WriteMpo(mpo);
        TMemoryStream stream(file.Data);
        const TMPEntryList entries = TBinocle().ReadMPIndex(stream);
        ASSERT_EQ(entries.size(), 64u);
        ASSERT_GT(entries.front()->ExifTags->size(), static_cast<std::size_t>(CrowdedEntries));
        EXPECT_LE(Kept(entries), static_cast<std::size_t>(TReadBudget::MaxTags));
        EXPECT_LT(entries.back()->ExifTags->size(), static_cast<std::size_t>(CrowdedEntries));
    }
}

// MPF segments of thousands of entries behind the first image's index, each
// parsed by the index walk while fewer than 64 images are listed: the walk
// ends once the request has parsed its share, and so does the first image's
// own walk over the same segments.
TEST(RequestBudget, ChargesEachMPIndexSegment)
{
    const std::vector<fixture::Entry> crowded = CrowdedDirectory();
    fixture::MpIndex index;
    index.Entries = {{fixture::AttrDisparity, 0, 0, 0, 0}};
    index.UniqueIds = {fixture::MakeUniqueId("first")};
    fixture::MpIndex crowdedIndex = index;
    crowdedIndex.Attributes = crowded;
    struct Case {
        const char* Name;
        Bytes Segment;
    };
    const Case cases[] = {
        {"no MP entry tag", fixture::MpfSegment(fixture::MpfAttributeData(crowded, false))},
        {"an index among thousands of entries",
         fixture::MpfSegment(fixture::MpfIndexData(crowdedIndex))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes file = fixture::Marker(fixture::SOI);
        fixture::Append(file, fixture::MpfSegment(fixture::MpfIndexData(index)));
        const auto head = static_cast<std::int64_t>(file.size());
        for (int i = 0; i < 64; ++i)
            fixture::Append(file, c.Segment);
        const Bytes rest = fixture::MinimalJpeg(16, 16);
        file.insert(file.end(), rest.begin() + 2, rest.end());

        TMemoryStream memory(file);
        TCountingStream stream(memory);
        TBinocle().ReadMPIndex(stream);
        // The segments whose entries fill the share, the one that passes it,
        // the one whose parse is refused and one to spare, besides the head
        // of each walk. An index walk that went on would read all 64.
        const std::int64_t segments = TReadBudget::MaxTags / CrowdedEntries + 3;
        EXPECT_LE(static_cast<std::int64_t>(stream.BytesRead()),
                  2 * head + segments * static_cast<std::int64_t>(c.Segment.size()));
    }
}

// The scans whose headers a decode read. Each stands behind a comment longer
// than a read-ahead, so a scan's header is read only once the scans before it
// were taken in whole.
int ScansReached(const Bytes& Jpeg, const TCountingStream& Read)
{
    int reached = 0;
    for (std::size_t at = 0; at + 1 < Jpeg.size(); ++at)
        if (Jpeg[at] == 0xFF && Jpeg[at + 1] == fixture::SOS &&
            Read.WasRead(static_cast<std::int64_t>(at), static_cast<std::int64_t>(at) + 2))
            ++reached;
    return reached;
}

// A scan of one component visits that component's blocks, all the rows of
// them in each row of iMCUs: at 4:2:0 the luma's two block rows. Refinements
// of a 4:2:0 frame's luma alone are cut after as many scans as the same
// refinements of a grey frame of the luma's size: three of them take
// 3 x 63 x 697,680 coefficients, within the 2 x 63 x 1,081,342 that a
// decode may refine, and the fourth is cut.
TEST(ScanWork, OneComponentsScansCountItsOwnRowsOfBlocks)
{
    struct Case {
        const char* Name;
        int Components;
        int Sampling;
    };
    const Case cases[] = {{"4:2:0 colour, its luma refined", 3, 2}, {"grey", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::FlatJpegLayout layout{.Width = 8160,
                                       .Height = 5472,
                                       .Components = c.Components,
                                       .H = c.Sampling,
                                       .V = c.Sampling,
                                       .Padding = 5000};
        layout.Scans.assign(10, fixture::Scan{{0}, 1, 63, 1, 0});
        const Bytes jpeg = fixture::FlatJpeg(layout);
        TMemoryStream memory(jpeg);
        TCountingStream stream(memory, true);
        TJPEGImage picture;
        ASSERT_NO_THROW(picture.LoadFromStream(stream, 0));
        EXPECT_THROW(picture.DecodeRows([](std::int32_t, const std::uint8_t*) {}), EJPEG);
        EXPECT_EQ(ScansReached(jpeg, stream), 4);
    }
}

// Two views of the largest size that a side-by-side picture holds, lying
// over each other whole, whose refinement scans pass what a decode may
// refine: the request takes in the first view's coefficients, is refused,
// and never makes the view bitmap they would have been drawn into.
TEST(ViewBitmaps, AreNotMadeForScansThatAreRefused)
{
    const Bytes view = hardening::EobRunScans(8160, 5472, 0, 10);
    const Bytes file = hardening::PairMpo({view}, {view}).Data;

    TBinocle reader;
    TMemoryStream stream(file);
    heap::ResetPeak();
    EXPECT_EQ(reader.Compose(stream, false), nullptr);
    const std::size_t peak = heap::PeakSinceReset();
    // One block of coefficients per 8 x 8 pixels, as libjpeg keeps them.
    const std::size_t coefficients = std::size_t{8160 / 8} * (5472 / 8) * 64 * 2;
    const std::size_t bitmap = std::size_t{8160} * 3 * 5472;
    EXPECT_GT(peak, coefficients) << "the scans were not taken in";
    EXPECT_LT(peak, bitmap);
}

}  // namespace
