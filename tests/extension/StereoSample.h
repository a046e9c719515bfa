#pragma once
// A small stereo MPO whose composed picture is easy to find in a thumbnail:
// two disparity views of 80 x 60 (mid grey) with Exif previews of 40 x 30 in
// four solid quadrants, the right view carrying a FUJIFILM parallax of -25 %
// of its width. From the previews the common area is 30 x 30 with the shift
// (columns 0 to 29 of the left preview, 10 to 39 of the right), and 40 x 30
// without it. Also what the tests share to read a thumbnail, to store the
// settings and to keep files.

#include "Bytes.h"
#include "Geometry.h"
#include "RestoredTree.h"
#include "WinTestSupport.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

using TRGB = std::array<std::uint8_t, 3>;

inline constexpr TRGB Red = {200, 30, 30};
inline constexpr TRGB Yellow = {210, 200, 40};
inline constexpr TRGB Green = {30, 180, 30};
inline constexpr TRGB Brown = {120, 60, 20};
inline constexpr TRGB Blue = {30, 30, 200};
inline constexpr TRGB Cyan = {40, 190, 200};
inline constexpr TRGB Magenta = {190, 40, 180};
inline constexpr TRGB Navy = {20, 60, 110};

// A picture in four solid quadrants, or what its corners show.
struct TQuadrants {
    TRGB TopLeft, TopRight, BottomLeft, BottomRight;
};

// Two previews whose eight quadrants all differ. Each keeps a part of every
// quadrant in the common area, so a flip, a mirror image or a picture
// stretched only in part shows at the thumbnail's corners.
inline constexpr TQuadrants LeftView = {Red, Yellow, Green, Brown};
inline constexpr TQuadrants RightView = {Blue, Cyan, Magenta, Navy};
// The corners of the two side by side, as the parallel rendering makes them,
// and the other way round, as the crossed one does.
inline constexpr TQuadrants ParallelCorners = {Red, Cyan, Green, Navy};
inline constexpr TQuadrants CrossCorners = {Blue, Yellow, Magenta, Brown};

fixture::Bytes StereoMpo(const TQuadrants& Left, const TQuadrants& Right);
void WriteFile(const std::wstring& Path, const fixture::Bytes& Bytes);

// The stored settings that every request reads, set for a test; the whole key
// is put back as it was found (or removed again) when the object goes.
class TStoredSettings {
public:
    TStoredSettings();
    void Store(std::int32_t Mode, bool SwapLR, bool DisableMPOParallax);
    void RemoveKey();

private:
    wintest::TRestoredTree FRestored;
};

// A directory of its own under the temporary folder, removed with the object;
// Name begins its name.
class TScratchDir {
public:
    explicit TScratchDir(const std::wstring& Name = L"gemellon");
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    std::wstring operator/(const std::wstring& Name) const { return FPath + L"\\" + Name; }

private:
    std::wstring FPath;
};

// The thumbnail's pixels, blue-green-red rows from the top, unpadded.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> BGR;
};
TPixels ReadPixels(HBITMAP Bitmap);

// Checks that a picture covers exactly Target: every pixel outside it is
// white, none inside, and the pixels at its corners have the colours of
// Corners. Empty when so, else what is wrong.
std::string CheckPicture(const TPixels& Pixels, const TRect& Target, const TQuadrants& Corners);
// Empty when every pixel is white.
std::string CheckBlank(const TPixels& Pixels);

}  // namespace sample
