#include "Binocle.h"

#include "Errors.h"

namespace {

// Positions are 64-bit and the block is at most a few kilobytes, so the
// subtraction form cannot wrap.
void CheckInside(TByteBlock Buf, std::uint64_t Pos, std::uint64_t Size)
{
    if (Pos > Buf.size() || Buf.size() - Pos < Size)
        RaiseBadFile();
}

}  // namespace

std::uint16_t TBinocle::ReadWord(TByteBlock Buf, std::uint64_t Pos, bool BigEndian)
{
    CheckInside(Buf, Pos, 2);
    const std::uint16_t b0 = Buf[Pos];
    const std::uint16_t b1 = Buf[Pos + 1];
    return static_cast<std::uint16_t>(BigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

std::uint32_t TBinocle::ReadLong(TByteBlock Buf, std::uint64_t Pos, bool BigEndian)
{
    CheckInside(Buf, Pos, 4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t b = Buf[Pos + (BigEndian ? i : 3 - i)];
        v = (v << 8) | b;
    }
    return v;
}
