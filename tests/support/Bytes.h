#pragma once
// Building blocks of the fixture writer: byte strings with numbers appended
// in either byte order.

#include <cstdint>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes& b, std::uint16_t v, bool bigEndian);
void PutLong(Bytes& b, std::uint32_t v, bool bigEndian);
void PutText(Bytes& b, std::string_view text);  // without a terminating NUL
void Append(Bytes& b, const Bytes& more);
Bytes Concat(Bytes a, const Bytes& b);

}  // namespace fixture
