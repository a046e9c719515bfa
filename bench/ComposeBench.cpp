// The cost of a thumbnail request: TBinocle::Compose on the preview path and
// on the full images, against decoding the two previews with libjpeg alone;
// and what files that ask for far more work than they hold cost, against an
// ordinary stereo photo. Each case also reports the bytes it read from the
// stream and its peak heap.

#include "BenchFiles.h"
#include "CountingStream.h"
#include "Fit.h"
#include "HardeningFiles.h"
#include "HeapCounter.h"
#include "NkDIB.h"
#include "Summary.h"

#include "Binocle.h"
#include "Stream.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// One request as the extension makes it, in a rendering mode, with its bytes
// read and peak heap (the composed picture included) set as counters.
void Measure(benchmark::State& State, const TBenchBytes& Mpo, bool UseThumbnail, bool NeedsPicture,
             std::int32_t Mode = 0)
{
    TMemoryStream stream(Mpo);
    TBinocle reader;
    reader.RenderingMode = Mode;
    for (auto _ : State) {
        auto picture = reader.Compose(stream, UseThumbnail);
        if (NeedsPicture && !picture)
            throw std::runtime_error("the bench file gave no picture");
        benchmark::DoNotOptimize(picture.get());
    }

    TCountingStream counted(stream);
    heap::ResetPeak();
    const auto picture = reader.Compose(counted, UseThumbnail);
    State.counters["read_B"] = static_cast<double>(counted.BytesRead());
    State.counters["peak_B"] = static_cast<double>(heap::PeakSinceReset());
    State.counters["file_B"] = static_cast<double>(Mpo.size());
}

void RunCompose(benchmark::State& State, bool WithPreviews, bool UseThumbnail,
                bool Progressive = false)
{
    const TBenchFile& file = BenchFile(static_cast<int>(State.range(0)),
                                       static_cast<int>(State.range(1)), WithPreviews, Progressive);
    Measure(State, file.Mpo, UseThumbnail, true);
}

void BM_ComposePreview(benchmark::State& State) { RunCompose(State, true, true); }
void BM_ComposeNoPreview(benchmark::State& State) { RunCompose(State, false, true); }
void BM_ComposeFull(benchmark::State& State) { RunCompose(State, true, false); }
void BM_ComposeProgressive(benchmark::State& State) { RunCompose(State, false, true, true); }

// The yardstick of what a file may cost: the largest honest pair the reader
// composes, two progressive views of 8160 x 5472 (libjpeg's script, 4:2:0)
// that are aligned, so that their side-by-side picture is as large as a
// bitmap may be; in the rendering mode of the argument.
void BM_LargestPair(benchmark::State& State)
{
    const TBenchFile& file = BenchFile(8160, 5472, false, true, true);
    Measure(State, file.Mpo, true, true, static_cast<std::int32_t>(State.range(0)));
}

// Files that ask for far more work than they hold, composed as the extension
// composes them, side by side or as an anaglyph; each is made once, at its
// first run.
using TMaker = TBenchBytes (*)();

void RunHostile(benchmark::State& State, TMaker Make, std::int32_t Mode)
{
    static std::map<TMaker, TBenchBytes> files;
    auto file = files.find(Make);
    if (file == files.end())
        file = files.emplace(Make, Make()).first;
    Measure(State, file->second, true, false, Mode);
}

void BM_Hostile(benchmark::State& State, TMaker Make) { RunHostile(State, Make, 0); }
void BM_HostileAnaglyph(benchmark::State& State, TMaker Make) { RunHostile(State, Make, 2); }

TBenchBytes RightView(const TBenchBytes& Jpeg)
{
    return hardening::PairMpo(hardening::SmallView(), {Jpeg}).Data;
}

// Frames of 16000 x 16000 and 499 scans of end-of-band runs; one image listed
// 64 times; walks laid over each other.
TBenchBytes FirstPasses16000() { return RightView(hardening::EobRunScans(16000, 16000, 499, 0)); }
TBenchBytes Refinements16000() { return RightView(hardening::EobRunScans(16000, 16000, 0, 499)); }
TBenchBytes BothViews16000OnePixel()
{
    const TBenchBytes view = hardening::EobRunScans(16000, 16000, 0, 499);
    return hardening::OnePixelApart(view, view, 16000, 16000).Data;
}
TBenchBytes ListedManyTimes160()
{
    return hardening::ListedManyTimes(hardening::PointingBackExif(), 160);
}
TBenchBytes ListedManyTimes1()
{
    return hardening::ListedManyTimes(hardening::PointingBackExif(), 1);
}
TBenchBytes OverlappingWalks160()
{
    return hardening::OverlappingWalks(hardening::PointingBackExif(), 160, 64);
}
TBenchBytes OverlappingOtherSegments160()
{
    return hardening::OverlappingWalks(hardening::PointingBackExif(false), 160, 64);
}
TBenchBytes OverlappingMarkers100000()
{
    return hardening::OverlappingWalks(hardening::PointingBackExif(), 0, 100000);
}
TBenchBytes OverlappingEmptyDirectories()
{
    return hardening::OverlappingWalks(hardening::EmptyDirectoriesExif(), 4, 64);
}

