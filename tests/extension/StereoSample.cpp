/*
 * Builds the small stereo MPO the extension tests read and the helpers they share around it. Solid
 * and four-quadrant pictures are encoded as JPEG and packed as two views with previews, then
 * written to disk. Stored settings go under a current-user key through a TRestoredTree. Scratch
 * directories live under the temporary folder. A thumbnail bitmap is read back as unpadded
 * top-down BGR rows and checked against a target rectangle and its corner colours.
 */
#include "StereoSample.h"

#include "JpegEncode.h"
#include "Mpo.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sample {

namespace {

// Appends the colour's three samples once per pixel, so an 80 x 60 picture holds 80 * 60 * 3 =
// 14,400 samples, row after row.
fixture::Image Solid(int Width, int Height, TRGB Colour)
{
    fixture::Image Picture{Width, Height, 3, {}};
    for (int I = 0; I < Width * Height; ++I)
        Picture.Samples.insert(Picture.Samples.end(), Colour.begin(), Colour.end());
    return Picture;
}

// A 40 x 30 preview. The quadrants meet on the 16-pixel grid of the JPEG
// blocks, so that every block is of one colour and keeps it.
fixture::Image Quadrants(const TQuadrants& Colours)
{
    // Rows and columns below Split take the top and left colours, so pixel (15, 15) is TopLeft and
    // (16, 15) is TopRight.
    constexpr int Width = 40, Height = 30, Split = 16;
    fixture::Image Picture{Width, Height, 3, {}};
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const TRGB& Colour = Y < Split ? (X < Split ? Colours.TopLeft : Colours.TopRight)
                                           : (X < Split ? Colours.BottomLeft : Colours.BottomRight);
            Picture.Samples.insert(Picture.Samples.end(), Colour.begin(), Colour.end());
        }
    return Picture;
}

// All three channels must be within 12 steps: a seen red of 190 matches 200, and 187 does not.
bool Near(TRGB Seen, TRGB Colour)
{
    // JPEG keeps a solid colour within a few steps.
    for (int C = 0; C < 3; ++C)
        if (std::abs(int(Seen[C]) - int(Colour[C])) > 12)
            return false;
    return true;
}

// The current-user key that Store writes and RemoveKey deletes; TStoredSettings keeps the whole
// key through FRestored.
const std::wstring SettingsKey = L"Software\\Quillmarsh\\Binocle";

std::string Where(int X, int Y)
{
    std::ostringstream Text;
    Text << "(" << X << ", " << Y << ")";
    return Text.str();
}

std::string Named(TRGB Colour)
{
    std::ostringstream Text;
    Text << "RGB(" << int(Colour[0]) << ", " << int(Colour[1]) << ", " << int(Colour[2]) << ")";
    return Text.str();
}

// Rows are unpadded, so a pixel starts at (Y * Width + X) * 3; the size_t cast keeps the product
// out of int range on large bitmaps. The bytes are reversed from BGR into RGB.
TRGB PixelAt(const TPixels& Pixels, int X, int Y)
{
    const std::uint8_t* BGR = &Pixels.BGR[(static_cast<std::size_t>(Y) * Pixels.Width + X) * 3];
    return {BGR[2], BGR[1], BGR[0]};
}

}  // namespace

// Both full views are plain grey 80 x 60. Only the 40 x 30 previews carry the quadrants, so any
// quadrant colour in a thumbnail comes from a preview. The right view alone carries ParallaxX of
// -25/1, and the two entries are numbered 1 and 2.
fixture::Bytes StereoMpo(const TQuadrants& Left, const TQuadrants& Right)
{
    const TRGB Grey = {128, 128, 128};
    fixture::Mpo Mpo;
    fixture::MpoImage L;
    L.Jpeg = fixture::EncodeJpeg(Solid(80, 60, Grey));
    L.Attribute = fixture::AttrRepresentativeDisparity;
    L.Number = 1;
    L.Preview = fixture::EncodeJpeg(Quadrants(Left));
    L.UniqueId = "left";
    fixture::MpoImage R;
    R.Jpeg = fixture::EncodeJpeg(Solid(80, 60, Grey));
    R.Attribute = fixture::AttrDisparity;
    R.Number = 2;
    R.Preview = fixture::EncodeJpeg(Quadrants(Right));
    R.ParallaxX = fixture::Ratio{-25, 1};
    R.UniqueId = "right";
    Mpo.Images = {L, R};
    return fixture::WriteMpo(Mpo).Data;
}

