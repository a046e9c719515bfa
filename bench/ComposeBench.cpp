// The cost of a thumbnail request: TBinocle::Compose on the preview path and
// on the full images, against decoding the two previews with libjpeg alone.
// Each case also reports the bytes it read from the stream and its peak heap.

#include "BenchFiles.h"
#include "CountingStream.h"
#include "Fit.h"
#include "HeapCounter.h"
#include "NkDIB.h"
#include "Summary.h"

#include "Binocle.h"
#include "Stream.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// One request as the extension makes it, with its bytes read and peak heap
// (the composed picture included) set as counters.
void RunCompose(benchmark::State& State, bool WithPreviews, bool UseThumbnail)
{
    const auto width = static_cast<int>(State.range(0));
    const auto height = static_cast<int>(State.range(1));
    const TBenchFile& file = BenchFile(width, height, WithPreviews);
    TMemoryStream stream(file.Mpo);
    const TBinocle reader;
    for (auto _ : State) {
        auto picture = reader.Compose(stream, UseThumbnail);
        if (!picture)
            throw std::runtime_error("the bench file gave no picture");
        benchmark::DoNotOptimize(picture->Pixels());
    }

    TCountingStream counted(stream);
    heap::ResetPeak();
    const auto picture = reader.Compose(counted, UseThumbnail);
    State.counters["read_B"] = static_cast<double>(counted.BytesRead());
    State.counters["peak_B"] = static_cast<double>(heap::PeakSinceReset());
    State.counters["file_B"] = static_cast<double>(file.Mpo.size());
}

void BM_ComposePreview(benchmark::State& State) { RunCompose(State, true, true); }
void BM_ComposeNoPreview(benchmark::State& State) { RunCompose(State, false, true); }
void BM_ComposeFull(benchmark::State& State) { RunCompose(State, true, false); }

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
    benchmark::Shutdown();
    return 0;
}
