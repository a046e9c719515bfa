/*
 * Holds a copy of its bytes and a 64-bit position that Seek may set past the end. Read then copies
 * nothing and returns 0.
 */
#include "Stream.h"

#include "Errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

void TStream::CheckSeek(std::int64_t Position)
{
    if (Position < 0 || Position > std::numeric_limits<std::int32_t>::max())
        throw EStreamError("Seek position out of range");
}

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> Bytes) : FBytes(std::move(Bytes)) {}

std::uint32_t TMemoryStream::Read(void* Buffer, std::uint32_t Count)
{
    const auto size = static_cast<std::int64_t>(FBytes.size());
    if (FPosition >= size)
        return 0;
    // The count is clamped to the bytes left: with 10 bytes, position 7 and Count 8, it copies 3
    // and moves to 10.
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(Count, size - FPosition));
    if (n > 0)
        std::memcpy(Buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Seek(std::int64_t Position)
{
    CheckSeek(Position);
    FPosition = Position;
}

std::int64_t TMemoryStream::GetPosition() const { return FPosition; }
