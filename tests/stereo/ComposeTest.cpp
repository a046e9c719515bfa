/*
 * Checks TBinocle's stereo pictures: MakeAnaglyph mixes two bitmaps pixel by pixel, and Compose
 * reads a multi-picture file from a stream and returns a composed bitmap or null. Pair writes such
 * a file from fixture JPEG views that carry disparity attributes and parallax shifts. Crop, Beside
 * and Anaglyph build the expected pixels on their own from libjpeg decodes, and ExpectPicture
 * compares them row by row. Compose runs through modes 0 (left beside right), 1 (right beside
 * left) and 2 (anaglyph), swapped views, disabled parallax, previews, a single view, a duplicated
 * entry and inputs that yield nothing.
 */
#include "Binocle.h"
#include "Errors.h"
#include "NkDIB.h"

#include "JpegEncode.h"
#include "Mpo.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// Writes every byte of each row up to Stride, padding included, as Seed + 31 per row + 7 per byte,
// wrapped to 8 bits. With Seed 0xEE, row 1 and byte 9, that is 238 + 31 + 63 = 332, stored as 76.
void Fill(TNkDIB& Dib, std::uint8_t Seed)
{
    for (std::int32_t y = 0; y < Dib.Height(); ++y)
        for (std::size_t p = 0; p < Dib.Stride(); ++p)
            Dib.GetScanLine(y)[p] = static_cast<std::uint8_t>(Seed + y * 31 + p * 7);
}

}  // namespace

TEST(MakeAnaglyph, TakesRedFromTheLeftAndGreenAndBlueFromTheRight)
{
    TNkDIB dest, left, right;
    for (TNkDIB* d : {&dest, &left, &right})
        d->SetSize(1, 1);
    // Bytes lie in blue, green, red order, so the result should take blue 150 and green 100 from
    // the right view and red 200 from the left.
    const std::uint8_t l[3] = {10, 20, 200}, r[3] = {150, 100, 5};  // blue, green, red
    std::copy(l, l + 3, left.GetScanLine(0));
    std::copy(r, r + 3, right.GetScanLine(0));
    TBinocle::MakeAnaglyph(dest, left, right);
    const std::uint8_t* d = dest.GetScanLine(0);
    EXPECT_EQ(d[0], 150);
    EXPECT_EQ(d[1], 100);
    EXPECT_EQ(d[2], 200);
}

TEST(MakeAnaglyph, LoopsOverTheTargetOnlyAndLeavesItsPaddingAlone)
{
    TNkDIB dest, left, right;
    dest.SetSize(3, 2);  // 9 bytes of pixels, 3 of padding a row
    // Both sources exceed the target in each direction, so only the target's 3 x 2 pixels decide
    // what is read and written.
    left.SetSize(5, 3);
    right.SetSize(6, 4);
    Fill(dest, 0xEE);
    Fill(left, 1);
    Fill(right, 2);
    TBinocle::MakeAnaglyph(dest, left, right);
    for (std::int32_t y = 0; y < 2; ++y) {
        const std::uint8_t* d = dest.GetScanLine(y);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(d[x * 3], right.GetScanLine(y)[x * 3]);
            EXPECT_EQ(d[x * 3 + 1], right.GetScanLine(y)[x * 3 + 1]);
            EXPECT_EQ(d[x * 3 + 2], left.GetScanLine(y)[x * 3 + 2]);
        }
        // Bytes 9 up to Stride lie outside the pixels and must still hold Fill's pattern, which
        // shows the mix stops at Width * 3.
        for (std::size_t p = 9; p < dest.Stride(); ++p)
            EXPECT_EQ(d[p], static_cast<std::uint8_t>(0xEE + y * 31 + p * 7))
                << "padding byte " << p;
    }
}

