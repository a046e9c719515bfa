#include "Binocle.h"

#include "Errors.h"
#include "ReadBudget.h"
#include "Segments.h"

#include <algorithm>

namespace {

constexpr std::uint16_t TagMPEntry = 0xB002;
constexpr std::uint64_t MPEntrySize = 16;
constexpr std::uint64_t UniqueIDSize = 33;
// Stereo and multi-view cameras list a handful of images. Each listed image
// is read again from the file, so an index that lists thousands (one segment
// can) would cost a request minutes and gigabytes; the rest are not read.
constexpr std::size_t MaxListedImages = 64;

// Appends the MP Entries of one MPF segment, then gives them the unique-ID
// blocks that stand directly behind the array. An entry is appended only
// when it was read whole, a block copied only when it lies wholly inside.
void ReadMPFIndex(const TBinocle& Reader, TByteBlock Data, std::uint32_t End, TMPEntryList& List,
                  TReadBudget& Budget)
{
    const std::uint32_t HeaderPos = End - static_cast<std::uint32_t>(Data.size()) + 4;
    bool BigEndian = false;
    const auto Tags = Reader.ReadTIFF(Data, 4, BigEndian, nullptr, &Budget);
    const TIFDTag* T = TBinocle::FindTag(Tags.get(), TagMPEntry);
    if (T == nullptr)
        return;
    const auto N = static_cast<std::uint32_t>(T->Count / MPEntrySize);
    std::uint64_t P = std::uint64_t{T->Value} + 4;
    const std::size_t First = List.size();
    const std::size_t Taken = std::min<std::size_t>(N, MaxListedImages - First);
    for (std::size_t i = 0; i < Taken; ++i, P += MPEntrySize) {
        auto Entry = std::make_unique<TMPEntry>();
        Entry->Attribute = TBinocle::ReadLong(Data, P, BigEndian);
        Entry->ImageSize = TBinocle::ReadLong(Data, P + 4, BigEndian);
        const std::uint32_t v = TBinocle::ReadLong(Data, P + 8, BigEndian);
        Entry->Offset = v == 0 ? 0 : v + HeaderPos;
        Entry->DependentImage1 = TBinocle::ReadWord(Data, P + 12, BigEndian);
        Entry->DependentImage2 = TBinocle::ReadWord(Data, P + 14, BigEndian);
        List.push_back(std::move(Entry));
    }
    // The unique-ID blocks stand behind the whole array.
    P += (N - Taken) * MPEntrySize;
    for (std::size_t i = First; i < List.size(); ++i, P += UniqueIDSize) {
        if (P > Data.size() || Data.size() - P < UniqueIDSize)
            RaiseBadFile();
        std::copy_n(Data.begin() + static_cast<std::ptrdiff_t>(P), UniqueIDSize,
                    List[i]->UniqueID.begin());
    }
}

// Gives the entry its image's information. An offset that no seek can reach
// is an image that cannot be read, like one past the end of the stream.
void ReadListedImage(const TBinocle& Reader, TStream& Stream, TMPEntry& E, TReadBudget& Budget)
{
    try {
        Stream.Seek(E.Offset);
    } catch (...) {
        segments::ReportCaughtError(Reader);
        E.ExifTags = std::make_shared<TTagList>();
        E.MPTags = std::make_shared<TTagList>();
        return;
    }
    std::unique_ptr<TTagList> ExifTags, MPTags;
    Reader.ReadImageInfo(Stream, ExifTags, E.ExifBase, E.ExifBigEndian, MPTags, E.MPBase,
                         E.MPBigEndian, E.Width, E.Height, Budget);
    E.ExifTags = std::move(ExifTags);
    E.MPTags = std::move(MPTags);
}

// What a second read of the same bytes would give.
void ShareImageInfo(const TMPEntry& From, TMPEntry& E)
{
    E.ExifTags = From.ExifTags;
    E.ExifBase = From.ExifBase;
    E.ExifBigEndian = From.ExifBigEndian;
    E.MPTags = From.MPTags;
    E.MPBase = From.MPBase;
    E.MPBigEndian = From.MPBigEndian;
    E.Width = From.Width;
    E.Height = From.Height;
}

}  // namespace

TMPEntryList TBinocle::ReadMPIndex(TStream& Stream) const
{
    using namespace segments;
    TMPEntryList List;
    TReadBudget Budget;
    // The walk's buffer is released before the listed images are read, each
    // with a buffer of its own.
    WalkSegments(
        *this, Stream, Budget, [&](std::uint8_t Marker, TByteBlock Data, std::uint32_t End) {
            if (Marker == APP2 && HasIdentifier(Data, "MPF") && List.size() < MaxListedImages)
                ReadMPFIndex(*this, Data, End, List, Budget);
        });
    for (auto Entry = List.begin(); Entry != List.end(); ++Entry) {
        const auto Same = std::find_if(List.begin(), Entry, [&](const auto& Earlier) {
            return Earlier->Offset == (*Entry)->Offset;
        });
        if (Same != Entry)
            ShareImageInfo(**Same, **Entry);
        else
            ReadListedImage(*this, Stream, **Entry, Budget);
    }
    return List;
}
