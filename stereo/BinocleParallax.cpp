/*
 * Works out how far each view is shifted by its stored parallax, and the area that both views
 * cover. Each view's horizontal and vertical parallax tags are taken as percentages of its width
 * and height. The view's rectangle is placed at that offset in 64-bit arithmetic. Two views give
 * the intersection of their rectangles; a single view gives its own. Any edge outside the 32-bit
 * range gives an empty area.
 */
#include "Binocle.h"
#include "Rounding.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint16_t HorizontalParallaxTag = 0xB211;
constexpr std::uint16_t VerticalParallaxTag = 0xB212;

constexpr std::int64_t MinEdge = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t MaxEdge = std::numeric_limits<std::int32_t>::max();

// One offset component: the tag's N/D percent of the view's size.
std::int64_t ParallaxComponent(const TTagList* Tags, std::uint16_t Tag, std::int32_t Size)
{
    std::int32_t num = 0;
    std::int32_t den = 0;
    if (!TBinocle::GetTagRational(Tags, Tag, num, den))
        return 0;
    // The value then no longer scales with Size: num 250 gives 2, truncating toward zero.
    if (den == 0)
        return num / 100;
    // The halfway cases depend on this order of double operations.
    const double product = (static_cast<double>(Size) / den) * (static_cast<double>(num) / 100.0);
    // Example: Size 1000, num 3 and den 2 give 500 × 0.03 = 15 pixels.
    return static_cast<std::int64_t>(RoundHalfEven(product));
}

bool Fits(std::int64_t Edge) { return Edge >= MinEdge && Edge <= MaxEdge; }

std::int32_t Saturate(std::int64_t Edge)
{
    return static_cast<std::int32_t>(std::clamp(Edge, MinEdge, MaxEdge));
}

// The view's rectangle at offset (X, Y); false when an edge leaves the 32-bit range.
bool ViewRect(const TMPEntry& Entry, std::int64_t X, std::int64_t Y, TRect& Rect)
{
    const std::int64_t right = X + Entry.Width;
    const std::int64_t bottom = Y + Entry.Height;
    if (!Fits(X) || !Fits(Y) || !Fits(right) || !Fits(bottom))
        return false;
    Rect = {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y),
            static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    return true;
}

}  // namespace

TRect TBinocle::IntersectRects(TRect A, TRect B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

void TBinocle::CalcParallax(const TMPEntry* Left, const TMPEntry* Right, TPoint& LeftOffset,
                            TPoint& RightOffset, TRect& Area) const
{
    std::int64_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    // With parallax disabled, every offset stays 0 and the area is the overlap of the unshifted
    // views.
    if (!DisableMPOParallax) {
        if (Left != nullptr) {
            leftX = ParallaxComponent(Left->ExifTags.get(), HorizontalParallaxTag, Left->Width);
            leftY = ParallaxComponent(Left->ExifTags.get(), VerticalParallaxTag, Left->Height);
        }
        if (Right != nullptr) {
            rightX = ParallaxComponent(Right->ExifTags.get(), HorizontalParallaxTag, Right->Width);
            rightY = ParallaxComponent(Right->ExifTags.get(), VerticalParallaxTag, Right->Height);
        }
    }

    // A view pushed so far that an edge would wrap around shares no area.
    TRect leftRect, rightRect, area;
    // A failed range check gives an all-zero area, whose width of 0 makes Compose return no
    // picture.
    const bool inRange = (Left == nullptr || ViewRect(*Left, leftX, leftY, leftRect)) &&
                         (Right == nullptr || ViewRect(*Right, rightX, rightY, rightRect));
    if (!inRange)
        area = {};
    else if (Left != nullptr && Right != nullptr)
        area = IntersectRects(leftRect, rightRect);
    else if (Left != nullptr)
        area = leftRect;
    else if (Right != nullptr)
        area = rightRect;

    // Saturation only changes an offset when its range check failed, and then the area is already
    // empty.
    LeftOffset = {Saturate(leftX), Saturate(leftY)};
    RightOffset = {Saturate(rightX), Saturate(rightY)};
    Area = area;
}
