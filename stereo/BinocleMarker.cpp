#include "Binocle.h"

namespace {

constexpr std::uint8_t MarkerSOI = 0xD8;
constexpr std::uint8_t MarkerEOI = 0xD9;

}  // namespace

// Reads exactly what the marker claims: no fill bytes are skipped, and a
// length field of 0 or 1 wraps to 65,534 or 65,535 data bytes.
bool TBinocle::ReadMarker(TStream& Stream, std::uint8_t& Marker, std::uint16_t& Len,
                          TSegmentBuffer& Buf) const
{
    std::uint8_t head[2];
    if (Stream.Read(head, 2) < 2 || head[0] != 0xFF)
        return false;
    Marker = head[1];
    if (Marker == MarkerSOI || Marker == MarkerEOI) {
        Len = 0;
        return true;
    }
    std::uint8_t length[2];
    if (Stream.Read(length, 2) < 2)
        return false;
    Len = static_cast<std::uint16_t>((length[0] << 8 | length[1]) - 2);
    return Len == 0 || Stream.Read(Buf.data(), Len) == Len;
}
