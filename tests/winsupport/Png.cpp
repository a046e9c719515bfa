/*
 * Writes PNG files through the Windows Imaging Component. The pixel-block WritePng checks its
 * arguments, initialises COM for the length of the call and feeds one 24-bit BGR frame through a
 * factory, a stream, an encoder and a frame; Check turns each failed HRESULT into
 * std::runtime_error. The bitmap overload reads a bitmap as a top-down, 4-byte-aligned 24-bit
 * block and hands it to the first overload. WriteWindowPng copies the screen area under a window
 * into a new bitmap and hands that to the second. The small classes release a GDI handle or the
 * COM initialisation when their scope ends.
 */
#include "WinTestSupport.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <stdexcept>
#include <string>

using Microsoft::WRL::ComPtr;

namespace wintest {
namespace {

void Check(HRESULT Result, const char* What)
{
    // The message names the failed step and gives the HRESULT as an unsigned decimal number.
    if (FAILED(Result))
        throw std::runtime_error(std::string("WritePng: ") + What + " failed, HRESULT " +
                                 std::to_string(static_cast<unsigned long>(Result)));
}

// COM stays initialised on this thread for as long as the PNG is written.
class TComScope {
public:
    TComScope() : Result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope()
    {
        // Only a successful initialisation, S_FALSE included, is balanced by CoUninitialize, so a
        // thread already set up in another apartment mode is left as it was.
        if (SUCCEEDED(Result))
            CoUninitialize();
    }

private:
    HRESULT Result;
};

class TScreenDC {
public:
    TScreenDC() : Handle(GetDC(nullptr)) {}
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    ~TScreenDC() { ReleaseDC(nullptr, Handle); }
    HDC Handle;
};

class TMemoryDC {
public:
    explicit TMemoryDC(HDC Compatible) : Handle(CreateCompatibleDC(Compatible)) {}
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    ~TMemoryDC() { DeleteDC(Handle); }
    HDC Handle;
};

class TBitmap {
public:
    explicit TBitmap(HBITMAP Bitmap) : Handle(Bitmap) {}
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap() { DeleteObject(Handle); }
    HBITMAP Handle;
};

}  // namespace

void WritePng(const std::wstring& Path, int Width, int Height, const std::uint8_t* Pixels,
              int Stride)
{
    // Each row must hold three bytes per pixel, so a width of 5 needs a stride of at least 15.
    if (Width <= 0 || Height <= 0 || Stride < Width * 3)
        throw std::runtime_error("WritePng: bad pixel block");
    // Declared before every COM pointer, so those pointers are released before COM is
    // uninitialised.
    TComScope Com;
    ComPtr<IWICImagingFactory> Factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&Factory)),
          "creating the imaging factory");
    ComPtr<IWICStream> Stream;
    Check(Factory->CreateStream(&Stream), "creating the stream");
    Check(Stream->InitializeFromFilename(Path.c_str(), GENERIC_WRITE), "opening the file");
    ComPtr<IWICBitmapEncoder> Encoder;
    Check(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &Encoder),
          "creating the encoder");
    Check(Encoder->Initialize(Stream.Get(), WICBitmapEncoderNoCache), "starting the encoder");
    ComPtr<IWICBitmapFrameEncode> Frame;
    Check(Encoder->CreateNewFrame(&Frame, nullptr), "creating the frame");
    Check(Frame->Initialize(nullptr), "starting the frame");
    Check(Frame->SetSize(static_cast<UINT>(Width), static_cast<UINT>(Height)), "sizing the frame");
    WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one the encoder supports,
    // so the result is checked here and not assumed.
    Check(Frame->SetPixelFormat(&Format), "setting the pixel format");
    if (Format != GUID_WICPixelFormat24bppBGR)
        throw std::runtime_error("WritePng: the encoder refuses 24-bit BGR pixels");
    // The buffer size passed is stride times height, which counts the last row's padding too.
    Check(Frame->WritePixels(static_cast<UINT>(Height), static_cast<UINT>(Stride),
                             static_cast<UINT>(Stride) * static_cast<UINT>(Height),
                             const_cast<BYTE*>(Pixels)),
          "writing the pixels");
    // The frame is committed before the encoder, and the file is complete only after both commits.
    Check(Frame->Commit(), "finishing the frame");
    Check(Encoder->Commit(), "finishing the file");
}

void WritePng(const std::wstring& Path, HBITMAP Bitmap)
{
    BITMAP Info{};
    if (GetObjectW(Bitmap, sizeof Info, &Info) == 0)
        throw std::runtime_error("WritePng: no bitmap");
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof Format.bmiHeader;
    Format.bmiHeader.biWidth = Info.bmWidth;
    // A negative height makes GetDIBits return rows from the top, the order the pixel-block
    // WritePng expects.
    Format.bmiHeader.biHeight = -Info.bmHeight;  // rows from the top
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 24;
    Format.bmiHeader.biCompression = BI_RGB;
    // Each row of a device-independent bitmap is padded to a multiple of 4 bytes: a width of 5
    // gives 15 bytes, rounded up to 16.
    const int Stride = (Info.bmWidth * 3 + 3) & ~3;
    std::vector<std::uint8_t> Pixels(static_cast<size_t>(Stride) * Info.bmHeight);
    TScreenDC Screen;
    // GetDIBits returns the number of lines it copied, and anything short of the full height
    // counts as a failure.
    if (GetDIBits(Screen.Handle, Bitmap, 0, static_cast<UINT>(Info.bmHeight), Pixels.data(),
                  &Format, DIB_RGB_COLORS) != Info.bmHeight)
        throw std::runtime_error("WritePng: cannot read the bitmap's pixels");
    WritePng(Path, Info.bmWidth, Info.bmHeight, Pixels.data(), Stride);
}

void WriteWindowPng(const std::wstring& Path, HWND Window)
{
    RECT Area{};
    if (!GetWindowRect(Window, &Area))
        throw std::runtime_error("WriteWindowPng: no window");
    const int Width = Area.right - Area.left;
    const int Height = Area.bottom - Area.top;
    TScreenDC Screen;
    // The bitmap is compatible with the screen, so it takes the screen's colour format; it becomes
    // 24-bit only when it is written.
    TBitmap Shot(CreateCompatibleBitmap(Screen.Handle, Width, Height));
    {
        // The inner scope deletes the memory DC before the bitmap is written.
        TMemoryDC Memory(Screen.Handle);
        // The old object is selected back before the DC is deleted, so the bitmap sits in no DC
        // when GetDIBits reads it later.
        const HGDIOBJ Old = SelectObject(Memory.Handle, Shot.Handle);
        // The copy is taken from the window's area in screen coordinates, so anything covering the
        // window is captured too.
        const bool Copied = BitBlt(Memory.Handle, 0, 0, Width, Height, Screen.Handle, Area.left,
                                   Area.top, SRCCOPY) != 0;
        SelectObject(Memory.Handle, Old);
        if (!Copied)
            throw std::runtime_error("WriteWindowPng: cannot copy the screen");
    }
    WritePng(Path, Shot.Handle);
}

}  // namespace wintest
