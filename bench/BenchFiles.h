#pragma once
// The MPO files the benchmarks run on: two views of a given size with a
// parallax in their maker notes (or aligned), with or without 160 x 120 Exif
// previews, baseline or progressive.

#include <cstdint>
#include <vector>

using TBenchBytes = std::vector<std::uint8_t>;

struct TBenchFile {
    TBenchBytes Mpo;
    TBenchBytes LeftPreview;  // empty without previews
    TBenchBytes RightPreview;
};

inline constexpr int PreviewWidth = 160;
inline constexpr int PreviewHeight = 120;

// Made once per size and kind, then kept for the whole run.
const TBenchFile& BenchFile(int Width, int Height, bool WithPreviews, bool Progressive = false,
                            bool Aligned = false);
