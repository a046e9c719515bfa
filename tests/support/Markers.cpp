/*
 * Builds marker bytes and length-prefixed segments, whose length field counts itself plus the
 * data, and uses them to assemble a one-component frame header and a minimal JPEG-shaped image.
 */
#include "Markers.h"

#include <stdexcept>

namespace fixture {

Bytes Marker(std::uint8_t code) { return {0xFF, code}; }

Bytes Segment(std::uint8_t code, const Bytes& data)
{
    // 65533 bytes of data plus the 2-byte length field give 65535, the most a 16-bit length can
    // express.
    if (data.size() > 65533)
        throw std::length_error("Segment: data longer than a segment can hold");
    Bytes b = Marker(code);
    PutWord(b, static_cast<std::uint16_t>(data.size() + 2), true);
    Append(b, data);
    return b;
}

Bytes Sof(std::uint8_t code, std::uint16_t width, std::uint16_t height)
{
    Bytes d{8};
    PutWord(d, height, true);
    PutWord(d, width, true);
    // The single component has id 1, 1 x 1 sampling and quantization table 0.
    Append(d, {1, 1, 0x11, 0});
    return Segment(code, d);
}

Bytes MinimalJpeg(std::uint16_t width, std::uint16_t height)
{
    Bytes b = Marker(SOI);
    Append(b, Sof(SOF0, width, height));
    // The scan has one component (id 1) using table 0, spectral band 0 to 63, and successive
    // approximation 0.
    Append(b, Segment(SOS, {1, 1, 0x00, 0, 63, 0}));
    // The scan data include a stuffed FF 00 pair.
    Append(b, {0x12, 0x34, 0xFF, 0x00, 0x56});
    Append(b, Marker(EOI));
    return b;
}

}  // namespace fixture