// Views that no side-by-side picture could hold: a grey progressive frame
// of 69 MP passed over six times, within the decoder's memory, whose bytes
// serve as both views; two flat grey baseline views of 89 MP, half overlapped;
// and the grey frame as the left view whose bytes the right image's preview
// offset points back at, behind a first image of four segments of 10,919
// empty directories each that 60 more entries walk.
TBenchBytes GreyView69MP() { return hardening::EobRunScans(8312, 8312, 6, 0); }
TBenchBytes Grey69MPListedTwice() { return hardening::ListedTwice(GreyView69MP()).Data; }
TBenchBytes GreyBaseline89MPHalfOverlapped()
{
    const TBenchBytes view =
        fixture::FlatJpeg({.Width = 10920, .Height = 8190, .Progressive = false});
    return hardening::PairMpo({view}, {view, {}, fixture::Ratio{-50, 1}}).Data;
}
TBenchBytes PreviewBackBehindEmptyDirectories(const TBenchBytes& Left)
{
    const fixture::Mpo pair = hardening::Pair({Left}, hardening::SmallView());
    fixture::Mpo file;
    file.Images = {{hardening::SmallView().Jpeg}, pair.Images[0], pair.Images[1]};
    hardening::AddOverlappingWalks(file, hardening::EmptyDirectoriesExif(), 4, 60, 60);
    return hardening::PreviewAt(file, 2, 1).Data;
}
TBenchBytes Grey69MPPreviewBack() { return PreviewBackBehindEmptyDirectories(GreyView69MP()); }

// The most that views within every limit may ask: aligned views of 8160 x
// 5472, as large as a side-by-side picture may hold, whose scans are cut
// just short of the decoder's budgets (nine passes over a grey frame, three
// of them refinements; six over a colour one, two of them refinements); the
// grey ones also as one image listed twice, and as a preview pointing back
// behind the empty directories.
TBenchBytes GreyViewAtTheBounds() { return hardening::EobRunScans(8160, 5472, 6, 3); }
TBenchBytes GreyViewsAtTheBounds()
{
    const TBenchBytes view = GreyViewAtTheBounds();
    return hardening::PairMpo({view}, {view}).Data;
}
TBenchBytes GreyAtTheBoundsListedTwice()
{
    return hardening::ListedTwice(GreyViewAtTheBounds()).Data;
}
TBenchBytes GreyAtTheBoundsPreviewBack()
{
    return PreviewBackBehindEmptyDirectories(GreyViewAtTheBounds());
}
TBenchBytes ColourViewsAtTheBounds()
{
    fixture::FlatJpegLayout layout{.Width = 8160, .Height = 5472, .Components = 3, .H = 2, .V = 2};
    layout.Scans.push_back({{0, 1, 2}, 0, 0, 0, 0});
    for (const int ah : {0, 0, 0, 1, 1})
        for (const int c : {0, 1, 2})
            layout.Scans.push_back({{c}, 1, 63, ah, 0});
    const TBenchBytes view = fixture::FlatJpeg(layout);
    return hardening::PairMpo({view}, {view}).Data;
}
// The earlier measure of the bounds: square grey views of 8160 x 8160, now
// larger than a side-by-side picture may hold.
TBenchBytes BothViews8160OnePixel()
{
    const TBenchBytes view = hardening::EobRunScans(8160, 8160, 4, 2);
    return hardening::OnePixelApart(view, view, 8160, 8160).Data;
}

// The lower bound: libjpeg alone decodes the two previews from memory, with its
// default settings, into a buffer made beforehand, and each preview's pixels
// are read once, as any use reads them. libjpeg-turbo writes a row that starts
// on a 16-byte boundary past the cache, to be read back from memory; the buffer
// starts 8 bytes past a 32-byte boundary, as the reader's row does, so that no
// row of 160 pixels pays that and the time does not hang on where the heap put
// the buffer.
struct TPlainDecoder {
    jpeg_decompress_struct Info;
    jpeg_error_mgr Error;
    std::jmp_buf Jump;
};

void PlainErrorExit(j_common_ptr Info)
{
    std::longjmp(reinterpret_cast<TPlainDecoder*>(Info->client_data)->Jump, 1);
}

bool PlainDecode(TPlainDecoder* D, const TBenchBytes* Jpeg, std::uint8_t* Out)
{
    if (setjmp(D->Jump))
        return false;
    jpeg_mem_src(&D->Info, Jpeg->data(), static_cast<unsigned long>(Jpeg->size()));
    jpeg_read_header(&D->Info, TRUE);
    jpeg_start_decompress(&D->Info);
    const std::size_t stride = std::size_t{D->Info.output_width} * D->Info.output_components;
    while (D->Info.output_scanline < D->Info.output_height) {
        JSAMPROW row = Out + D->Info.output_scanline * stride;
        jpeg_read_scanlines(&D->Info, &row, 1);
    }
    jpeg_finish_decompress(&D->Info);
    return true;
}

