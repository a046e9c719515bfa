// Frame headers that claim sizes up to 65,535 x 65,535 with a few hundred
// bytes of data behind them: a request refuses bitmaps it cannot hold and
// ends without a picture. Each case prints what it cost; each runs in a
// process of its own (ctest), so the process's peak is the case's.
//
// Under the bitmap size limit a view bitmap is allocated, but the decoder
// stops where the data end instead of making up every row the data do not
// cover, so such a request costs that bitmap and nothing of the claim.

#include "HardeningFiles.h"
#include "ProcessUsage.h"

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
    bool Refused;  // whether the request must end without a picture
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

    const TProcessMemory before = ProcessMemory();
    const auto start = std::chrono::steady_clock::now();
    const auto picture = reader.Compose(stream, c.UseThumbnail);
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const TProcessMemory after = ProcessMemory();

    const double peakMB = static_cast<double>(after.Peak - before.Current) / (1 << 20);
    const std::string outcome =
        picture ? std::to_string(picture->Width()) + "x" + std::to_string(picture->Height()) : "none";
    std::printf("claimed size %s: %zu bytes, %.0f ms, peak +%.0f MB, picture %s\n", c.Name,
                file.size(), ms, peakMB, outcome.c_str());
    RecordProperty("milliseconds", std::to_string(ms));
    RecordProperty("peak_megabytes", std::to_string(peakMB));
    if (c.Refused) {
        EXPECT_EQ(picture, nullptr);
        EXPECT_LT(peakMB, c.MaxPeakMB);
    }
}

std::string CaseName(const ::testing::TestParamInfo<TClaimCase>& Info) { return Info.param.Name; }

// Nothing of the claimed size is allocated.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheBitmapLimit, ClaimedSize,
    ::testing::Values(
        TClaimCase{"Previews65535", {.ClaimedPreviewWidth = 65535, .ClaimedPreviewHeight = 65535}, true, 0, true, 64},
        TClaimCase{"Full65535", {.Previews = false, .ClaimedWidth = 65535, .ClaimedHeight = 65535}, true, 0, true, 64},
        TClaimCase{"Progressive65535",
                   {.Previews = false, .Progressive = true, .ClaimedWidth = 65535, .ClaimedHeight = 65535},
                   false, 0, true, 64},
        TClaimCase{"Full65535x4000", {.Previews = false, .ClaimedWidth = 65535, .ClaimedHeight = 4000}, true, 0, true, 64},
        TClaimCase{"Full18918Anaglyph", {.Previews = false, .ClaimedWidth = 18918, .ClaimedHeight = 18918}, true, 2, true, 64},
        TClaimCase{"Previews12000Parallel", {.ClaimedPreviewWidth = 12000, .ClaimedPreviewHeight = 12000}, true, 0, true, 64}),
    CaseName);

// 9,458 x 9,458 is the largest square view bitmap under the limit: the first
// view's bitmap, committed but hardly touched, is all that the request takes.
INSTANTIATE_TEST_SUITE_P(
    UnderTheBitmapLimit, ClaimedSize,
    ::testing::Values(
        TClaimCase{"Full9458", {.Previews = false, .ClaimedWidth = 9458, .ClaimedHeight = 9458}, true, 0, true, 320},
        TClaimCase{"Progressive9458Anaglyph",
                   {.Previews = false, .Progressive = true, .ClaimedWidth = 9458, .ClaimedHeight = 9458},
                   true, 2, true, 320},
        TClaimCase{"Previews9458Parallel", {.ClaimedPreviewWidth = 9458, .ClaimedPreviewHeight = 9458}, true, 0, true, 320}),
    CaseName);

}  // namespace