TEST(MakeAnaglyph, RefusesASourceSmallerThanTheTarget)
{
    TNkDIB dest, big, narrow, low;
    dest.SetSize(4, 4);
    big.SetSize(4, 4);
    narrow.SetSize(3, 4);
    low.SetSize(4, 3);
    // A source narrower or lower than the target throws ENkDIBPixelPositionRange, whether it is
    // passed as the left view or the right one.
    EXPECT_THROW(TBinocle::MakeAnaglyph(dest, narrow, big), ENkDIBPixelPositionRange);
    EXPECT_THROW(TBinocle::MakeAnaglyph(dest, big, narrow), ENkDIBPixelPositionRange);
    EXPECT_THROW(TBinocle::MakeAnaglyph(dest, big, low), ENkDIBPixelPositionRange);
}

namespace {

using fixture::Bytes;

fixture::MpoImage Image(const Bytes& Jpeg, std::uint32_t Attribute, std::uint32_t Number,
                        const Bytes& Preview, std::optional<fixture::Ratio> ShiftX,
                        std::optional<fixture::Ratio> ShiftY)
{
    return {Jpeg, Attribute, Number, Preview, ShiftX, ShiftY, {}, ""};
}

// A stereo file: two disparity images of 64 x 48 with previews of 16 x 12.
// The left view is shifted down by 10 % of its height (4.8 -> 5 on the full
// image, 1.2 -> 1 on the preview), the right one left by 25 % of its width.
struct Pair {
    Bytes LeftFull = fixture::EncodeJpeg(fixture::Pattern(64, 48, 1));
    Bytes RightFull = fixture::EncodeJpeg(fixture::Pattern(64, 48, 2), true);
    Bytes LeftPreview = fixture::EncodeJpeg(fixture::Pattern(16, 12, 3));
    Bytes RightPreview = fixture::EncodeJpeg(fixture::Pattern(16, 12, 4));
    fixture::Ratio LeftShiftY{10, 1};
    fixture::Ratio RightShiftX{-25, 1};

    // The left view is entry 1, the representative disparity image, with only a vertical shift.
    // The right view is entry 2, with only a horizontal shift. Each view carries its own preview.
    Bytes Write() const
    {
        fixture::Mpo mpo;
        mpo.Images = {
            Image(LeftFull, fixture::AttrRepresentativeDisparity, 1, LeftPreview, {}, LeftShiftY),
            Image(RightFull, fixture::AttrDisparity, 2, RightPreview, RightShiftX, {})};
        return fixture::WriteMpo(mpo).Data;
    }
};

// The expected pixels of one view cropped to Area: pixel (u, v) is the view's
// (u + Area.Left - Offset.X, v + Area.Top - Offset.Y), decoded by libjpeg.
fixture::Decoded Crop(const Bytes& Jpeg, TPoint Offset, TRect Area)
{
    // For the right view at offset (-16, 0) with Area left 0, picture column 0 comes from view
    // column 0 - (-16) = 16. For the left view at (0, 5) with Area top 5, picture row 0 comes from
    // view row 0.
    const fixture::Decoded view = fixture::DecodeJpeg(Jpeg);
    fixture::Decoded crop{Area.Right - Area.Left, Area.Bottom - Area.Top, {}};
    for (int v = 0; v < crop.Height; ++v) {
        const std::uint8_t* row = view.Row(v + Area.Top - Offset.Y) + (Area.Left - Offset.X) * 3;
        crop.BGR.insert(crop.BGR.end(), row, row + crop.Width * 3);
    }
    return crop;
}

// Each output row is First's row followed by Second's, so Second needs at least First's height.
fixture::Decoded Beside(const fixture::Decoded& First, const fixture::Decoded& Second)
{
    fixture::Decoded both{First.Width + Second.Width, First.Height, {}};
    for (int y = 0; y < First.Height; ++y) {
        both.BGR.insert(both.BGR.end(), First.Row(y), First.Row(y) + First.Width * 3);
        both.BGR.insert(both.BGR.end(), Second.Row(y), Second.Row(y) + Second.Width * 3);
    }
    return both;
}

fixture::Decoded Anaglyph(const fixture::Decoded& Left, const fixture::Decoded& Right)
{
    // Copying Right keeps its blue and green bytes. Every third byte from index 2 is red in BGR
    // order and is taken from Left, matching MakeAnaglyph.
    fixture::Decoded mixed = Right;
    for (std::size_t p = 2; p < mixed.BGR.size(); p += 3)
        mixed.BGR[p] = Left.BGR[p];
    return mixed;
}

// Only Width * 3 bytes of each scan line are compared, so row padding is ignored. A failed ASSERT
// leaves this helper only, and the caller goes on to its next case.
void ExpectPicture(const std::unique_ptr<TNkDIB>& Picture, const fixture::Decoded& Expected,
                   const char* What)
{
    ASSERT_NE(Picture, nullptr) << What;
    ASSERT_EQ(Picture->Width(), Expected.Width) << What;
    ASSERT_EQ(Picture->Height(), Expected.Height) << What;
    for (int y = 0; y < Expected.Height; ++y)
        ASSERT_EQ(0, std::memcmp(Picture->GetScanLine(y), Expected.Row(y),
                                 static_cast<std::size_t>(Expected.Width) * 3))
            << What << ": row " << y;
}

std::unique_ptr<TNkDIB> Compose(const Bytes& File, std::int32_t Mode, bool UseThumbnail = false,
                                bool SwapLR = false, bool DisableParallax = false)
{
    TMemoryStream stream(File);
    stream.Seek(5);  // Compose positions the stream itself
    TBinocle reader;
    reader.RenderingMode = Mode;
    reader.SwapLR = SwapLR;
    reader.DisableMPOParallax = DisableParallax;
    return reader.Compose(stream, UseThumbnail);
}

}  // namespace

