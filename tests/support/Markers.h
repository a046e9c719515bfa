#pragma once
// JPEG marker segments and minimal JPEG-shaped images.

#include "Bytes.h"

namespace fixture {

inline constexpr std::uint8_t SOI = 0xD8;
inline constexpr std::uint8_t EOI = 0xD9;
inline constexpr std::uint8_t SOF0 = 0xC0;
inline constexpr std::uint8_t SOF2 = 0xC2;
inline constexpr std::uint8_t SOS = 0xDA;
inline constexpr std::uint8_t APP1 = 0xE1;
inline constexpr std::uint8_t APP2 = 0xE2;

Bytes Marker(std::uint8_t code);                      // 0xFF and the code, no length
Bytes Segment(std::uint8_t code, const Bytes& data);  // with its length field
Bytes Sof(std::uint8_t code, std::uint16_t width, std::uint16_t height);  // one component
// SOI, SOF0 with this size, SOS, a few bytes of scan data, EOI: enough for
// the segment walks, not for a decoder.
Bytes MinimalJpeg(std::uint16_t width, std::uint16_t height);

}  // namespace fixture
