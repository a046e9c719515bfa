#pragma once
// A small stereo MPO whose composed picture is easy to find in a thumbnail:
// two disparity views of 80 x 60 (mid grey) with Exif previews of 40 x 30 in
// solid colours, the right view carrying a FUJIFILM parallax of -25 % of its
// width. From the previews the common area is 30 x 30 with the shift, and
// 40 x 30 without it.

#include "Bytes.h"
#include "Geometry.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

using TRGB = std::array<std::uint8_t, 3>;

inline constexpr TRGB Red = {200, 30, 30};
inline constexpr TRGB Blue = {30, 30, 200};
inline constexpr TRGB Green = {30, 180, 30};
inline constexpr TRGB Yellow = {210, 200, 40};

fixture::Bytes StereoMpo(TRGB Left, TRGB Right);
void WriteFile(const std::wstring& Path, const fixture::Bytes& Bytes);

// A directory of its own under the temporary folder, removed with the object.
class TScratchDir {
public:
    TScratchDir();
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

// Checks that Target holds a picture whose left part has the colour Left and
// whose right part Right (near the seam, either), and that every pixel
// outside Target is white. Empty when so, else what is wrong.
std::string CheckPicture(const TPixels& Pixels, const TRect& Target, TRGB Left, TRGB Right);
// Empty when every pixel is white.
std::string CheckBlank(const TPixels& Pixels);

}  // namespace sample