TEST(Compose, CropsBothViewsToTheirCommonAreaInEveryRendering)
{
    const Pair pair;
    const Bytes file = pair.Write();
    // Full images: left at (0, 5), right at (-16, 0), common area (0, 5)-(48, 48).
    const TRect area{0, 5, 48, 48};
    // The left view spans x 0 to 64 and y 5 to 53, and the right spans x -16 to 48 and y 0 to 48,
    // so they meet in x 0 to 48, y 5 to 48. The previews span x 0 to 16, y 1 to 13 and x -4 to 12,
    // y 0 to 12.
    const auto left = Crop(pair.LeftFull, {0, 5}, area);
    const auto right = Crop(pair.RightFull, {-16, 0}, area);
    // Previews: left at (0, 1), right at (-4, 0), common area (0, 1)-(12, 12).
    const TRect previewArea{0, 1, 12, 12};
    const auto leftPreview = Crop(pair.LeftPreview, {0, 1}, previewArea);
    const auto rightPreview = Crop(pair.RightPreview, {-4, 0}, previewArea);
    // No shift: the whole of both.
    const auto leftWhole = Crop(pair.LeftFull, {0, 0}, {0, 0, 64, 48});
    const auto rightWhole = Crop(pair.RightFull, {0, 0}, {0, 0, 64, 48});

    // Every Compose runs while the array is built, before any check. Swapping exchanges the views
    // in both layouts, and disabled parallax leaves both views uncropped.
    struct {
        const char* What;
        std::unique_ptr<TNkDIB> Picture;
        fixture::Decoded Expected;
    } const cases[] = {
        {"parallel", Compose(file, 0), Beside(left, right)},
        {"cross", Compose(file, 1), Beside(right, left)},
        {"anaglyph", Compose(file, 2), Anaglyph(left, right)},
        {"parallel, views swapped", Compose(file, 0, false, true), Beside(right, left)},
        {"anaglyph, views swapped", Compose(file, 2, false, true), Anaglyph(right, left)},
        {"parallel, no parallax", Compose(file, 0, false, false, true),
         Beside(leftWhole, rightWhole)},
        {"parallel from the previews", Compose(file, 0, true), Beside(leftPreview, rightPreview)},
        {"anaglyph from the previews", Compose(file, 2, true), Anaglyph(leftPreview, rightPreview)},
    };
    for (const auto& c : cases)
        ExpectPicture(c.Picture, c.Expected, c.What);
}

