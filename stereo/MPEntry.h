#pragma once
// One image of the MP index, with what was read from its own segments.

#include "IFDTag.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TJPEGImage;

class TMPEntry {
public:
    TMPEntry();
    virtual ~TMPEntry();  // frees the tag lists and the picture
    TMPEntry(const TMPEntry&) = delete;
    TMPEntry& operator=(const TMPEntry&) = delete;

    std::uint32_t Attribute = 0;
    std::uint32_t ImageSize = 0;
    std::uint32_t Offset = 0;  // stream offset of the image's SOI
    std::uint16_t DependentImage1 = 0;
    std::uint16_t DependentImage2 = 0;
    std::array<std::uint8_t, 33> UniqueID{};
    // Shared by the entries that the index lists at one offset.
    std::shared_ptr<TTagList> ExifTags;
    std::uint32_t ExifBase = 0;
    bool ExifBigEndian = false;
    std::shared_ptr<TTagList> MPTags;
    std::uint32_t MPBase = 0;
    bool MPBigEndian = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::unique_ptr<TJPEGImage> Picture;
};

using TMPEntryList = std::vector<std::unique_ptr<TMPEntry>>;
