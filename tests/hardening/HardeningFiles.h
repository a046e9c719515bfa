#pragma once
// Files for the robustness checks, the fuzzer's seeds and the benchmarks, made
// by the fixture writer: stereo pairs with real JPEG data, and the damaged
// and unusable files a thumbnail request has to survive.

#include "Mpo.h"

#include <vector>

namespace hardening {

struct TStereoLayout {
    int Width = 48;
    int Height = 32;
    bool Previews = true;
    int PreviewWidth = 24;
    int PreviewHeight = 16;
    bool BigEndian = false;
    bool Progressive = false;
    bool Arithmetic = false;  // arithmetic-coded in place of Huffman-coded
    // Frame sizes the headers claim in place of the real ones (0: the real
    // size); the data behind them stay those of the small real images.
    int ClaimedWidth = 0;
    int ClaimedHeight = 0;
    int ClaimedPreviewWidth = 0;
    int ClaimedPreviewHeight = 0;
};

struct TStereoFile : fixture::MpoFile {
    std::vector<fixture::Bytes> Previews;  // as the file holds them; none without
};

// Left view: representative disparity image number 1; right view: disparity
// image number 2 with a horizontal parallax of -3 % in its maker note.
TStereoFile StereoMpo(const TStereoLayout& Layout);

// Where the marker segments of the image at Start end: just past its SOS
// segment, or where the walk stops on damaged data.
std::uint32_t HeadersEnd(const fixture::Bytes& File, std::uint32_t Start);

// Rewrites the size in the frame header of a JPEG image, of either coding.
void ClaimSize(fixture::Bytes& Jpeg, int Width, int Height);

struct TSample {
    fixture::Bytes Bytes;
    bool Good = false;  // whether a request on it draws a picture
};

// Sound pairs in both byte orders, and files that give no picture: cut
// short, with a damaged preview, without an MP index, not a JPEG at all.
std::vector<TSample> RequestSamples();

}  // namespace hardening