// The lone entry carries both shifts, yet its whole picture comes back uncropped. This holds for
// modes 3 and -1, which give a pair no picture, and with or without swapping.
TEST(Compose, ASingleViewIsThePictureWholeWhateverTheMode)
{
    const Pair pair;
    fixture::Mpo mpo;
    mpo.Images.push_back(Image(pair.LeftFull, fixture::AttrDisparity, 1, pair.LeftPreview,
                               pair.RightShiftX, pair.LeftShiftY));
    const Bytes file = fixture::WriteMpo(mpo).Data;
    const auto whole = Crop(pair.LeftFull, {0, 0}, {0, 0, 64, 48});
    for (const std::int32_t mode : {0, 1, 2, 3, -1})
        for (const bool swap : {false, true})
            ExpectPicture(Compose(file, mode, false, swap), whole,
                          swap ? "single view, swapped" : "single view");
    ExpectPicture(Compose(file, 0, true), Crop(pair.LeftPreview, {0, 0}, {0, 0, 16, 12}),
                  "single preview");
}

// Both views are the one decoded entry, and the expectations show no crop. Parallel mode shows it
// twice, and an anaglyph of a view with itself is that view.
TEST(Compose, OneEntryAsBothViewsShowsItTwice)
{
    const Pair pair;
    fixture::Mpo mpo;
    // Equal individual numbers: the first entry is both views, the second is dropped.
    mpo.Images.push_back(Image(pair.LeftFull, fixture::AttrDisparity, 5, {}, {}, pair.LeftShiftY));
    mpo.Images.push_back(Image(pair.RightFull, fixture::AttrDisparity, 5, {}, {}, {}));
    const Bytes file = fixture::WriteMpo(mpo).Data;
    const auto whole = Crop(pair.LeftFull, {0, 0}, {0, 0, 64, 48});
    ExpectPicture(Compose(file, 0), Beside(whole, whole), "parallel");
    ExpectPicture(Compose(file, 2), whole, "anaglyph");
}

TEST(Compose, GivesNoPictureWhenTheFileYieldsNone)
{
    const Pair sound;
    Pair apart;  // the right view pushed a whole width to the right: no overlap
    // A shift of +100 % of 64 puts the right view at x 64 to 128, while the left view spans x 0 to
    // 64, so the overlap is zero columns wide.
    apart.RightShiftX = {100, 1};
    Pair undecodable;  // its header reads, its scan refers to a missing table
    undecodable.RightFull = fixture::WithUndefinedHuffmanTable(undecodable.RightFull);
    Pair badPreview;  // a preview that is no JPEG image
    badPreview.LeftPreview = Bytes(40, 0x5A);

    struct {
        const char* What;
        std::unique_ptr<TNkDIB> Picture;
    } const cases[] = {
        {"no MP index", Compose(fixture::EncodeJpeg(fixture::Pattern(16, 16, 0)), 0)},
        {"no JPEG file at all", Compose(Bytes(100, 0), 0)},
        {"an empty file", Compose({}, 0)},
        {"rendering mode 3", Compose(sound.Write(), 3)},
        {"rendering mode -1", Compose(sound.Write(), -1)},
        {"views that do not overlap", Compose(apart.Write(), 0)},
        {"a view that does not decode", Compose(undecodable.Write(), 0)},
        {"a view whose preview does not load", Compose(badPreview.Write(), 1, true)},
    };
    // Each of these inputs returns a null picture instead of throwing; a throw would already fail
    // the test while the array is built.
    for (const auto& c : cases)
        EXPECT_EQ(c.Picture, nullptr) << c.What;
}
