#include "Binocle.h"

#include "JPEGImage.h"

#include <optional>
#include <utility>

namespace {

// Individual image attribute of an MP Entry: flags in bits 31..24, the MP
// type code in bits 23..0.
constexpr std::uint32_t DependentParentFlag = 0x80000000;
constexpr std::uint32_t RepresentativeFlag = 0x20000000;
constexpr std::uint32_t TypeCodeMask = 0x00FFFFFF;
constexpr std::uint32_t DisparityTypeCode = 0x020002;  // multi-frame disparity image
constexpr std::uint32_t TypedBits = 0x00030000;

constexpr std::uint16_t IndividualNumberTag = 0xB101;
constexpr std::uint16_t PreviewOffsetTag = 0x0201;  // from the Exif TIFF header
constexpr std::uint16_t PreviewLengthTag = 0x0202;

bool IsDisparity(const TMPEntry& Entry)
{
    return (Entry.Attribute & TypeCodeMask) == DisparityTypeCode;
}

// Indices into the entry list; none for an absent view.
struct TPairChoice {
    std::optional<std::size_t> Left;
    std::optional<std::size_t> Right;
};

// Two or more disparity entries: the smallest individual number is the left
// view and the largest the right one, the earlier entry winning ties; without
// numbers, the first and the last disparity entry.
TPairChoice ChooseDisparityPair(const TMPEntryList& Entries)
{
    std::optional<std::size_t> first, last, min, max;
    std::int32_t minNumber = 0, maxNumber = 0;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        if (!IsDisparity(*Entries[i]))
            continue;
        if (!first)
            first = i;
        last = i;
        const std::int32_t n =
            TBinocle::GetTagInteger(Entries[i]->MPTags.get(), IndividualNumberTag);
        if (n == 0 || n == -1)  // no number
            continue;
        if (!min || n < minNumber) {
            min = i;
            minNumber = n;
        }
        if (!max || n > maxNumber) {
            max = i;
            maxNumber = n;
        }
    }
    if (min)
        return {min, max};
    return {first, last};
}

TPairChoice ChoosePair(const TMPEntryList& Entries)
{
    if (Entries.empty())
        return {};
    if (Entries.size() == 1)
        return {0, std::nullopt};
    std::size_t disparityCount = 0;
    std::optional<std::size_t> representative, typed, parent;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::uint32_t a = Entries[i]->Attribute;
        if (IsDisparity(*Entries[i]))
            ++disparityCount;
        if (a & RepresentativeFlag)
            representative = i;
        if (a & TypedBits)
            typed = i;
        if (a & DependentParentFlag)
            parent = i;
    }
    if (disparityCount >= 2)
        return ChooseDisparityPair(Entries);
    return {representative ? representative : typed ? typed : parent ? parent : 0, std::nullopt};
}

}  // namespace

bool TBinocle::SelectStereoPair(TStream& Stream, std::shared_ptr<TMPEntry>& Left,
                                std::shared_ptr<TMPEntry>& Right) const
{
    try {
        Stream.Seek(0);
        TMPEntryList entries = ReadMPIndex(Stream);
        const TPairChoice choice = ChoosePair(entries);
        // Taken out of the list; a failed move leaves the entry in it.
        std::shared_ptr<TMPEntry> left, right;
        if (choice.Left)
            left = std::move(entries[*choice.Left]);
        if (choice.Right)
            right = choice.Right == choice.Left
                        ? left
                        : std::shared_ptr<TMPEntry>(std::move(entries[*choice.Right]));
        entries.clear();  // every entry not chosen, before anything is loaded
        if (SwapLR)
            std::swap(left, right);
        Left = std::move(left);
        Right = std::move(right);
        return true;
    } catch (...) {
        return false;
    }
}

bool TBinocle::LoadPicture(TStream& Stream, TMPEntry& Entry, bool UseThumbnail) const
{
    try {
        std::int64_t position = Entry.Offset;
        if (UseThumbnail) {
            const std::int32_t previewOffset =
                GetTagInteger(Entry.ExifTags.get(), PreviewOffsetTag);
            const std::int32_t previewLength =
                GetTagInteger(Entry.ExifTags.get(), PreviewLengthTag);
            if (previewOffset != 0 && previewLength != 0)
                position = std::int64_t{Entry.ExifBase} + previewOffset;
        }
        // Attached first, so that a failed load still leaves the entry a
        // picture that fails when drawn, not one that is missing.
        Entry.Picture = std::make_unique<TJPEGImage>();
        Entry.Picture->LoadFromStream(Stream, position);
        Entry.Width = Entry.Picture->Width();
        Entry.Height = Entry.Picture->Height();
        return true;
    } catch (...) {
        return false;
    }
}
