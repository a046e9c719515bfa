/*
 * Runs libjpeg in memory to encode test pictures and to decode JPEG bytes for expected results.
 * Each public call follows the same pattern. It builds a struct holding the libjpeg object and a
 * TErrorJump, installs ErrorExit through InstallErrors, and runs the libjpeg calls in a separate
 * function guarded by setjmp. It then destroys the object and throws only after cleanup when that
 * function reports failure. Pattern produces the input pictures, and WithUndefinedHuffmanTable
 * corrupts encoded data so that decoding fails after the header.
 */
#include "JpegEncode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace fixture {

namespace {

// The error manager comes first, so that libjpeg's pointer to it finds the jump.
struct TErrorJump {
    // Because Manager sits at offset 0, Info->err, which points at it, can be cast back to the
    // whole TErrorJump.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr Info)
{
    // The jump lands in the setjmp of RunEncode or RunDecode, which then returns false.
    std::longjmp(reinterpret_cast<TErrorJump*>(Info->err)->Jump, 1);
}
void Silent(j_common_ptr) {}

void InstallErrors(TErrorJump& Error, jpeg_error_mgr*& Slot)
{
    Slot = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = ErrorExit;
    // Warnings and error texts are not printed.
    Error.Manager.output_message = Silent;
}

struct TEncoder {
    jpeg_compress_struct Info;
    TErrorJump Error;
    unsigned char* Out;
    unsigned long Size;
};

struct TDecoder {
    jpeg_decompress_struct Info;
    TErrorJump Error;
};

// libjpeg's work, in frames that a longjmp may leave.
bool RunEncode(TEncoder* E, const Image* Picture, bool Progressive, bool Arithmetic, int Quality)
{
    // A nonzero return means ErrorExit jumped back. The object may be half set up, and the caller
    // destroys it.
    if (setjmp(E->Error.Jump))
        return false;
    jpeg_create_compress(&E->Info);
    // libjpeg allocates Out and sets Size. EncodeJpeg frees Out with free on both success and
    // failure.
    jpeg_mem_dest(&E->Info, &E->Out, &E->Size);
    E->Info.image_width = static_cast<JDIMENSION>(Picture->Width);
    E->Info.image_height = static_cast<JDIMENSION>(Picture->Height);
    E->Info.input_components = Picture->Components;
    E->Info.in_color_space = Picture->Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&E->Info);
    // TRUE makes libjpeg keep the quantizer values within the baseline range.
    jpeg_set_quality(&E->Info, Quality, TRUE);
    if (Progressive)
        jpeg_simple_progression(&E->Info);
    E->Info.arith_code = Arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&E->Info, TRUE);
    // Rows are Width * Components bytes with no padding, indexed by the next scanline libjpeg
    // expects.
    const std::size_t stride = static_cast<std::size_t>(Picture->Width) * Picture->Components;
    while (E->Info.next_scanline < E->Info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPLE*>(Picture->Samples.data() + E->Info.next_scanline * stride);
        jpeg_write_scanlines(&E->Info, &row, 1);
    }
    jpeg_finish_compress(&E->Info);
    return true;
}

bool RunDecode(TDecoder* D, const Bytes* Jpeg, Decoded* Out)
{
    if (setjmp(D->Error.Jump))
        return false;
    jpeg_create_decompress(&D->Info);
    jpeg_mem_src(&D->Info, Jpeg->data(), static_cast<unsigned long>(Jpeg->size()));
    jpeg_read_header(&D->Info, TRUE);
    // libjpeg's own blue-green-red output: a path of its own, not the reader's.
    D->Info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&D->Info);
    Out->Width = static_cast<int>(D->Info.output_width);
    Out->Height = static_cast<int>(D->Info.output_height);
    // Three bytes per pixel are used even for greyscale input, because the output colour space is
    // fixed to BGR.
    Out->BGR.resize(static_cast<std::size_t>(Out->Width) * Out->Height * 3);
    while (D->Info.output_scanline < D->Info.output_height) {
        JSAMPROW row =
            Out->BGR.data() + static_cast<std::size_t>(D->Info.output_scanline) * Out->Width * 3;
        jpeg_read_scanlines(&D->Info, &row, 1);
    }
    jpeg_finish_decompress(&D->Info);
    return true;
}

}  // namespace

Image Pattern(int Width, int Height, int Seed, int Components)
{
    Image picture{Width, Height, Components, {}};
    picture.Samples.reserve(static_cast<std::size_t>(Width) * Height * Components);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // Values above 255 wrap when cast to a byte. For example, x = 40 with Seed 0 gives
            // 280, stored as 24. A greyscale picture uses only the first value.
            const int values[3] = {x * 7 + Seed * 40, y * 11 + Seed * 13, (x + y) * 5 + Seed * 71};
            for (int c = 0; c < Components; ++c)
                picture.Samples.push_back(static_cast<std::uint8_t>(values[c]));
        }
    return picture;
}

Bytes EncodeJpeg(const Image& Picture, bool Progressive, bool Arithmetic, int Quality)
{
    TEncoder encoder{};
    InstallErrors(encoder.Error, encoder.Info.err);
    const bool ok = RunEncode(&encoder, &Picture, Progressive, Arithmetic, Quality);
    jpeg_destroy_compress(&encoder.Info);
    Bytes result;
    if (ok)
        result.assign(encoder.Out, encoder.Out + encoder.Size);
    std::free(encoder.Out);
    if (!ok)
        throw std::runtime_error("libjpeg could not encode the fixture");
    return result;
}

Bytes WithUndefinedHuffmanTable(Bytes Jpeg)
{
    // The search starts after SOI and stops at the first FF DA pair. The bound ensures byte i + 6
    // exists.
    for (std::size_t i = 2; i + 6 < Jpeg.size(); ++i)
        if (Jpeg[i] == 0xFF && Jpeg[i + 1] == 0xDA) {
            // 0x33 selects DC table 3 and AC table 3 for the scan's first component.
            Jpeg[i + 6] = 0x33;  // FF DA, length, Ns, Cs1, then Td1/Ta1
            return Jpeg;
        }
    throw std::invalid_argument("no SOS marker in the JPEG data");
}

Decoded DecodeJpeg(const Bytes& Jpeg)
{
    TDecoder decoder{};
    InstallErrors(decoder.Error, decoder.Info.err);
    Decoded result;
    const bool ok = RunDecode(&decoder, &Jpeg, &result);
    // The decoder is destroyed before any exception is thrown.
    jpeg_destroy_decompress(&decoder.Info);
    if (!ok)
        throw std::runtime_error("libjpeg rejected the JPEG data");
    return result;
}

}  // namespace fixture
