#include "JPEGImage.h"

#include "Errors.h"
#include "NkDIB.h"
#include "Stream.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
// jpeglib.h needs <cstdio> first; jerror.h needs jpeglib.h.
#include <jerror.h>

namespace {

constexpr std::uint32_t SourceBufferSize = 4096;

// The largest view that a side-by-side picture may hold, counted in blocks of
// libjpeg's default colour coding (4:2:0: one and a half blocks per 64
// pixels), and a thirty-second more for blocks that pad frames to whole MCUs.
constexpr std::int64_t MaxViewBlocks = TNkDIB::MaxPixelBytes / 6 * 3 / 2 / 64 * 33 / 32;
// A progressive or multi-scan image keeps all its coefficients while its
// scans are read: room for those of that view, and for libjpeg's other
// buffers. A larger image is refused at its header; this holds libjpeg to it.
constexpr long MaxDecoderMemory = static_cast<long>(MaxViewBlocks * sizeof(JBLOCK)) + (8L << 20);
// Each scan passes over all the blocks of its components, and one made of
// end-of-band runs codes thousands of them in a few bytes, so a small file
// could ask for minutes. libjpeg's own ten-scan script takes 5.3 passes over
// the blocks of a colour frame and 6 over those of a grey one.
constexpr std::int64_t MaxBlockVisits = 6 * MaxViewBlocks;
// A refinement scan examines every coefficient of its band in every block,
// even inside an end-of-band run: the costliest pass. That script refines
// the AC coefficients of each block at most twice.
constexpr std::int64_t MaxRefinedCoefficients = 2 * (DCTSIZE2 - 1) * MaxViewBlocks;
// Cameras write a dozen scans at most.
constexpr int MaxScans = 500;

// Everything one decompression needs, in one plain block: the guarded calls
// below hold no C++ object with a destructor that a longjmp could skip.
struct TDecoderState {
    jpeg_decompress_struct Info;
    jpeg_error_mgr Error;
    jpeg_source_mgr Source;
    jpeg_progress_mgr Progress;
    bool ReadingScans;  // while jpeg_start_decompress takes in a multi-scan image
    std::int64_t BlocksVisited;
    std::int64_t CoefficientsRefined;
    std::jmp_buf Jump;
    TStream* Stream;
    JOCTET Buffer[SourceBufferSize];
    char Message[JMSG_LENGTH_MAX];
};

TDecoderState& StateOf(j_common_ptr Info)
{
    return *static_cast<TDecoderState*>(Info->client_data);
}

// A fatal error leaves libjpeg by longjmp back into the guarded call.
void ErrorExit(j_common_ptr Info)
{
    TDecoderState& state = StateOf(Info);
    (*Info->err->format_message)(Info, state.Message);
    std::longjmp(state.Jump, 1);
}

void OutputMessage(j_common_ptr) {}

// Warnings say nothing, but compressed data that end inside a scan are an
// error: libjpeg would invent the missing rows, at the cost of the whole
// claimed size, so that a few bytes could claim gigabytes and seconds. Data
// that lack no more than the final marker still decode.
void EmitMessage(j_common_ptr Info, int Level)
{
    if (Level == -1 && Info->err->msg_code == JWRN_HIT_MARKER)
        ErrorExit(Info);
}

[[noreturn]] void Refuse(j_common_ptr Info, const char* Why)
{
    std::snprintf(StateOf(Info).Message, JMSG_LENGTH_MAX, "%s", Why);
    std::longjmp(StateOf(Info).Jump, 1);
}

// Called before each step of input while the scans of a multi-scan image are
// taken in: a step either reads markers or decodes one row of iMCUs of the
// current scan, and the latter is counted before it is made.
void LimitWork(j_common_ptr Info)
{
    if (!Info->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(Info);
    if (d->input_scan_number > MaxScans)
        Refuse(Info, "Too many JPEG scans");
    TDecoderState& state = StateOf(Info);
    if (!state.ReadingScans || d->input_iMCU_row >= d->total_iMCU_rows)
        return;
    const int rows = d->comps_in_scan == 1 ? d->cur_comp_info[0]->v_samp_factor : 1;
    const int blocks = d->comps_in_scan == 1 ? 1 : d->blocks_in_MCU;
    const std::int64_t visited = std::int64_t{d->MCUs_per_row} * rows * blocks;
    state.BlocksVisited += visited;
    if (d->Ah != 0 && d->Ss != 0)
        state.CoefficientsRefined += visited * (d->Se - d->Ss + 1);
    if (state.BlocksVisited > MaxBlockVisits || state.CoefficientsRefined > MaxRefinedCoefficients)
        Refuse(Info, "Too much JPEG scan data to decode");
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr Info)
{
    TDecoderState& state = StateOf(reinterpret_cast<j_common_ptr>(Info));
    std::uint32_t count = 0;
    bool failed = false;
    try {
        count = state.Stream->Read(state.Buffer, SourceBufferSize);
    } catch (...) {
        failed = true;
    }
    // Outside the handler: the longjmp must not leave a catch block.
    if (failed)
        ERREXIT(Info, JERR_FILE_READ);
    if (count == 0) {
        // Truncated data: end the image here, as libjpeg's own sources do.
        WARNMS(Info, JWRN_JPEG_EOF);
        state.Buffer[0] = 0xFF;
        state.Buffer[1] = JPEG_EOI;
        count = 2;
    }
    Info->src->next_input_byte = state.Buffer;
    Info->src->bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr Info, long Count)
{
    jpeg_source_mgr& source = *Info->src;
    if (Count <= 0)
        return;
    while (static_cast<std::size_t>(Count) > source.bytes_in_buffer) {
        Count -= static_cast<long>(source.bytes_in_buffer);
        FillInputBuffer(Info);
    }
    source.next_input_byte += Count;
    source.bytes_in_buffer -= static_cast<std::size_t>(Count);
}

// One libjpeg step each; false when a fatal error came back by longjmp.
bool GuardedCreate(TDecoderState* State)
{
    if (setjmp(State->Jump))
        return false;
    jpeg_create_decompress(&State->Info);
    return true;
}

bool GuardedReadHeader(TDecoderState* State)
{
    if (setjmp(State->Jump))
        return false;
    jpeg_read_header(&State->Info, TRUE);
    return true;
}

bool GuardedStart(TDecoderState* State)
{
    if (setjmp(State->Jump))
        return false;
    State->ReadingScans = true;
    jpeg_start_decompress(&State->Info);
    State->ReadingScans = false;
    return true;
}

bool GuardedReadScanline(TDecoderState* State, JSAMPROW Row, JDIMENSION* Lines)
{
    if (setjmp(State->Jump))
        return false;
    *Lines = jpeg_read_scanlines(&State->Info, &Row, 1);
    return true;
}

bool GuardedFinish(TDecoderState* State)
{
    if (setjmp(State->Jump))
        return false;
    jpeg_finish_decompress(&State->Info);
    return true;
}

// A decompression reading from Stream at its current position; destroyed on
// every path.
class TDecoder {
public:
    explicit TDecoder(TStream& Stream) : FState(std::make_unique<TDecoderState>())
    {
        TDecoderState& s = *FState;
        s.Info.err = jpeg_std_error(&s.Error);
        s.Error.error_exit = ErrorExit;
        s.Error.output_message = OutputMessage;
        s.Error.emit_message = EmitMessage;
        s.Info.client_data = &s;
        s.Stream = &Stream;
        Check(GuardedCreate(&s));
        s.Progress.progress_monitor = LimitWork;
        s.Info.progress = &s.Progress;
        s.Info.mem->max_memory_to_use = MaxDecoderMemory;
        s.Source.init_source = InitSource;
        s.Source.fill_input_buffer = FillInputBuffer;
        s.Source.skip_input_data = SkipInputData;
        s.Source.resync_to_restart = jpeg_resync_to_restart;
        s.Source.term_source = TermSource;
        s.Info.src = &s.Source;
    }
    ~TDecoder() { jpeg_destroy_decompress(&FState->Info); }
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;

    TDecoderState& State() { return *FState; }
    jpeg_decompress_struct& Info() { return FState->Info; }

    void Check(bool Succeeded) const
    {
        if (!Succeeded)
            throw EJPEG(FState->Message);
    }

private:
    std::unique_ptr<TDecoderState> FState;
};

// The header, refused for arithmetic-coded data: where such data end inside
// a scan, libjpeg's arithmetic decoder goes on with zeros and without the
// warning that stops the Huffman decoders, so a few bytes could again claim
// the memory and the time of a whole frame.
void ReadHeader(TDecoder& Decoder)
{
    Decoder.Check(GuardedReadHeader(&Decoder.State()));
    if (Decoder.Info().arith_code)
        throw EJPEG("Arithmetic-coded JPEG data are not decoded");
}

std::int64_t RoundUp(std::int64_t Value, std::int64_t Step)
{
    return (Value + Step - 1) / Step * Step;
}

// The blocks whose coefficients a progressive or multi-scan image keeps, as
// libjpeg pads each component to whole MCUs; 0 for one decoded row by row.
std::int64_t CoefficientBlocks(const jpeg_decompress_struct& Info)
{
    if (!Info.progressive_mode && Info.comps_in_scan == Info.num_components)
        return 0;
    std::int64_t blocks = 0;
    for (int c = 0; c < Info.num_components; ++c) {
        const jpeg_component_info& comp = Info.comp_info[c];
        blocks += RoundUp(comp.width_in_blocks, comp.h_samp_factor) *
                  RoundUp(comp.height_in_blocks, comp.v_samp_factor);
    }
    return blocks;
}

// The stream stands at Position and gave no byte there: whether it ends
// exactly at Position (true) or before it (false).
bool EndsAt(TStream& Stream, std::int64_t Position)
{
    if (Position == 0)
        return true;
    std::uint8_t last = 0;
    Stream.Seek(Position - 1);
    return Stream.Read(&last, 1) == 1;
}

// Room for one output row of Bytes in Block, which it sizes. libjpeg-turbo's
// SIMD colour conversion writes a row that starts on a boundary of its vector
// size (16 bytes for SSE2, 32 for AVX2) with non-temporal stores, past the
// cache, and the sink would read it back from memory right after; a row 8
// bytes past a 32-byte boundary takes the unaligned path of both, whose stores
// go through the cache.
JSAMPROW CachedRow(std::vector<JSAMPLE>& Block, std::size_t Bytes)
{
    constexpr std::size_t alignment = 32;
    constexpr std::size_t skew = 8;
    Block.resize(Bytes + alignment + skew);
    void* start = Block.data();
    std::size_t space = Block.size();
    return static_cast<JSAMPROW>(std::align(alignment, Bytes + skew, start, space)) + skew;
}

}  // namespace

void TJPEGImage::LoadFromStream(TStream& Stream, std::int64_t Position)
{
    FStream = &Stream;
    FStart = Position;
    FWidth = 0;
    FHeight = 0;
    FHeaderRead = false;

    Stream.Seek(Position);
    std::uint8_t first = 0;
    if (Stream.Read(&first, 1) == 0) {
        if (!EndsAt(Stream, Position))
            throw EJPEG("JPEG data lie past the end of the stream");
        FStream = nullptr;
        return;
    }
    Stream.Seek(Position);

    TDecoder decoder(Stream);
    ReadHeader(decoder);
    // Refused before anything of its size is made.
    if (!TNkDIB::CanHold(decoder.Info().image_width, decoder.Info().image_height))
        throw EJPEG("JPEG picture larger than any bitmap");
    if (CoefficientBlocks(decoder.Info()) > MaxViewBlocks)
        throw EJPEG("JPEG coefficients beyond the decoder's memory");
    FWidth = static_cast<std::int32_t>(decoder.Info().image_width);
    FHeight = static_cast<std::int32_t>(decoder.Info().image_height);
    FHeaderRead = true;
}

void TJPEGImage::DecodeRows(const TRowSink& Sink, const std::function<void()>& Ready) const
{
    if (Empty())
        return;
    if (!FHeaderRead)
        throw EJPEG("JPEG image could not be loaded");

    FStream->Seek(FStart);
    TDecoder decoder(*FStream);
    jpeg_decompress_struct& info = decoder.Info();
    ReadHeader(decoder);
    // The rows are handed on as Width() pixels: the data must still be those loaded.
    if (info.image_width != static_cast<JDIMENSION>(FWidth) ||
        info.image_height != static_cast<JDIMENSION>(FHeight))
        throw EJPEG("JPEG data changed since the picture was loaded");
    if (info.out_color_space != JCS_RGB && info.out_color_space != JCS_GRAYSCALE)
        throw EJPEG("Unsupported JPEG colour space");

    // Colour and grey come out of libjpeg blue-green-red, as the rows are handed on.
    info.out_color_space = JCS_EXT_BGR;
    decoder.Check(GuardedStart(&decoder.State()));
    if (Ready)
        Ready();
    std::vector<JSAMPLE> rowBlock;
    const JSAMPROW row = CachedRow(rowBlock, static_cast<std::size_t>(FWidth) * 3);
    while (info.output_scanline < info.output_height) {
        const auto y = static_cast<std::int32_t>(info.output_scanline);
        JDIMENSION lines = 0;
        decoder.Check(GuardedReadScanline(&decoder.State(), row, &lines));
        if (lines != 1)
            throw EJPEG("JPEG decoding made no progress");
        Sink(y, row);
    }
    decoder.Check(GuardedFinish(&decoder.State()));
}
