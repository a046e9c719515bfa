#pragma once
// Real JPEG data for fixtures, encoded with libjpeg, and an independent
// decode of JPEG bytes for the tests' expectations.

#include "Bytes.h"

#include <cstdint>
#include <vector>

namespace fixture {

// Samples row after row from the top: R, G, B per pixel, or one grey byte.
struct Image {
    int Width = 0;
    int Height = 0;
    int Components = 3;  // 3: RGB, 1: greyscale
    std::vector<std::uint8_t> Samples;
};

// A colour pattern whose rows and columns all differ, so that any shift or
// crop shows; Seed tells pictures apart.
Image Pattern(int Width, int Height, int Seed, int Components = 3);

// Arithmetic: arithmetic coding in place of Huffman coding (SOF9, SOF10).
Bytes EncodeJpeg(const Image& Picture, bool Progressive = false, bool Arithmetic = false,
                 int Quality = 90);

// The same data with the first scan's first component using a Huffman
// table that is never defined: the header reads, the decode fails.
Bytes WithUndefinedHuffmanTable(Bytes Jpeg);

// The image decoded by libjpeg at full size: rows from the top, Width * 3
// bytes each (blue, green, red, greyscale replicated), no padding.
struct Decoded {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> BGR;
    const std::uint8_t* Row(int Y) const
    {
        return BGR.data() + static_cast<std::size_t>(Y) * Width * 3;
    }
};

// Raises std::runtime_error when libjpeg rejects the data.
Decoded DecodeJpeg(const Bytes& Jpeg);

}  // namespace fixture
