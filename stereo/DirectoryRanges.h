#pragma once
// The bytes of the directories read from one block of TIFF-structured data.
// Sound data never lay a directory over another; data that do could have the
// same entries read again and again.

#include "Binocle.h"

#include <cstdint>
#include <map>

// A directory whose entry count stands at Start, as a parse reads it: the
// entries that begin inside the block, up to its count, and the bytes from
// its count to the end of its next-directory offset. Start + 2 must lie
// inside the block.
struct TDirectory {
    std::uint64_t Start = 0;
    std::uint64_t Entries = 0;
    std::uint64_t End = 0;
};

TDirectory DirectoryAt(TByteBlock Buf, std::uint64_t Start, bool BigEndian);

class TDirectoryRanges {
public:
    // Whether the directory shares a byte with one already read.
    bool Overlaps(const TDirectory& Directory) const;
    void Add(const TDirectory& Directory) { FRanges.emplace(Directory.Start, Directory.End); }

private:
    std::map<std::uint64_t, std::uint64_t> FRanges;  // start -> end
};
