/*
 * Tests CalcParallax, which turns the 0xB211 and 0xB212 Exif rationals of each view into pixel
 * offsets as a percentage of its width and height, and which derives the area that the present
 * views share. IntersectRects is also tested on its own. View builds a loaded view directly from a
 * size and its tags. Calc runs a fresh reader with every output preset to 7, so an output left
 * unwritten shows up.
 */
#include "Binocle.h"
#include "MPEntry.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr std::uint16_t TypeShort = 3;
constexpr std::uint16_t TypeRational = 5;
constexpr std::uint16_t TypeSRational = 10;

struct TagValue {
    std::uint16_t Tag;
    std::int64_t Num;  // stored as its low 32 bits: 0xFFFFFFFF is -1
    std::int32_t Den;
    std::uint16_t Type = TypeRational;
};

// A view as the reader holds it after loading: its size and Exif tags, each
// rational held most significant byte first.
std::unique_ptr<TMPEntry> View(std::int32_t Width, std::int32_t Height,
                               std::vector<TagValue> Tags = {})
{
    auto entry = std::make_unique<TMPEntry>();
    entry->Width = Width;
    entry->Height = Height;
    entry->ExifTags = std::make_unique<TTagList>();
    for (const TagValue& t : Tags) {
        auto tag = std::make_unique<TIFDTag>();
        tag->Tag = t.Tag;
        tag->DataType = t.Type;
        tag->Count = 1;
        // Value keeps the numerator's low 32 bits; Data holds the numerator and then the
        // denominator, four bytes each, most significant first.
        tag->Value = static_cast<std::uint32_t>(t.Num);
        for (const auto word :
             {static_cast<std::uint32_t>(t.Num), static_cast<std::uint32_t>(t.Den)})
            for (int shift = 24; shift >= 0; shift -= 8)
                tag->Data.push_back(static_cast<std::uint8_t>(word >> shift));
        entry->ExifTags->push_back(std::move(tag));
    }
    return entry;
}

struct Result {
    TPoint Left, Right;
    TRect Area;
};

Result Calc(const TMPEntry* Left, const TMPEntry* Right, bool Disable = false)
{
    TBinocle reader;
    reader.DisableMPOParallax = Disable;
    Result r{{7, 7}, {7, 7}, {7, 7, 7, 7}};  // all three must be written
    reader.CalcParallax(Left, Right, r.Left, r.Right, r.Area);
    return r;
}

}  // namespace

TEST(CalcParallax, OffsetComponentsRoundTheDoubleProductHalfToEven)
{
    struct {
        std::int32_t Width, Height;
        std::vector<TagValue> Tags;
        TPoint Offset;
    } const cases[] = {
        // clang-format off
        {640,  480, {{0xB211, -3, 1, TypeSRational}}, {-19, 0}},   // -19.2
        {1000, 10,  {{0xB211, 5, 100}},               {0, 0}},     // 0.5
        {1000, 10,  {{0xB211, 15, 100}},              {2, 0}},     // 1.5
        {1000, 10,  {{0xB211, -5, 100}},              {0, 0}},     // -0.5
        {200,  10,  {{0xB211, -75, 100}},             {-2, 0}},    // -1.5
        {100,  10,  {{0xB211, -203, 2}},              {-101, 0}},  // -101.49999999999999
        {1000, 10,  {{0xB211, -250, 0}},              {-2, 0}},    // D = 0: N / 100
        {1000, 10,  {{0xB211, 99, 0}},                {0, 0}},
        {7,    10,  {{0xB211, 250, 0}},               {2, 0}},
        {1000, 10,  {{0xB211, 0xFFFFFFFF, 1}},        {-10, 0}},   // a RATIONAL numerator is signed
        {640,  10,  {{0xB211, 3, -1}},                {-19, 0}},   // a negative denominator
        {0,    10,  {{0xB211, 5, 1}},                 {0, 0}},     // an empty picture
        {640,  480, {{0xB212, -3, 1}},                {0, -14}},   // the height for 0xB212
        {640,  480, {{0xB211, 3, 1, TypeShort}, {0xB212, 5, 1}}, {0, 24}},  // wrong type: 0
        {640,  480, {{0xB211, 3, 1}, {0xB211, 50, 1}}, {19, 0}},  // the first tag counts
        // clang-format on
    };
    for (const auto& c : cases) {
        const auto entry = View(c.Width, c.Height, c.Tags);
        const Result r = Calc(entry.get(), nullptr);
        EXPECT_EQ(r.Left, c.Offset) << "size " << c.Width << " x " << c.Height << ", got ("
                                    << r.Left.X << ", " << r.Left.Y << ")";
        // Right has no view here but must still be written, as 0, 0.
        EXPECT_EQ(r.Right, (TPoint{0, 0}));
    }
}

