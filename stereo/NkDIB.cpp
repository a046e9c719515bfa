#include "NkDIB.h"

#include "Errors.h"
#include "JPEGImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The part [From, To) of 0..Limit that a run of Size starting at Pos covers;
// empty when To <= From.
struct TSpan {
    std::int64_t From;
    std::int64_t To;
};

TSpan Clip(std::int64_t Pos, std::int64_t Size, std::int64_t Limit)
{
    return {std::max<std::int64_t>(Pos, 0), std::min(Pos + Size, Limit)};
}

std::int64_t StrideOf(std::int64_t Width) { return (Width * 3 + 3) / 4 * 4; }

}  // namespace

bool TNkDIB::CanHold(std::int64_t Width, std::int64_t Height)
{
    // One factor at a time, so that the products cannot overflow.
    return Width <= MaxPixelBytes / 3 && Height <= MaxPixelBytes &&
           StrideOf(Width) <= MaxPixelBytes / std::max<std::int64_t>(Height, 1);
}

void TNkDIB::SetSize(std::int64_t Width, std::int64_t Height)
{
    if (Width < 1 || Height < 1)
        throw ENkDIBInvalidSize("Bitmap size must be at least 1 x 1");
    if (!CanHold(Width, Height))
        throw ENkDIBInvalidSize("Bitmap too large");
    const std::int64_t stride = StrideOf(Width);

    // calloc: a large block comes from the system already zero, untouched, so
    // a bitmap that a failing draw leaves mostly unwritten costs little.
    auto* pixels =
        static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride * Height), 1));
    if (pixels == nullptr)
        throw std::bad_alloc();
    FPixels.reset(pixels);
    FWidth = static_cast<std::int32_t>(Width);
    FHeight = static_cast<std::int32_t>(Height);
    FStride = static_cast<std::size_t>(stride);
}

const std::uint8_t* TNkDIB::GetScanLine(std::int32_t Row) const
{
    if (Row < 0 || Row >= FHeight)
        throw ENkDIBPixelPositionRange("Scan line index out of range");
    return FPixels.get() + static_cast<std::size_t>(Row) * FStride;
}

std::uint8_t* TNkDIB::GetScanLine(std::int32_t Row)
{
    return const_cast<std::uint8_t*>(std::as_const(*this).GetScanLine(Row));
}

void TNkDIBCanvas::Draw(std::int32_t X, std::int32_t Y, const TJPEGImage& Picture,
                        const std::function<void()>& Ready)
{
    if (Picture.Empty())
        return;
    TSpan columns{}, rows{};
    // The whole image is decoded even when little of it shows, so that bad
    // data fail the draw wherever they lie.
    Picture.DecodeRows(
        [&](std::int32_t Row, const std::uint8_t* Pixels) {
            const std::int64_t y = std::int64_t{Y} + Row;
            if (y < rows.From || y >= rows.To || columns.To <= columns.From)
                return;
            std::memcpy(FTarget.GetScanLine(static_cast<std::int32_t>(y)) + columns.From * 3,
                        Pixels + (columns.From - X) * 3,
                        static_cast<std::size_t>(columns.To - columns.From) * 3);
        },
        [&] {
            if (Ready)
                Ready();
            columns = Clip(X, Picture.Width(), FTarget.Width());
            rows = Clip(Y, Picture.Height(), FTarget.Height());
        });
}

void TNkDIBCanvas::Draw(std::int32_t X, std::int32_t Y, const TNkDIB& Picture)
{
    const TSpan columns = Clip(X, Picture.Width(), FTarget.Width());
    const TSpan rows = Clip(Y, Picture.Height(), FTarget.Height());
    if (columns.To <= columns.From)
        return;
    for (std::int64_t y = rows.From; y < rows.To; ++y) {
        // memmove: the picture may be the target itself.
        std::memmove(FTarget.GetScanLine(static_cast<std::int32_t>(y)) + columns.From * 3,
                     Picture.GetScanLine(static_cast<std::int32_t>(y - Y)) + (columns.From - X) * 3,
                     static_cast<std::size_t>(columns.To - columns.From) * 3);
    }
}
