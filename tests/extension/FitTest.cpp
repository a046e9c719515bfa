#include "Fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

struct FitCase {
    const char* Name;
    std::int32_t BW, BH, PW, PH;
    TRect Expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.Name; }

class FitPictureTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, GivesTheTargetRectangle)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPicture(c.BW, c.BH, c.PW, c.PH), c.Expected);
}

const FitCase Cases[] = {
    {"WidePicture", 96, 96, 200, 100, {0, 24, 96, 72}},
    {"TallPictureFitsTheHeight", 96, 96, 100, 200, {24, 0, 72, 96}},
    {"SideBySideOfTwo640x480", 96, 96, 1280, 480, {0, 30, 96, 66}},
    {"AnaglyphOf640x480", 96, 96, 640, 480, {0, 12, 96, 84}},
    {"HalfHeightGoesToEvenBelow", 60, 60, 800, 300, {0, 19, 60, 41}},
    {"HalfHeightGoesToEvenAbove", 100, 100, 800, 300, {0, 31, 100, 69}},
    {"HalfWidthGoesToEven", 60, 60, 300, 800, {19, 0, 41, 60}},
    {"HalfWidthGoesToEvenAbove", 100, 100, 300, 800, {31, 0, 69, 100}},
    {"OddMarginPutsTheExtraRowAtTheBottom", 100, 100, 300, 100, {0, 33, 100, 66}},
    {"SameAspectCoversAll", 120, 90, 640, 480, {0, 0, 120, 90}},
    {"SquareIntoSquare", 96, 96, 7, 7, {0, 0, 96, 96}},
    {"SmallPictureIsEnlarged", 256, 256, 100, 50, {0, 64, 256, 192}},
    // The width fit of 300 x 100 into a width of 100 is 33 high. A height of
    // 33 keeps it; one row less needs the height fit, whose width of 99 at a
    // height of 33 would tell a fit taken on equality too.
    {"EqualHeightKeepsTheWidthFit", 100, 33, 300, 100, {0, 0, 100, 33}},
    {"OneRowLessNeedsTheHeightFit", 100, 32, 300, 100, {2, 0, 98, 32}},
    {"OddWidthMargin", 101, 50, 100, 100, {25, 0, 75, 50}},
    // The width fit of a very tall picture lies far outside 32 bits.
    {"ExtremelyTallPicture", 2000000000, 10, 1, 65535, {1000000000, 0, 1000000000, 10}},
};

INSTANTIATE_TEST_SUITE_P(Fit, FitPictureTest, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