// A file that cannot be opened leaves the stream failed as well, so both a failed open and a short
// write throw.
void WriteFile(const std::wstring& Path, const fixture::Bytes& Bytes)
{
    std::ofstream Out(std::filesystem::path(Path), std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    if (!Out)
        throw std::runtime_error("cannot write the sample file");
}

// FRestored takes hold of the key at construction, before any Store or RemoveKey changes it.
TStoredSettings::TStoredSettings() : FRestored(HKEY_CURRENT_USER, SettingsKey) {}

// Each bool is stored as a DWORD of 0 or 1. A negative Mode keeps its bit pattern through the
// unsigned cast.
void TStoredSettings::Store(std::int32_t Mode, bool SwapLR, bool DisableMPOParallax)
{
    wintest::SetValue(HKEY_CURRENT_USER, SettingsKey, L"RenderingMode",
                      wintest::Dword(static_cast<std::uint32_t>(Mode)));
    wintest::SetValue(HKEY_CURRENT_USER, SettingsKey, L"DisableMPOParallax",
                      wintest::Dword(DisableMPOParallax));
    wintest::SetValue(HKEY_CURRENT_USER, SettingsKey, L"SwapLR", wintest::Dword(SwapLR));
}

// Deletes the key with all its values; FRestored still puts it back when the object goes.
void TStoredSettings::RemoveKey() { wintest::DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey); }

// The process id keeps test processes running at once out of each other's directories.
// create_directories throws when the directory cannot be made.
TScratchDir::TScratchDir(const std::wstring& Name)
{
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    FPath = std::wstring(Temp) + Name + L"-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directories(FPath);
}

// Errors are swallowed so the destructor never throws, even while a test is unwinding.
TScratchDir::~TScratchDir()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
}

// Asks GetDIBits for 24-bit rows with a negative height, which gives top-down order. Each row is
// padded to 4 bytes, so a width of 41 takes 123 bytes and a stride of 124. The padding is dropped
// row by row, and a short line count throws.
TPixels ReadPixels(HBITMAP Bitmap)
{
    BITMAP Info{};
    if (GetObjectW(Bitmap, sizeof Info, &Info) == 0)
        throw std::runtime_error("ReadPixels: no bitmap");
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Format.bmiHeader.biWidth = Info.bmWidth;
    Format.bmiHeader.biHeight = -Info.bmHeight;
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 24;
    Format.bmiHeader.biCompression = BI_RGB;
    const std::size_t Stride = (static_cast<std::size_t>(Info.bmWidth) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> Padded(Stride * Info.bmHeight);
    HDC Screen = GetDC(nullptr);
    const int Lines =
        GetDIBits(Screen, Bitmap, 0, Info.bmHeight, Padded.data(), &Format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, Screen);
    if (Lines != Info.bmHeight)
        throw std::runtime_error("ReadPixels: cannot read the pixels");
    TPixels Pixels{Info.bmWidth, Info.bmHeight, {}};
    for (int Y = 0; Y < Info.bmHeight; ++Y)
        Pixels.BGR.insert(Pixels.BGR.end(), Padded.begin() + Y * Stride,
                          Padded.begin() + Y * Stride + Info.bmWidth * 3);
    return Pixels;
}

// The first pass fails on the first pixel that is white inside Target or not pure white outside
// it. Right and Bottom are exclusive, so the corners are read at Right - 1 and Bottom - 1: Left 10
// and Right 40 give columns 10 and 39. An empty Target has no inside, so only the white pass
// applies.
std::string CheckPicture(const TPixels& Pixels, const TRect& Target, const TQuadrants& Corners)
{
    for (int Y = 0; Y < Pixels.Height; ++Y)
        for (int X = 0; X < Pixels.Width; ++X) {
            const TRGB Seen = PixelAt(Pixels, X, Y);
            const bool White = Seen == TRGB{255, 255, 255};
            const bool Inside =
                X >= Target.Left && X < Target.Right && Y >= Target.Top && Y < Target.Bottom;
            if (Inside == White)
                return (Inside ? "pixel " : "margin pixel ") + Where(X, Y) + " is " + Named(Seen);
        }
    if (Target.Right <= Target.Left || Target.Bottom <= Target.Top)
        return {};
    const struct {
        const char* Name;
        int X, Y;
        TRGB Expected;
    } Checks[] = {
        {"top left", Target.Left, Target.Top, Corners.TopLeft},
        {"top right", Target.Right - 1, Target.Top, Corners.TopRight},
        {"bottom left", Target.Left, Target.Bottom - 1, Corners.BottomLeft},
        {"bottom right", Target.Right - 1, Target.Bottom - 1, Corners.BottomRight},
    };
    for (const auto& Check : Checks) {
        const TRGB Seen = PixelAt(Pixels, Check.X, Check.Y);
        if (!Near(Seen, Check.Expected))
            return std::string(Check.Name) + " corner " + Where(Check.X, Check.Y) + " is " +
                   Named(Seen) + ", not " + Named(Check.Expected);
    }
    return {};
}

// Passes a default TRect, which CheckPicture takes as an empty target, so that only its all-white
// pass applies.
std::string CheckBlank(const TPixels& Pixels) { return CheckPicture(Pixels, TRect{}, {}); }

}  // namespace sample
