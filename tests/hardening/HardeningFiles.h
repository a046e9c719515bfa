#pragma once
// Files for the robustness checks, the fuzzer's seeds and the benchmarks, made
// by the fixture writer: stereo pairs with real JPEG data, and the damaged
// and unusable files a thumbnail request has to survive.

#include "FlatJpeg.h"
#include "Mpo.h"

#include <optional>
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

// One view of a pair as the file holds it: its JPEG data, its Exif preview
// (none when empty) and the parallax of its maker note.
struct TView {
    fixture::Bytes Jpeg;
    fixture::Bytes Preview{};
    std::optional<fixture::Ratio> ParallaxX{};
    std::optional<fixture::Ratio> ParallaxY{};
};

// Left: representative disparity image number 1; right: disparity image number 2.
fixture::MpoFile PairMpo(const TView& Left, const TView& Right, bool BigEndian = false);

// A real 8 x 8 colour view.
TView SmallView();

// Files that ask for far more work than they hold.
//
// A grey progressive frame of Size x Size whose scans (over AC 1-63) are
// nothing but end-of-band runs: FirstPasses with Ah 0, then Refinements with
// Ah 1 and Al 0, and no DC scan; each behind Padding bytes of a comment.
fixture::Bytes EobRunScans(int Size, int FirstPasses, int Refinements, int Padding = 0);

// Two such views, the right one shifted so that they share a single pixel.
fixture::MpoFile OnePixelApart(const fixture::Bytes& Left, const fixture::Bytes& Right, int Size);

// A first image whose MP index lists it 64 times, at offset 0, carrying
// Segments Exif segments of 64 KB; each IFD0 of 5,450 entries has its Exif
// and GPS pointers lead back to itself.
fixture::Bytes ListedManyTimes(int Segments);

// The same segments, or the same bytes under another APP1 identifier, behind
// a run of Markers SOI markers, and 64 entries: the first image and one at
// each of the run's first markers, so that every walk reads the run and the
// segments without two of them sharing an offset.
fixture::Bytes OverlappingWalks(int Markers, int Segments, bool Exif);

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
