// A thumbnail request on a file with previews reads the marker segments of
// the listed images and the previews: the same bytes however large the full
// images are, and of their compressed data at most what the picture decoder
// reads ahead past a preview's end.

#include "CountingStream.h"
#include "HardeningFiles.h"

#include "Binocle.h"
#include "NkDIB.h"
#include "Stream.h"

#include <gtest/gtest.h>

namespace {

// What the picture's decoder may read past the end of a preview in one go.
constexpr std::int64_t ReadAhead = 4096;

struct TRead {
    std::uint64_t Bytes = 0;
    bool FarIntoScans = false;  // any compressed full-image byte beyond the read-ahead
};

TRead PreviewRequest(const hardening::TStereoFile& File)
{
    TMemoryStream memory(File.Data);
    TCountingStream stream(memory, true);
    const auto picture = TBinocle().Compose(stream, true);
    EXPECT_NE(picture, nullptr);
    if (picture) {
        EXPECT_EQ(picture->Height(), 16);  // the previews' size, not the full images'
    }
    TRead read{stream.BytesRead(), false};
    for (std::size_t i = 0; i < File.Starts.size(); ++i) {
        const std::int64_t scan = hardening::HeadersEnd(File.Data, File.Starts[i]);
        read.FarIntoScans |= stream.WasRead(scan + ReadAhead, File.Starts[i] + File.Sizes[i]);
    }
    return read;
}

TEST(PreviewPath, ReadsTheSameBytesWhateverTheFullImagesSize)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const TRead small = PreviewRequest(
            hardening::StereoMpo({.Width = 640, .Height = 480, .BigEndian = bigEndian}));
        const TRead large = PreviewRequest(
            hardening::StereoMpo({.Width = 1600, .Height = 1200, .BigEndian = bigEndian}));
        EXPECT_EQ(small.Bytes, large.Bytes);
        EXPECT_FALSE(small.FarIntoScans);
        EXPECT_FALSE(large.FarIntoScans);
    }
}

}  // namespace
