#pragma once
// JPEG data written scan by scan, with every coefficient zero: a flat grey
// picture of any claimed size in a few bits a block, under any scan script,
// valid or not. An end-of-band run codes up to 32,767 blocks of an AC scan in
// 15 bits, which is what makes such files cheap to write and costly to decode.

#include "Bytes.h"

#include <vector>

namespace fixture {

// One scan: the components it codes (indices into the frame), its spectral
// band and its successive-approximation bits.
struct Scan {
    std::vector<int> Components;
    int Ss = 0;
    int Se = 0;
    int Ah = 0;
    int Al = 0;
};

struct FlatJpegLayout {
    int Width = 8;
    int Height = 8;
    int Components = 1;  // 1: grey; 3: colour, the first component sampled H x V
    int H = 1;
    int V = 1;
    bool Progressive = true;
    std::vector<Scan> Scans{};  // a sequential frame without scans gets one of every component
    int Padding = 0;            // bytes of a comment segment before each scan
};

Bytes FlatJpeg(const FlatJpegLayout& Layout);

// The scan script libjpeg's jpeg_simple_progression writes for the frame.
std::vector<Scan> SimpleProgression(const FlatJpegLayout& Layout);

}  // namespace fixture
