#pragma once
// The bytes of the directories read from one block of TIFF-structured data.
// Sound data never lay a directory over another; data that do could have the
// same entries read again and again.

#include <cstdint>
#include <map>

class TDirectoryRanges {
public:
    // Whether [Start, End) shares a byte with a directory already read.
    bool Overlaps(std::uint64_t Start, std::uint64_t End) const;
    void Add(std::uint64_t Start, std::uint64_t End) { FRanges.emplace(Start, End); }

private:
    std::map<std::uint64_t, std::uint64_t> FRanges;  // start -> end
};
