// The limits of one request where a single missed charge would let a hostile
// file past them: the entries of sub-directories and of MP index segments
// are charged to the request.

#include "CountingStream.h"
#include "Markers.h"

#include "Binocle.h"
#include "Mpo.h"
#include "ReadBudget.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The entries of all the distinct lists that a request kept, and the largest list.
struct TKept {
    std::size_t Entries = 0;
    std::size_t Largest = 0;
};

TKept Kept(const TMPEntryList& Entries)
{
    TKept kept;
    std::set<const TTagList*> lists;
    for (const auto& e : Entries)
        for (const TTagList* list : {e->ExifTags.get(), e->MPTags.get()})
            if (lists.insert(list).second) {
                kept.Entries += list->size();
                kept.Largest = std::max(kept.Largest, list->size());
            }
    return kept;
}

// 64 images, each with a sub-directory of thousands of entries: more than a
// request may parse in all. Each parse begins only while the request is
// within its share, so all but the last list it kept fit in that share, and
// the images read past it keep nothing.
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
        fixture::Mpo mpo;
        for (int i = 0; i < 64; ++i) {
            fixture::MpoImage image;
            image.Jpeg = fixture::MinimalJpeg(16, 16);
            image.Attribute = fixture::AttrDisparity;
            c.Fill(image.More);
            mpo.Images.push_back(std::move(image));
        }
        const fixture::MpoFile file = fixture::WriteMpo(mpo);
        TMemoryStream stream(file.Data);
        const TMPEntryList entries = TBinocle().ReadMPIndex(stream);
        ASSERT_EQ(entries.size(), 64u);
        ASSERT_GT(entries.front()->ExifTags->size(), static_cast<std::size_t>(CrowdedEntries));
        const TKept kept = Kept(entries);
        EXPECT_LE(kept.Entries, static_cast<std::size_t>(TReadBudget::MaxTags) + kept.Largest);
        EXPECT_TRUE(entries.back()->ExifTags->empty());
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

}  // namespace
