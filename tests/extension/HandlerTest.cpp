// The request handler on files made for each case, with the settings stored
// in the prefix's registry; each test starts without them.

#include "Bitmap.h"
#include "FileStream.h"
#include "Geometry.h"
#include "MPOImageDMUnit.h"
#include "NkDIB.h"
#include "StereoSample.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

using namespace sample;

namespace {

// Each test gets a fresh scratch directory. SetUp removes the settings key so that settings stored
// by an earlier test cannot reach this one.
class Handler : public testing::Test {
protected:
    void SetUp() override { Settings.RemoveKey(); }

    // One request as the extractor component makes it.
    TPixels Request(const std::wstring& Path, TSxSize Size)
    {
        // A new module for every request, with the component's file-name list holding only the one
        // path.
        TSxModule1 Module;
        Module.SxExtractImage1.FileNames = {Path};
        TBitmap Image;
        // The bitmap must come back at the requested size whatever the file holds, so every caller
        // gets that check.
        Module.SxExtractImage1ExtractImage(Module.SxExtractImage1, Image, Size);
        EXPECT_EQ(Image.GetWidth(), Size.Width);
        EXPECT_EQ(Image.GetHeight(), Size.Height);
        return ReadPixels(Image.GetHandle());
    }

    TStoredSettings Settings;
    TScratchDir Dir;
};

// Target and Corners go to CheckPicture, which answers an empty string when the bitmap matches.
struct RenderingCase {
    const char* Name;
    bool Stored;  // false: no settings key at all
    std::int32_t Mode;
    bool SwapLR;
    bool DisableMPOParallax;
    TRect Target;
    TQuadrants Corners;
};

void PrintTo(const RenderingCase& c, std::ostream* os) { *os << c.Name; }

class Rendering : public Handler, public testing::WithParamInterface<RenderingCase> {};

TEST_P(Rendering, FillsExactlyTheTargetRectangle)
{
    const RenderingCase& c = GetParam();
    if (c.Stored)
        Settings.Store(c.Mode, c.SwapLR, c.DisableMPOParallax);
    const std::wstring Path = Dir / L"pair.mpo";
    WriteFile(Path, StereoMpo(LeftView, RightView));
    const TSxSize Size{120, 80};
    const TPixels Pixels = Request(Path, Size);
    ASSERT_EQ(Pixels.Width, Size.Width);
    ASSERT_EQ(Pixels.Height, Size.Height);
    EXPECT_EQ(CheckPicture(Pixels, c.Target, c.Corners), "");
}

// From the previews: 40 x 30 views, the right one shifted 10 pixels left.
// Side by side they make 60 x 30, as an anaglyph 30 x 30, without the shift
// 80 x 30; fitted into 120 x 80.
// The anaglyph's corners: red of the left view, green and blue of the right.
constexpr TQuadrants AnaglyphCorners = {
    {200, 30, 200}, {210, 190, 200}, {30, 40, 180}, {120, 60, 110}};
// Traced: side by side, 60 x 30 doubles to 120 x 60, leaving 10 rows above and below. The
// anaglyph's 30 x 30 fits the height as 80 x 80, 20 columns each side. Without the shift, 80 x 30
// becomes 120 x 45, and the odd margin of 35 puts 17 rows above and 18 below.
const RenderingCase RenderingCases[] = {
    {"NoSettingsKey", false, 0, false, false, {0, 10, 120, 70}, ParallelCorners},
    {"Parallel", true, 0, false, false, {0, 10, 120, 70}, ParallelCorners},
    {"Cross", true, 1, false, false, {0, 10, 120, 70}, CrossCorners},
    {"AnaglyphHasTheAspectOfOneView", true, 2, false, false, {20, 0, 100, 80}, AnaglyphCorners},
    {"SwappedViews", true, 0, true, false, {0, 10, 120, 70}, CrossCorners},
    {"WithoutParallaxTheViewsStayWhole", true, 0, false, true, {0, 17, 120, 62}, ParallelCorners},
};

INSTANTIATE_TEST_SUITE_P(Handler, Rendering, testing::ValuesIn(RenderingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The 60 x 30 side-by-side picture grows to 256 x 128, leaving 64 rows above and below. With the
// views passed in reverse, its corners are the cross ones.
TEST_F(Handler, PictureSmallerThanTheRequestIsEnlarged)
{
    const std::wstring Path = Dir / L"pair.mpo";
    WriteFile(Path, StereoMpo(RightView, LeftView));
    const TPixels Pixels = Request(Path, {256, 256});
    EXPECT_EQ(CheckPicture(Pixels, TRect{0, 64, 256, 192}, CrossCorners), "");
}

TEST_F(Handler, NameOutsideTheCodePageGetsItsThumbnail)
{
    // Unless the current code page loses at least one character of this name, the test could not
    // tell whether the handler reaches the file by its wide name.
    const std::wstring Name = L"\u7acb\u4f53-\u0421\u0442\u0435\u0440\u0435\u043e-\u03a3.mpo";
    BOOL Lossy = FALSE;
    char Narrow[64];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Name.c_str(), -1, Narrow, sizeof Narrow,
                        nullptr, &Lossy);
    ASSERT_TRUE(Lossy) << "the code page " << GetACP() << " holds every character of the name";
    const std::wstring Path = Dir / Name;
    WriteFile(Path, StereoMpo(LeftView, RightView));
    EXPECT_EQ(CheckPicture(Request(Path, {120, 80}), TRect{0, 10, 120, 70}, ParallelCorners), "");
}

TEST_F(Handler, FileWithoutAPictureGivesABlankBitmap)
{
    const std::wstring Path = Dir / L"broken.mpo";
    // Three files without a picture: an empty one, 500 bytes of 0x42 that never begin as a JPEG
    // does, and a real pair cut to 300 bytes. None raises; each gives a blank bitmap.
    fixture::Bytes Truncated = StereoMpo(LeftView, RightView);
    Truncated.resize(300);
    for (const fixture::Bytes& Bytes : {fixture::Bytes{}, fixture::Bytes(500, 0x42), Truncated}) {
        WriteFile(Path, Bytes);
        EXPECT_EQ(CheckBlank(Request(Path, {64, 48})), "");
    }
}

TEST_F(Handler, FileThatCannotBeOpenedRaises)
{
    const std::wstring Held = Dir / L"held.mpo";
    WriteFile(Held, StereoMpo(LeftView, RightView));
    // The file stays open for reading here. A stream that keeps other readers out, as the
    // FileStream test shows TFileStream does, cannot open it.
    HANDLE Other = CreateFileW(Held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Other, INVALID_HANDLE_VALUE);
    for (const std::wstring& Path : {Dir / L"missing.mpo", std::wstring(), Held}) {
        SCOPED_TRACE(testing::PrintToString(Path));
        TSxModule1 Module;
        Module.SxExtractImage1.FileNames = {Path};
        TBitmap Image;
        EXPECT_THROW(Module.SxExtractImage1ExtractImage(Module.SxExtractImage1, Image, {32, 24}),
                     EFOpenError);
        // Even when the open raises, the bitmap already has the requested size.
        EXPECT_EQ(Image.GetWidth(), 32);
        EXPECT_EQ(Image.GetHeight(), 24);
    }
    CloseHandle(Other);
    // An empty file-name list is an empty path.
    TSxModule1 Module;
    TBitmap Image;
    EXPECT_THROW(Module.SxExtractImage1ExtractImage(Module.SxExtractImage1, Image, {32, 24}),
                 EFOpenError);
}

// The fit keeps or drops whole pixels: a fine pattern shrunk shows its two
// colours and nothing between them.
TEST(Canvas, ScaledDrawNeverBlendsPixels)
{
    // A checkerboard of odd size: every pixel differs from its four neighbours, so any averaging
    // in the shrink to 24 x 16 would make a third colour.
    constexpr int Width = 61, Height = 41;
    TNkDIB Picture;
    Picture.SetSize(Width, Height);
    for (int Y = 0; Y < Height; ++Y) {
        std::uint8_t* Row = Picture.GetScanLine(Y);
        for (int X = 0; X < Width; ++X) {
            const TRGB& Colour = (X + Y) % 2 == 0 ? Red : Blue;
            // Scan lines hold three bytes per pixel, blue first; TRGB holds red first, hence the
            // reversed indices.
            Row[3 * X] = Colour[2];
            Row[3 * X + 1] = Colour[1];
            Row[3 * X + 2] = Colour[0];
        }
    }
    TBitmap Image;
    Image.SetWidth(24);
    Image.SetHeight(16);
    Image.GetCanvas().StretchDraw(TRect{0, 0, 24, 16}, &Picture);
    const TPixels Pixels = ReadPixels(Image.GetHandle());
    const auto Text = [](TRGB Colour) {
        return std::to_string(Colour[0]) + "," + std::to_string(Colour[1]) + "," +
               std::to_string(Colour[2]);
    };
    std::set<std::string> Seen;
    // Each three bytes of BGR are turned back to red-first order to compare with Text(Red) and
    // Text(Blue).
    for (std::size_t I = 0; I < Pixels.BGR.size(); I += 3)
        Seen.insert(Text({Pixels.BGR[I + 2], Pixels.BGR[I + 1], Pixels.BGR[I]}));
    EXPECT_EQ(Seen, (std::set<std::string>{Text(Red), Text(Blue)}));
}

TEST(FileStream, ReadsSeeksAndKeepsOthersOut)
{
    TScratchDir Dir;
    const std::wstring Path = Dir / L"bytes.bin";
    WriteFile(Path, {1, 2, 3, 4, 5});
    TFileStream Stream(Path);
    EXPECT_EQ(CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    std::uint8_t Buffer[8] = {};
    EXPECT_EQ(Stream.Read(Buffer, 3), 3u);
    EXPECT_EQ(Buffer[2], 3);
    EXPECT_EQ(Stream.GetPosition(), 3);
    // Asking 8 with 2 left gives bytes 4 and 5. The next read gives 0 at the end, not an error, as
    // does a read after the seek past the end.
    EXPECT_EQ(Stream.Read(Buffer, 8), 2u);
    EXPECT_EQ(Buffer[1], 5);
    EXPECT_EQ(Stream.Read(Buffer, 8), 0u);
    Stream.Seek(100);
    EXPECT_EQ(Stream.Read(Buffer, 1), 0u);
    Stream.Seek(1);
    EXPECT_EQ(Stream.Read(Buffer, 1), 1u);
    EXPECT_EQ(Buffer[0], 2);
    EXPECT_THROW(Stream.Seek(-1), EStreamError);
}

}  // namespace
