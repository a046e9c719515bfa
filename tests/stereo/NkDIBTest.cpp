/*
 * Tests TNkDIB, a bitmap of 3 bytes per pixel whose rows are padded to multiples of four bytes and
 * counted from the top. It also tests TNkDIBCanvas::Draw, which copies a bitmap or a decoded
 * TJPEGImage unscaled at an offset and clips whatever falls outside the target. ExpectDrawn checks
 * every target byte, padding included, against the source shifted by the offset, with zero where
 * nothing was drawn.
 */
#include "Errors.h"
#include "JPEGImage.h"
#include "JpegEncode.h"
#include "NkDIB.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Target pixel (x, y) as an unscaled draw at (X, Y) must leave it: the
// source's pixel (x - X, y - Y) where that exists, else untouched (zero).
// Pixel(sx, sy, c) gives byte c of a source pixel.
void ExpectDrawn(const TNkDIB& Target, int X, int Y, int SourceWidth, int SourceHeight,
                 const std::function<std::uint8_t(int, int, int)>& Pixel)
{
    for (int y = 0; y < Target.Height(); ++y) {
        const std::uint8_t* row = Target.GetScanLine(y);
        for (int x = 0; x < Target.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int sx = x - X;
                const int sy = y - Y;
                const bool inside = sx >= 0 && sx < SourceWidth && sy >= 0 && sy < SourceHeight;
                ASSERT_EQ(row[x * 3 + c], inside ? Pixel(sx, sy, c) : 0)
                    << "draw at (" << X << ", " << Y << "), pixel (" << x << ", " << y << ") byte "
                    << c;
            }
        // The padding bytes past Width * 3 must stay zero, so a draw never touches them.
        for (std::size_t p = static_cast<std::size_t>(Target.Width()) * 3; p < Target.Stride(); ++p)
            ASSERT_EQ(row[p], 0) << "padding of row " << y;
    }
}

}  // namespace

TEST(NkDIB, RowsArePaddedToFourBytesAndAddressedFromTheTop)
{
    // Stride is Width * 3 rounded up to a multiple of four: 1 gives 3 then 4, 5 gives 15 then 16,
    // and 7 gives 21 then 24.
    struct {
        int Width;
        std::size_t Stride;
    } const cases[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}, {7, 24}};
    for (const auto& c : cases) {
        TNkDIB dib;
        dib.SetSize(c.Width, 3);
        EXPECT_EQ(dib.Width(), c.Width);
        EXPECT_EQ(dib.Height(), 3);
        EXPECT_EQ(dib.Stride(), c.Stride) << "width " << c.Width;
        EXPECT_EQ(dib.GetScanLine(0), dib.Pixels());
        EXPECT_EQ(dib.GetScanLine(2), dib.Pixels() + 2 * c.Stride);
        // Rows outside 0 to Height - 1 throw.
        EXPECT_THROW(dib.GetScanLine(-1), ENkDIBPixelPositionRange);
        EXPECT_THROW(dib.GetScanLine(3), ENkDIBPixelPositionRange);
    }
}

TEST(NkDIB, RefusesSizesBelowOnePixelAndSizesTooLargeToHold)
{
    // Each case has a side below one pixel, or a product too large to hold.
    const std::int64_t cases[][2] = {{0, 1},         {1, 0},          {-1, 5},
                                     {5, -1},        {131070, 65535}, {65535, 65535},
                                     {INT64_MAX, 1}, {1, INT64_MAX},  {INT64_MAX, INT64_MAX}};
    for (const auto& c : cases) {
        TNkDIB dib;
        EXPECT_THROW(dib.SetSize(c[0], c[1]), ENkDIBInvalidSize) << c[0] << " x " << c[1];
        // A refused size leaves the bitmap empty.
        EXPECT_EQ(dib.Width(), 0);
    }
}

TEST(NkDIBCanvas, DrawsABitmapUnscaledAndClipped)
{
    TNkDIB source;
    source.SetSize(4, 3);
    // 1 + x * 16 + y * 4 + c is at least 1 and at most 59 here, and it differs for every byte, so
    // no source byte can pass for the zero background.
    const auto pixel = [](int x, int y, int c) {
        return static_cast<std::uint8_t>(1 + x * 16 + y * 4 + c);
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                source.GetScanLine(y)[x * 3 + c] = pixel(x, y, c);

    // The offsets cover partial overlaps on each side, plus draws that miss entirely: (5, 0) to
    // the right, (-4, 0) to the left and (0, -3) above.
    const int offsets[][2] = {{0, 0}, {1, 1}, {-2, -1}, {3, 2}, {-3, 3}, {5, 0}, {-4, 0}, {0, -3}};
    for (const auto& o : offsets) {
        TNkDIB target;
        target.SetSize(5, 4);
        TNkDIBCanvas(target).Draw(o[0], o[1], source);
        ExpectDrawn(target, o[0], o[1], 4, 3, pixel);
    }
}

TEST(NkDIBCanvas, DrawsAJpegPictureUnscaledAndClipped)
{
    const fixture::Bytes jpeg = fixture::EncodeJpeg(fixture::Pattern(20, 10, 4));
    // The fixture's decoder gives the pixels the canvas is expected to draw.
    const fixture::Decoded expected = fixture::DecodeJpeg(jpeg);
    TMemoryStream stream(jpeg);
    TJPEGImage picture;
    picture.LoadFromStream(stream, 0);

    const int offsets[][2] = {{-3, 2}, {0, 0}, {-15, -8}, {7, -4}};
    for (const auto& o : offsets) {
        TNkDIB target;
        target.SetSize(12, 6);
        TNkDIBCanvas(target).Draw(o[0], o[1], picture);
        ExpectDrawn(target, o[0], o[1], 20, 10,
                    [&](int x, int y, int c) { return expected.Row(y)[x * 3 + c]; });
    }
}

TEST(NkDIBCanvas, AnEmptyPictureDrawsNothing)
{
    // Loading an empty stream is expected to leave an empty picture without throwing.
    TMemoryStream stream({});
    TJPEGImage empty;
    empty.LoadFromStream(stream, 0);
    TNkDIB target;
    target.SetSize(2, 2);
    TNkDIBCanvas canvas(target);
    canvas.Draw(0, 0, empty);
    canvas.Draw(0, 0, TNkDIB());
    // A 0 x 0 source makes every expected byte zero, so neither draw may change the target.
    ExpectDrawn(target, 0, 0, 0, 0, [](int, int, int) { return std::uint8_t{0}; });
}
