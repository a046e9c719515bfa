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
    bool Parallax = true;  // the right view's; without it the views are aligned
};

struct TStereoFile : fixture::MpoFile {
    std::vector<fixture::Bytes> Previews;  // as the file holds them; none without
};

// Left view: representative disparity image number 1; right view: disparity
// image number 2 with, unless aligned, a horizontal parallax of -3 % in its
// maker note.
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
fixture::Mpo Pair(const TView& Left, const TView& Right, bool BigEndian = false);
fixture::MpoFile PairMpo(const TView& Left, const TView& Right, bool BigEndian = false);

// A real 8 x 8 colour view.
TView SmallView();

// Files that ask for far more work than they hold.
//
// A grey progressive frame of Width x Height whose scans (over AC 1-63) are
// nothing but end-of-band runs: FirstPasses with Ah 0, then Refinements with
// Ah 1 and Al 0, and no DC scan; each behind Padding bytes of a comment.
fixture::Bytes EobRunScans(int Width, int Height, int FirstPasses, int Refinements,
                           int Padding = 0);

// Two views of Width x Height, the right one shifted so that they share a
// single pixel.
fixture::MpoFile OnePixelApart(const fixture::Bytes& Left, const fixture::Bytes& Right, int Width,
                               int Height);

// One image listed twice at one offset, by two disparity entries without
// individual numbers: its bytes serve as both views.
fixture::MpoFile ListedTwice(const fixture::Bytes& Jpeg);

// The file with image From's Exif preview pointing at image To: the bytes of
// that image serve as its preview too.
fixture::MpoFile PreviewAt(fixture::Mpo File, std::size_t From, std::size_t To);

// APP1 segments of 64 KB: "Exif" (or, not Exif, another identifier) and an
// IFD0 of 5,450 entries whose Exif and GPS pointers lead back to itself; or a
// chain of 10,919 directories without entries.
fixture::Bytes PointingBackExif(bool Exif = true);
fixture::Bytes EmptyDirectoriesExif();

// A first image of 16 x 16 pixels whose MP index lists it 64 times, at
// offset 0, carrying Segments copies of Segment.
fixture::Bytes ListedManyTimes(const fixture::Bytes& Segment, int Segments);

// Segments copies of Segment behind a run of Markers SOI markers in the first
// image, listed again by Entries entries at the run's first markers, so that
// every walk reads the run and the segments without two of them sharing an
// offset.
void AddOverlappingWalks(fixture::Mpo& File, const fixture::Bytes& Segment, int Segments,
                         int Markers, int Entries);
// Such walks in a file of one 16 x 16 image listed 64 times in all.
fixture::Bytes OverlappingWalks(const fixture::Bytes& Segment, int Segments, int Markers);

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
