#pragma once
// What one request may read of a file's marker segments and parse of its
// TIFF-structured directories, over all its segment walks. An honest file
// needs a small part of it; one whose index lists an image many times, whose
// walks lie over each other or whose images carry segment after segment runs
// out, and its walks end where it did.

#include "Errors.h"

#include <cstddef>
#include <cstdint>

class TReadBudget {
public:
    // 64 images of a few hundred directory entries, two or three dozen
    // segments and 256 KB of segment data each.
    static constexpr std::int64_t MaxSegments = 4096;
    static constexpr std::int64_t MaxSegmentBytes = std::int64_t{16} << 20;
    static constexpr std::int64_t MaxTags = 65536;

    // Raises an Exception once the request has gone beyond its share.
    void SpendSegment(std::uint32_t Bytes)
    {
        FSegments += 1;
        FSegmentBytes += Bytes;
        if (FSegments > MaxSegments || FSegmentBytes > MaxSegmentBytes)
            throw Exception("Too much marker data for one request");
    }

    // The tag list that Parse() returns, while the request has not parsed its
    // share of directory entries; raises an Exception once it has. One parse
    // takes at most one segment's worth.
    template <class TParse>
    auto ParseTags(TParse&& Parse)
    {
        if (FTags >= MaxTags)
            throw Exception("Too many directory entries for one request");
        auto List = Parse();
        FTags += static_cast<std::int64_t>(List->size());
        return List;
    }

private:
    std::int64_t FSegments = 0;
    std::int64_t FSegmentBytes = 0;
    std::int64_t FTags = 0;
};
