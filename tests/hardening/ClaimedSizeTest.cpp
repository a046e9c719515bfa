// Frame headers that claim sizes up to 65,500 x 65,500, the most that libjpeg
// reads, with a few hundred bytes of data behind them: a request refuses
// bitmaps it cannot hold and ends without a picture. Each case prints what it
// cost: its time, and the peak of memory that it allocated, whether or not
// anything touched it.
//
// Under the bitmap size limit a view bitmap is allocated, but the decoder
// stops where the data end instead of making up every row the data do not
// cover, so such a request costs that bitmap and libjpeg's buffers for the
// claimed size, and none of the rows.

#include "HardeningFiles.h"
#include "HeapCounter.h"

#include "Binocle.h"
#include "NkDIB.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct TClaimCase {
    const char* Name;
    hardening::TStereoLayout Layout;
    bool UseThumbnail;
    int Mode;
    double MaxPeakMB;
};

void PrintTo(const TClaimCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ClaimedSize : public ::testing::TestWithParam<TClaimCase> {};

TEST_P(ClaimedSize, RequestEndsAndItsCostIsReported)
{
    const TClaimCase& c = GetParam();
    const fixture::Bytes file = hardening::StereoMpo(c.Layout).Data;
    TBinocle reader;
    reader.RenderingMode = c.Mode;
    TMemoryStream stream(file);

    heap::ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const auto picture = reader.Compose(stream, c.UseThumbnail);
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double peakMB = static_cast<double>(heap::PeakSinceReset()) / (1 << 20);
    const std::string outcome =
        picture ? std::to_string(picture->Width()) + "x" + std::to_string(picture->Height())
                : "none";
    std::printf("claimed size %s: %zu bytes, %.0f ms, peak +%.1f MB, picture %s\n", c.Name,
                file.size(), ms, peakMB, outcome.c_str());
    RecordProperty("milliseconds", std::to_string(ms));
    RecordProperty("peak_megabytes", std::to_string(peakMB));
    EXPECT_EQ(picture, nullptr);
    EXPECT_LT(peakMB, c.MaxPeakMB);
}

std::string CaseName(const ::testing::TestParamInfo<TClaimCase>& Info) { return Info.param.Name; }

// Nothing of the claimed size is allocated.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BeyondTheBitmapLimit, ClaimedSize,
    ::testing::Values(
        TClaimCase{"Previews65500",
                   {.ClaimedPreviewWidth = 65500, .ClaimedPreviewHeight = 65500}, true, 0, 64},
        TClaimCase{"Full65500",
                   {.Previews = false, .ClaimedWidth = 65500, .ClaimedHeight = 65500}, true, 0, 64},
        TClaimCase{"Progressive65500",
                   {.Previews = false, .Progressive = true, .ClaimedWidth = 65500,
                    .ClaimedHeight = 65500},
                   false, 0, 64},
        TClaimCase{"Full65500x4000",
                   {.Previews = false, .ClaimedWidth = 65500, .ClaimedHeight = 4000}, true, 0, 64},
        TClaimCase{"Full18918Anaglyph",
                   {.Previews = false, .ClaimedWidth = 18918, .ClaimedHeight = 18918}, true, 2, 64},
        TClaimCase{"Previews12000Parallel",
                   {.ClaimedPreviewWidth = 12000, .ClaimedPreviewHeight = 12000}, true, 0, 64}),
    CaseName);

// 9,458 x 9,458 is the largest square bitmap under the limit, and 6,688 x
// 6,688 the largest square view that a side-by-side picture holds. In a pair
// a view beyond that is refused in every mode, before anything is decoded;
// one within it has its view bitmap made, and its data end. A progressive
// frame of 9,458 x 9,458 has more coefficients than the decoder holds, and is
// refused at its header.
INSTANTIATE_TEST_SUITE_P(
    UnderTheBitmapLimit, ClaimedSize,
    ::testing::Values(
        TClaimCase{"Full9458",
                   {.Previews = false, .ClaimedWidth = 9458, .ClaimedHeight = 9458}, true, 0, 64},
        TClaimCase{"Full9458Anaglyph",
                   {.Previews = false, .ClaimedWidth = 9458, .ClaimedHeight = 9458}, true, 2, 64},
        TClaimCase{"Full6688",
                   {.Previews = false, .ClaimedWidth = 6688, .ClaimedHeight = 6688}, true, 0, 160},
        TClaimCase{"Full6688Anaglyph",
                   {.Previews = false, .ClaimedWidth = 6688, .ClaimedHeight = 6688}, true, 2, 160},
        TClaimCase{"Progressive9458Anaglyph",
                   {.Previews = false, .Progressive = true, .ClaimedWidth = 9458,
                    .ClaimedHeight = 9458},
                   true, 2, 64},
        TClaimCase{"Previews9458Parallel",
                   {.ClaimedPreviewWidth = 9458, .ClaimedPreviewHeight = 9458}, true, 0, 64}),
    CaseName);

// libjpeg's arithmetic decoder fills data that end inside a scan with zeros,
// without a word: an arithmetic-coded view is refused at its header, before
// anything of its claim is allocated, where it would have made up the picture.
INSTANTIATE_TEST_SUITE_P(
    ArithmeticCoded, ClaimedSize,
    ::testing::Values(
        TClaimCase{"Previews9000Anaglyph",
                   {.Arithmetic = true, .ClaimedPreviewWidth = 9000, .ClaimedPreviewHeight = 9000},
                   true, 2, 1},
        TClaimCase{"Progressive9000Anaglyph",
                   {.Previews = false, .Progressive = true, .Arithmetic = true,
                    .ClaimedWidth = 9000, .ClaimedHeight = 9000},
                   true, 2, 1}),
    CaseName);
// clang-format on

}  // namespace
