#pragma once
// The settings of a fuzzed request, packed into the input's first byte so that
// the fuzzer varies them with the file: bits 0-1 the rendering mode (3 stands
// for a value outside 0..2), bit 2 SwapLR, bit 3 DisableMPOParallax, bit 4
// UseThumbnail.

#include "Binocle.h"

#include <cstdint>

struct TComposeOptions {
    std::int32_t RenderingMode = 0;
    bool SwapLR = false;
    bool DisableMPOParallax = false;
    bool UseThumbnail = true;

    static TComposeOptions Decode(std::uint8_t Byte)
    {
        return {Byte & 3, (Byte & 4) != 0, (Byte & 8) != 0, (Byte & 16) != 0};
    }

    std::uint8_t Encode() const
    {
        return static_cast<std::uint8_t>((RenderingMode & 3) | (SwapLR ? 4 : 0) |
                                         (DisableMPOParallax ? 8 : 0) | (UseThumbnail ? 16 : 0));
    }

    void ApplyTo(TBinocle& Reader) const
    {
        Reader.RenderingMode = RenderingMode;
        Reader.SwapLR = SwapLR;
        Reader.DisableMPOParallax = DisableMPOParallax;
    }
};
