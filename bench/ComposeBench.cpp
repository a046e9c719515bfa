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

// One request as the extension makes it, with its bytes read and peak heap
// (the composed picture included) set as counters.
void Measure(benchmark::State& State, const TBenchBytes& Mpo, bool UseThumbnail, bool NeedsPicture)
{
    TMemoryStream stream(Mpo);
    const TBinocle reader;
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

// Files that ask for far more work than they hold, composed as the extension
// composes them; each is made once, at its first run.
using TMaker = TBenchBytes (*)();

void BM_Hostile(benchmark::State& State, TMaker Make)
{
    static std::map<TMaker, TBenchBytes> files;
    auto file = files.find(Make);
    if (file == files.end())
        file = files.emplace(Make, Make()).first;
    Measure(State, file->second, true, false);
}

TBenchBytes RightView(const TBenchBytes& Jpeg)
{
    return hardening::PairMpo(hardening::SmallView(), {Jpeg}).Data;
}

// The views that the measurements describe: frames of 16000 x 16000
// and 499 scans of end-of-band runs; one image listed 64 times.
TBenchBytes FirstPasses16000() { return RightView(hardening::EobRunScans(16000, 499, 0)); }
TBenchBytes Refinements16000() { return RightView(hardening::EobRunScans(16000, 0, 499)); }
TBenchBytes BothViews16000OnePixel()
{
    const TBenchBytes view = hardening::EobRunScans(16000, 0, 499);
    return hardening::OnePixelApart(view, view, 16000).Data;
}
TBenchBytes ListedManyTimes160() { return hardening::ListedManyTimes(160); }
TBenchBytes ListedManyTimes1() { return hardening::ListedManyTimes(1); }
TBenchBytes OverlappingWalks160() { return hardening::OverlappingWalks(64, 160, true); }
TBenchBytes OverlappingOtherSegments160() { return hardening::OverlappingWalks(64, 160, false); }
TBenchBytes OverlappingMarkers100000() { return hardening::OverlappingWalks(100000, 0, true); }
// The most that a view's scans may still ask for: the largest frame whose
// coefficients the decoder holds, passed over six times, twice refined, each
// view decoded in full for a picture of 2 x 1.
TBenchBytes BothViewsAtTheBoundsOnePixel()
{
    const TBenchBytes view = hardening::EobRunScans(8160, 4, 2);
    return hardening::OnePixelApart(view, view, 8160).Data;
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
BENCHMARK_CAPTURE(BM_Hostile, FirstPasses16000, FirstPasses16000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, Refinements16000, Refinements16000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, BothViews16000OnePixel, BothViews16000OnePixel)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, ListedManyTimes160, ListedManyTimes160)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, ListedManyTimes1, ListedManyTimes1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, OverlappingWalks160, OverlappingWalks160)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, OverlappingOtherSegments160, OverlappingOtherSegments160)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, OverlappingMarkers100000, OverlappingMarkers100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hostile, BothViewsAtTheBoundsOnePixel, BothViewsAtTheBoundsOnePixel)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitPicture);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary("BM_PreviewBaseline/640/480", {"BM_PreviewBaseline", "BM_ComposePreview",
                                                         "BM_ComposeNoPreview", "BM_ComposeFull"});
    // What a file can make a request cost, against an ordinary stereo photo.
    reporter.PrintSummary("BM_ComposeNoPreview/4000/3000",
                          {"BM_ComposeNoPreview/4000/3000", "BM_ComposeProgressive", "BM_Hostile"});
    benchmark::Shutdown();
    return 0;
}