void BM_PreviewBaseline(benchmark::State& State)
{
    const TBenchFile& file =
        BenchFile(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)), true);
    const std::size_t bytes = std::size_t{PreviewWidth} * PreviewHeight * 3;
    std::vector<std::uint8_t> block(bytes + 40);
    void* start = block.data();
    std::size_t space = block.size();
    std::uint8_t* const pixels =
        static_cast<std::uint8_t*>(std::align(32, bytes + 8, start, space)) + 8;
    auto decodeBoth = [&] {
        for (const TBenchBytes* jpeg : {&file.LeftPreview, &file.RightPreview}) {
            TPlainDecoder d;
            d.Info.err = jpeg_std_error(&d.Error);
            d.Error.error_exit = PlainErrorExit;
            d.Info.client_data = &d;
            jpeg_create_decompress(&d.Info);
            const bool ok = PlainDecode(&d, jpeg, pixels);
            jpeg_destroy_decompress(&d.Info);
            if (!ok)
                throw std::runtime_error("libjpeg rejected a bench preview");
            benchmark::DoNotOptimize(std::accumulate(pixels, pixels + bytes, std::uint32_t{0}));
        }
    };
    for (auto _ : State)
        decodeBoth();

    heap::ResetPeak();
    decodeBoth();
    State.counters["read_B"] =
        static_cast<double>(file.LeftPreview.size() + file.RightPreview.size());
    State.counters["peak_B"] = static_cast<double>(heap::PeakSinceReset());
}

// The fit of a composed parallel pair into the shell's usual sizes.
void BM_FitPicture(benchmark::State& State)
{
    std::int32_t size = 16;
    for (auto _ : State) {
        benchmark::DoNotOptimize(FitPicture(size, size, 2 * 620, 480));
        size = size < 1024 ? size * 2 : 16;
    }
}

void FullSizes(benchmark::internal::Benchmark* B)
{
    B->Args({640, 480})->Args({1600, 1200})->Args({2592, 1944})->Args({4000, 3000});
}

}  // namespace

BENCHMARK(BM_PreviewBaseline)->Args({640, 480})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposePreview)->Apply(FullSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeNoPreview)->Apply(FullSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeFull)->Apply(FullSizes)->Unit(benchmark::kMicrosecond);
// A progressive pair, and the largest that a side-by-side picture may hold.
BENCHMARK(BM_ComposeProgressive)
    ->Args({4000, 3000})
    ->Args({8160, 5472})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestPair)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
#define HOSTILE(Name) BENCHMARK_CAPTURE(BM_Hostile, Name, Name)->Unit(benchmark::kMicrosecond)
#define HOSTILE_ANAGLYPH(Name) \
    BENCHMARK_CAPTURE(BM_HostileAnaglyph, Name, Name)->Unit(benchmark::kMicrosecond)
HOSTILE(FirstPasses16000);
HOSTILE(Refinements16000);
HOSTILE(BothViews16000OnePixel);
HOSTILE(ListedManyTimes160);
HOSTILE(ListedManyTimes1);
HOSTILE(OverlappingWalks160);
HOSTILE(OverlappingOtherSegments160);
HOSTILE(OverlappingMarkers100000);
HOSTILE(OverlappingEmptyDirectories);
HOSTILE(BothViews8160OnePixel);
HOSTILE(Grey69MPListedTwice);
HOSTILE(Grey69MPPreviewBack);
HOSTILE(GreyViewsAtTheBounds);
HOSTILE(GreyAtTheBoundsListedTwice);
HOSTILE(GreyAtTheBoundsPreviewBack);
HOSTILE(ColourViewsAtTheBounds);
HOSTILE_ANAGLYPH(Grey69MPListedTwice);
HOSTILE_ANAGLYPH(GreyBaseline89MPHalfOverlapped);
HOSTILE_ANAGLYPH(GreyViewsAtTheBounds);
HOSTILE_ANAGLYPH(GreyAtTheBoundsListedTwice);
HOSTILE_ANAGLYPH(ColourViewsAtTheBounds);
BENCHMARK(BM_FitPicture);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(
        "BM_PreviewBaseline/640/480", "BM_PreviewBaseline/640/480",
        {"BM_PreviewBaseline", "BM_ComposePreview", "BM_ComposeNoPreview", "BM_ComposeFull"});
    // What a file can make a request cost: its time against the largest
    // honest pair in the same mode, its peak heap against that pair side by side.
    reporter.PrintSummary("BM_LargestPair/0", "BM_LargestPair/0",
                          {"BM_LargestPair/0", "BM_ComposeNoPreview/4000/3000",
                           "BM_ComposeProgressive", "BM_Hostile/"});
    reporter.PrintSummary("BM_LargestPair/2", "BM_LargestPair/0",
                          {"BM_LargestPair/2", "BM_HostileAnaglyph/"});
    benchmark::Shutdown();
    return 0;
}
