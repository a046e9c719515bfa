#include "Binocle.h"

#include "DirectoryRanges.h"
#include "Errors.h"
#include "ReadBudget.h"
#include "Segments.h"

#include <cstring>

namespace {

constexpr std::uint16_t TagExifIFD = 0x8769;
constexpr std::uint16_t TagGPSIFD = 0x8825;
constexpr std::uint16_t TagMakerNote = 0x927C;

// A directory reached through a pointer or inside the maker note: skipped
// silently when its entry count lies outside, or when it would lie over a
// directory already read from the block, as a pointer back would; else it is
// charged to the request's budget and its entries go to the end of Tags, all
// of them or none.
void AppendIFD(const TBinocle& Reader, TTagList& Tags, TByteBlock Buf, std::uint32_t Base,
               std::uint64_t Start, bool BigEndian, TDirectoryRanges& Read, TReadBudget& Budget)
{
    if (Start + 2 > Buf.size())
        return;
    const TDirectory Directory = DirectoryAt(Buf, Start, BigEndian);
    if (Read.Overlaps(Directory))
        return;
    Read.Add(Directory);
    Budget.SpendDirectory(Directory.Entries);
    const auto Sub = Reader.ReadIFD(Buf, Base, Start, BigEndian);
    Tags.reserve(Tags.size() + Sub->size());
    for (auto& Entry : *Sub)
        Tags.push_back(std::move(Entry));
}

}  // namespace

void TBinocle::ReadImageInfo(TStream& Stream, std::unique_ptr<TTagList>& ExifTags,
                             std::uint32_t& ExifBase, bool& ExifBigEndian,
                             std::unique_ptr<TTagList>& MPTags, std::uint32_t& MPBase,
                             bool& MPBigEndian, std::int32_t& Width, std::int32_t& Height,
                             TReadBudget& Budget) const
{
    using namespace segments;
    ExifTags.reset();
    MPTags.reset();
    ExifBase = 0;
    MPBase = 0;
    Width = 0;
    Height = 0;
    WalkSegments(
        *this, Stream, Budget, [&](std::uint8_t Marker, TByteBlock Data, std::uint32_t End) {
            const auto Len = static_cast<std::uint32_t>(Data.size());
            if (Marker == SOF0 || Marker == SOF2) {
                if (Len < 5)
                    RaiseBadFile();
                Height = Data[1] << 8 | Data[2];
                Width = Data[3] << 8 | Data[4];
            } else if (Marker == APP1 && HasIdentifier(Data, "Exif")) {
                ExifBase = End - Len + 6;
                // Replaces an earlier segment's list only once the chain is read whole.
                TDirectoryRanges Read;
                ExifTags = ReadTIFF(Data, 6, ExifBigEndian, &Read, &Budget);
                const auto ExifIFD =
                    static_cast<std::uint32_t>(GetTagInteger(ExifTags.get(), TagExifIFD));
                if (ExifIFD != 0)
                    AppendIFD(*this, *ExifTags, Data, 6, std::uint64_t{ExifIFD} + 6, ExifBigEndian,
                              Read, Budget);
                const auto GPSIFD =
                    static_cast<std::uint32_t>(GetTagInteger(ExifTags.get(), TagGPSIFD));
                if (GPSIFD != 0)
                    AppendIFD(*this, *ExifTags, Data, 6, std::uint64_t{GPSIFD} + 6, ExifBigEndian,
                              Read, Budget);
                const TBytes Note = GetTagString(ExifTags.get(), TagMakerNote);
                TDirectoryRanges NoteRead;
                if (Note.size() >= 8 && std::memcmp(Note.data(), "FUJIFILM", 8) == 0)
                    AppendIFD(*this, *ExifTags, Note, 0, 12, ExifBigEndian, NoteRead, Budget);
            } else if (Marker == APP2 && HasIdentifier(Data, "MPF")) {
                MPBase = End - Len + 4;
                MPTags = ReadTIFF(Data, 4, MPBigEndian, nullptr, &Budget);
            }
        });
    if (!ExifTags)
        ExifTags = std::make_unique<TTagList>();
    if (!MPTags)
        MPTags = std::make_unique<TTagList>();
}
