#include "Binocle.h"

#include "Errors.h"
#include "JPEGImage.h"
#include "NkDIB.h"

namespace {

// One view cropped to the common area: a W x H bitmap that the view's
// picture, drawn at its offset, covers whole. It is made once the decoder
// has taken in the picture's scans, so that scans it refuses cost no bitmap.
std::unique_ptr<TNkDIB> CropView(const TJPEGImage& Picture, TPoint Offset, const TRect& Area,
                                 std::int64_t W, std::int64_t H)
{
    auto view = std::make_unique<TNkDIB>();
    TNkDIBCanvas(*view).Draw(Offset.X - Area.Left, Offset.Y - Area.Top, Picture,
                             [&] { view->SetSize(W, H); });
    return view;
}

std::unique_ptr<TNkDIB> SideBySide(const TNkDIB& First, const TNkDIB& Second)
{
    auto result = std::make_unique<TNkDIB>();
    result->SetSize(std::int64_t{2} * First.Width(), First.Height());
    TNkDIBCanvas canvas(*result);
    canvas.Draw(0, 0, First);
    canvas.Draw(First.Width(), 0, Second);
    return result;
}

}  // namespace

void TBinocle::MakeAnaglyph(TNkDIB& Dest, const TNkDIB& Left, const TNkDIB& Right)
{
    // GetScanLine checks the rows; the byte loop needs the widths checked.
    if (Left.Width() < Dest.Width() || Right.Width() < Dest.Width())
        throw ENkDIBPixelPositionRange("Anaglyph source narrower than its target");
    const std::size_t rowBytes = static_cast<std::size_t>(Dest.Width()) * 3;
    for (std::int32_t y = 0; y < Dest.Height(); ++y) {
        std::uint8_t* dest = Dest.GetScanLine(y);
        const std::uint8_t* left = Left.GetScanLine(y);
        const std::uint8_t* right = Right.GetScanLine(y);
        for (std::size_t p = 0; p < rowBytes; p += 3) {
            dest[p] = right[p];          // blue
            dest[p + 1] = right[p + 1];  // green
            dest[p + 2] = left[p + 2];   // red
        }
    }
}

std::unique_ptr<TNkDIB> TBinocle::Compose(TStream& Stream, bool UseThumbnail) const
{
    // Released on every path: the view bitmaps that did not become the
    // result, and the entries, once each also when both views are one entry.
    std::unique_ptr<TNkDIB> leftView, rightView;
    std::shared_ptr<TMPEntry> left, right;
    try {
        Stream.Seek(0);
        if (!SelectStereoPair(Stream, left, right) || (left == nullptr && right == nullptr))
            return nullptr;
        // A view that did not load fails its draw, so the request can give no
        // picture: nothing more is read or decoded for it. Nor for a pair with
        // a view that no side-by-side picture could hold: a view is decoded
        // whole, however little of it shows, so in any mode such a pair would
        // cost more than the largest one that composes side by side.
        const bool pair = left != nullptr && right != nullptr;
        const auto load = [&](TMPEntry& Entry) {
            return LoadPicture(Stream, Entry, UseThumbnail) &&
                   (!pair || TNkDIB::CanHold(std::int64_t{2} * Entry.Width, Entry.Height));
        };
        if (left != nullptr && !load(*left))
            return nullptr;
        if (right != nullptr && right != left && !load(*right))
            return nullptr;

        TPoint leftOffset, rightOffset;
        TRect area;
        CalcParallax(left.get(), right.get(), leftOffset, rightOffset, area);
        const std::int64_t w = std::int64_t{area.Right} - area.Left;
        const std::int64_t h = std::int64_t{area.Bottom} - area.Top;
        if (w <= 0 || h <= 0)
            return nullptr;
        // Whether there will be a picture is known before anything is decoded:
        // every view fits its bitmaps, since the common area lies inside it.
        if (pair && (RenderingMode < 0 || RenderingMode > 2))
            return nullptr;

        if (left != nullptr)
            leftView = CropView(*left->Picture, leftOffset, area, w, h);
        // One entry as both views has one picture and one offset: it is
        // decoded once, and its crop serves both sides.
        if (right != nullptr && right != left)
            rightView = CropView(*right->Picture, rightOffset, area, w, h);
        const TNkDIB* rightBitmap = right == left ? leftView.get() : rightView.get();

        if (pair) {
            switch (RenderingMode) {
            case 0:
                return SideBySide(*leftView, *rightBitmap);
            case 1:
                return SideBySide(*rightBitmap, *leftView);
            default: {
                auto result = std::make_unique<TNkDIB>();
                result->SetSize(w, h);
                MakeAnaglyph(*result, *leftView, *rightBitmap);
                return result;
            }
            }
        }
        // A single view is the picture itself, whatever the mode.
        return leftView != nullptr ? std::move(leftView) : std::move(rightView);
    } catch (...) {
        // Also when the result bitmap was being sized or filled: the caller
        // gets no half-made picture.
        return nullptr;
    }
}