// Rectangles are Left, Top, Right, Bottom. Each view spans its size moved by its offset, and the
// area is their intersection: 0..640 and -19..621 share 0..621. With one view the area is that
// view alone, and with none it is all zero. An empty overlap stays inverted: 150..250 against
// 0..100 gives left 150 and right 100.
TEST(CalcParallax, AreaIsWhatThePresentViewsShare)
{
    const auto plain = View(640, 480);
    const auto shifted = View(640, 480, {{0xB211, -3, 1}});
    const auto smaller = View(600, 450);
    const auto square = View(100, 100);
    const auto far = View(100, 100, {{0xB211, 150, 1}});
    const auto touching = View(100, 100, {{0xB211, 100, 1}});

    struct {
        const TMPEntry *Left, *Right;
        bool Disable;
        Result Expected;
    } const cases[] = {
        {plain.get(), shifted.get(), false, {{0, 0}, {-19, 0}, {0, 0, 621, 480}}},
        {plain.get(), shifted.get(), true, {{0, 0}, {0, 0}, {0, 0, 640, 480}}},
        {plain.get(), smaller.get(), false, {{0, 0}, {0, 0}, {0, 0, 600, 450}}},
        {shifted.get(), nullptr, false, {{-19, 0}, {0, 0}, {-19, 0, 621, 480}}},
        {nullptr, shifted.get(), false, {{0, 0}, {-19, 0}, {-19, 0, 621, 480}}},
        {nullptr, nullptr, false, {{0, 0}, {0, 0}, {0, 0, 0, 0}}},
        {square.get(), far.get(), false, {{0, 0}, {150, 0}, {150, 0, 100, 100}}},  // width -50
        {square.get(), touching.get(), false, {{0, 0}, {100, 0}, {100, 0, 100, 100}}},
    };
    for (const auto& c : cases) {
        const Result r = Calc(c.Left, c.Right, c.Disable);
        EXPECT_EQ(r.Left, c.Expected.Left);
        EXPECT_EQ(r.Right, c.Expected.Right);
        EXPECT_EQ(r.Area, c.Expected.Area) << "got (" << r.Area.Left << ", " << r.Area.Top << ", "
                                           << r.Area.Right << ", " << r.Area.Bottom << ")";
    }
}

// In the edge case, 2,147,450,880 + 65,535 = 2,147,516,415, which is beyond 2^31 - 1, so the right
// edge cannot be held. Every case must give an all-zero area rather than a wrapped one.
TEST(CalcParallax, AViewShiftedBeyondThe32BitRangeSharesNoArea)
{
    // 1000 x 429,496,730 % is 2^32 + 4 pixels: wrapped, it would overlap the other view.
    const auto plain = View(1000, 10);
    const auto wrapRight = View(1000, 10, {{0xB211, 429496730, 1}});
    const auto wrapLeft = View(1000, 10, {{0xB211, -429496730, 1}});
    // 65,535 x 3,276,800 % = 2,147,450,880 fits, but its right edge does not.
    const auto edge = View(65535, 10, {{0xB211, 3276800, 1}});
    const auto down = View(10, 1000, {{0xB212, 429496730, 1}});

    const std::pair<const TMPEntry*, const TMPEntry*> cases[] = {
        {plain.get(), wrapRight.get()}, {wrapLeft.get(), plain.get()}, {nullptr, edge.get()},
        {edge.get(), nullptr},          {plain.get(), down.get()},
    };
    for (const auto& [left, right] : cases) {
        const Result r = Calc(left, right);
        EXPECT_EQ(r.Area, TRect{});
    }
}

// Left and top take the larger value of each pair, and right and bottom the smaller, with no
// normalising: 0..10 and 20..30 give left 20 and right 10.
TEST(IntersectRects, KeepsAnInvertedResultAsItIs)
{
    EXPECT_EQ(TBinocle::IntersectRects({0, 0, 10, 10}, {20, 5, 30, 8}), (TRect{20, 5, 10, 8}));
    EXPECT_EQ(TBinocle::IntersectRects({-5, -5, 3, 4}, {-2, -8, 9, 2}), (TRect{-2, -5, 3, 2}));
}
