/*
 * Makes the 24-bit top-down DIB sections behind TBitmap and draws TNkDIB pictures into them.
 * Resize builds the new section completely before swapping it in, so a throw leaves the old bitmap
 * and its size untouched. TCanvas keeps the bitmap selected into a memory DC for its own lifetime,
 * and StretchDraw copies the picture's rows into it through GDI scaling.
 */
#include "Bitmap.h"

#include "Errors.h"
#include "Geometry.h"
#include "NkDIB.h"

#include <cstring>

namespace {

BITMAPINFO TopDown24(std::int32_t Width, std::int32_t Height)
{
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;  // rows from the top
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 24;
    Info.bmiHeader.biCompression = BI_RGB;
    return Info;
}

}  // namespace

void TBitmap::SetWidth(std::int32_t Value) { Resize(Value, FHeight); }

void TBitmap::SetHeight(std::int32_t Value) { Resize(FWidth, Value); }

void TBitmap::Resize(std::int32_t Width, std::int32_t Height)
{
    if (Width < 0 || Height < 0)
        throw Exception("Invalid bitmap size");
    TBitmapHandle Handle;
    // A zero width or height creates no section, so Handle stays empty and the bitmap reports
    // Empty.
    if (Width > 0 && Height > 0) {
        const BITMAPINFO Info = TopDown24(Width, Height);
        void* Bits = nullptr;
        Handle.reset(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
        if (!Handle)
            throw Exception("Cannot create bitmap");
        // DIB rows are padded to a multiple of 4 bytes. For example, a width of 5 gives 15 bytes,
        // which rounds up to 16.
        const std::size_t Stride = (static_cast<std::size_t>(Width) * 3 + 3) & ~std::size_t{3};
        std::memset(Bits, 0xFF, Stride * static_cast<std::size_t>(Height));
    }
    FHandle = std::move(Handle);
    FWidth = Width;
    FHeight = Height;
}

TCanvas::TCanvas(TBitmap& Bitmap) : FHandle(CreateCompatibleDC(nullptr)), FPrevious(nullptr)
{
    if (!FHandle)
        throw Exception("Cannot create canvas");
    // An empty bitmap is never selected, and FPrevious stays null, so the destructor has nothing
    // to restore.
    if (!Bitmap.Empty())
        FPrevious = SelectObject(FHandle, Bitmap.GetHandle());
}

TCanvas::~TCanvas()
{
    // Putting the DC's original object back releases the bitmap from the DC before the DC is
    // deleted.
    if (FPrevious)
        SelectObject(FHandle, FPrevious);
    DeleteDC(FHandle);
}

void TCanvas::StretchDraw(const TRect& Rect, const TNkDIB* Picture)
{
    if (!Picture || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
        return;
    const std::int32_t Width = Picture->Width();
    const std::int32_t Height = Picture->Height();
    const std::size_t Stride = (static_cast<std::size_t>(Width) * 3 + 3) & ~std::size_t{3};
    // StretchDIBits reads rows with the same 4-byte padding, so a picture with any other stride is
    // refused instead of being drawn skewed.
    if (Width < 1 || Height < 1 || Picture->Stride() != Stride)
        throw Exception("Picture cannot be drawn");
    const BITMAPINFO Info = TopDown24(Width, Height);
    const int Previous = SetStretchBltMode(FHandle, COLORONCOLOR);
    const int Lines =
        StretchDIBits(FHandle, Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top,
                      0, 0, Width, Height, Picture->Pixels(), &Info, DIB_RGB_COLORS, SRCCOPY);
    // The previous mode is restored before the result is checked, so a failed draw still leaves
    // the DC as it found it.
    SetStretchBltMode(FHandle, Previous);
    if (Lines == 0 || Lines == static_cast<int>(GDI_ERROR))
        throw Exception("Picture cannot be drawn");
}
