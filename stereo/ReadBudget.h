#pragma once
// What one request may read of a file's marker segments and parse of its
// TIFF-structured directories, over all its segment walks. An honest file
// needs a small part of it; one whose index lists an image many times, whose
// walks lie over each other or whose images carry segment after segment, or
// directory after directory, runs out, and its walks end where it did.

#include "Errors.h"

#include <cstdint>

class TReadBudget {
public:
    // 64 images of a few hundred directory entries, two or three dozen
    // segments and 256 KB of segment data each.
    static constexpr std::int64_t MaxSegments = 4096;
    static constexpr std::int64_t MaxSegmentBytes = std::int64_t{16} << 20;
    // Directories and their entries: a directory without entries costs a
    // parse too, and a segment can chain thousands of them.
    static constexpr std::int64_t MaxTags = 65536;

    // Raises an Exception once the request has gone beyond its share.
    void SpendSegment(std::uint32_t Bytes)
    {
        FSegments += 1;
        FSegmentBytes += Bytes;
        if (FSegments > MaxSegments || FSegmentBytes > MaxSegmentBytes)
            throw Exception("Too much marker data for one request");
    }

    // Charges a directory of Entries entries before it is parsed; raises an
    // Exception, and it is not parsed, where it would pass the share.
    void SpendDirectory(std::uint64_t Entries)
    {
        if (Entries >= static_cast<std::uint64_t>(MaxTags - FTags))
            throw Exception("Too many directory entries for one request");
        FTags += 1 + static_cast<std::int64_t>(Entries);
    }

private:
    std::int64_t FSegments = 0;
    std::int64_t FSegmentBytes = 0;
    std::int64_t FTags = 0;
};
