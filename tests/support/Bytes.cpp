/*
 * Appends 16- and 32-bit numbers to a byte vector in either byte order, and appends text or other
 * byte strings unchanged.
 */
#include "Bytes.h"

namespace fixture {

void PutWord(Bytes& b, std::uint16_t v, bool bigEndian)
{
    const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(v);
    if (bigEndian) {
        b.push_back(hi);
        b.push_back(lo);
    } else {
        b.push_back(lo);
        b.push_back(hi);
    }
}

// The long is written as two words. For example, 0x11223344 becomes 11 22 33 44 in big-endian
// order and 44 33 22 11 in little-endian order.
void PutLong(Bytes& b, std::uint32_t v, bool bigEndian)
{
    if (bigEndian) {
        PutWord(b, static_cast<std::uint16_t>(v >> 16), true);
        PutWord(b, static_cast<std::uint16_t>(v), true);
    } else {
        PutWord(b, static_cast<std::uint16_t>(v), false);
        PutWord(b, static_cast<std::uint16_t>(v >> 16), false);
    }
}

void PutText(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The first argument is taken by value, so the copy is extended and returned while the caller's
// vector stays as it was.
Bytes Concat(Bytes a, const Bytes& b)
{
    Append(a, b);
    return a;
}

}  // namespace fixture
