#pragma once
// What the segment walks know of JPEG markers and segment identifiers.

#include "Binocle.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace segments {

inline constexpr std::uint8_t SOI = 0xD8;
inline constexpr std::uint8_t EOI = 0xD9;
inline constexpr std::uint8_t SOS = 0xDA;
inline constexpr std::uint8_t SOF0 = 0xC0;
inline constexpr std::uint8_t SOF2 = 0xC2;
inline constexpr std::uint8_t APP1 = 0xE1;
inline constexpr std::uint8_t APP2 = 0xE2;

// The identifier is the data up to the first NUL, or all of it; it must
// match exactly, in length and case.
inline bool HasIdentifier(TByteBlock Data, std::string_view Identifier)
{
    const auto End = std::find(Data.begin(), Data.end(), std::uint8_t{0});
    const auto Length = static_cast<std::size_t>(End - Data.begin());
    return Length == Identifier.size() && std::memcmp(Data.data(), Identifier.data(), Length) == 0;
}

}  // namespace segments
