#pragma once
// TNkDIB: a 24-bit device-independent bitmap, three bytes a pixel (blue,
// green, red), rows padded to 4 bytes and addressed from the top.
// TNkDIBCanvas draws pictures into one, unscaled and clipped.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

class TJPEGImage;

class TNkDIB {
public:
    // Above the side-by-side pair of two 40-megapixel views, far below the 25 GB
    // that two views whose frame headers claim 65,535 x 65,535 would ask for:
    // a bitmap is zero-filled before a view is drawn into it, so this bounds
    // what a few bytes of a file can make a request allocate.
    static constexpr std::int64_t MaxPixelBytes = std::int64_t{1} << 28;

    // Whether a bitmap of Width x Height, rows padded, stays within MaxPixelBytes.
    static bool CanHold(std::int64_t Width, std::int64_t Height);

    // Pixel memory of Width x Height, all bytes zero. Raises ENkDIBInvalidSize
    // for a width or height below 1 and for a size too large to hold.
    void SetSize(std::int64_t Width, std::int64_t Height);

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }

    // Row Row counted from the top; ENkDIBPixelPositionRange outside 0..Height-1.
    std::uint8_t* GetScanLine(std::int32_t Row);
    const std::uint8_t* GetScanLine(std::int32_t Row) const;

    // The pixel block, rows from the top, each Stride() bytes apart.
    std::uint8_t* Pixels() { return FPixels.get(); }
    const std::uint8_t* Pixels() const { return FPixels.get(); }
    std::size_t Stride() const { return FStride; }

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::size_t FStride = 0;
    struct TFree {
        void operator()(std::uint8_t* Block) const { std::free(Block); }
    };
    std::unique_ptr<std::uint8_t[], TFree> FPixels;
};

class TNkDIBCanvas {
public:
    explicit TNkDIBCanvas(TNkDIB& Target) : FTarget(Target) {}

    // Draw the picture with its top-left corner at (X, Y), clipped to the
    // bitmap. An empty picture draws nothing. A JPEG picture is decoded in
    // full (EJPEG on a decoding error), its rows straight into the bitmap;
    // Ready, when given, is called before the first row, once the decoder
    // has taken in the picture's scans, and may size the bitmap only then.
    void Draw(std::int32_t X, std::int32_t Y, const TJPEGImage& Picture,
              const std::function<void()>& Ready = {});
    void Draw(std::int32_t X, std::int32_t Y, const TNkDIB& Picture);

private:
    TNkDIB& FTarget;
};
