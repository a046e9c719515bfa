#pragma once
// One entry of a TIFF-structured directory, and the owning list of them.

#include <cstdint>
#include <memory>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

struct TIFDTag {
    std::uint16_t Tag = 0;
    std::uint16_t DataType = 0;
    std::uint32_t Count = 0;
    std::uint32_t Value = 0;
    // Every value of the entry, each written most significant byte first.
    TBytes Data;
};

// Entries in the order they were read; moving entries between lists moves
// the pointers, never the entries.
using TTagList = std::vector<std::unique_ptr<TIFDTag>>;
