#include "DirectoryRanges.h"

#include <iterator>

bool TDirectoryRanges::Overlaps(std::uint64_t Start, std::uint64_t End) const
{
    const auto Next = FRanges.lower_bound(Start);
    if (Next != FRanges.end() && Next->first < End)
        return true;
    return Next != FRanges.begin() && std::prev(Next)->second > Start;
}
