#pragma once
// The bitmap the shell's thumbnail is drawn into: a GDI DIB section of 24 bits
// a pixel. A bitmap given a new size is freshly made and white all over, as a
// new bitmap on the platform is; a width or height of 0 leaves it empty.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>

class TNkDIB;
struct TRect;

struct TGdiObjectDeleter {
    void operator()(HGDIOBJ Object) const { DeleteObject(Object); }
};
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TGdiObjectDeleter>;

class TBitmap;

// A drawing surface on a bitmap; the bitmap is selected into a memory device
// context only while the canvas lives.
class TCanvas {
public:
    explicit TCanvas(TBitmap& Bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The whole picture scaled into Rect: rows and columns are dropped or
    // repeated, nothing is smoothed. An absent picture or an empty rectangle
    // draws nothing.
    void StretchDraw(const TRect& Rect, const TNkDIB* Picture);

private:
    HDC FHandle;
    HGDIOBJ FPrevious;
};

class TBitmap {
public:
    TBitmap() = default;

    // Negative sizes and bitmaps GDI cannot make raise.
    void SetWidth(std::int32_t Value);
    void SetHeight(std::int32_t Value);
    std::int32_t GetWidth() const { return FWidth; }
    std::int32_t GetHeight() const { return FHeight; }
    bool Empty() const { return !FHandle; }
    HBITMAP GetHandle() const { return FHandle.get(); }
    TCanvas GetCanvas() { return TCanvas(*this); }

private:
    void Resize(std::int32_t Width, std::int32_t Height);

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    TBitmapHandle FHandle;
};
