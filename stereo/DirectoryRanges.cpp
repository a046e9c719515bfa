/*
 * Measures a directory's byte span and tests it against the half-open spans [Start, End) already
 * recorded, which are kept sorted by start.
 */
#include "DirectoryRanges.h"

#include <algorithm>
#include <iterator>

TDirectory DirectoryAt(TByteBlock Buf, std::uint64_t Start, bool BigEndian)
{
    constexpr std::uint64_t EntrySize = 12;
    const std::uint64_t first = Start + 2;
    // This counts the entries that begin inside the block, rounding up so that a partial entry
    // counts. For example, with 100 bytes and Start 0, (98 + 11) / 12 gives 9.
    const std::uint64_t inside = (Buf.size() - first + EntrySize - 1) / EntrySize;
    const std::uint64_t entries =
        std::min<std::uint64_t>(TBinocle::ReadWord(Buf, Start, BigEndian), inside);
    return {Start, entries, first + EntrySize * entries + 4};
}

bool TDirectoryRanges::Overlaps(const TDirectory& Directory) const
{
    // A span overlaps when the next span starts before End, or the previous one ends after Start.
    const auto Next = FRanges.lower_bound(Directory.Start);
    if (Next != FRanges.end() && Next->first < Directory.End)
        return true;
    return Next != FRanges.begin() && std::prev(Next)->second > Directory.Start;
}
