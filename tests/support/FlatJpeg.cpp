/*
 * Writes JPEG data whose coefficients are all zero. The output is SOI, a DQT of ones, an SOF0 or
 * SOF2 frame and one DHT segment holding a DC table and an AC table, then an SOS per scan followed
 * by the fewest bits that code its blocks, then EOI. BlocksOf counts the blocks of a scan.
 * BitWriter packs the bits, applying byte stuffing and padding with ones. Sequential scans and DC
 * scans are all zero bits, while AC scans are end-of-band runs from WriteEobRuns.
 * SimpleProgression borrows libjpeg's progression script for an 8x8 frame with the same component
 * count.
 */
#include "FlatJpeg.h"

#include "Markers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace fixture {

namespace {

constexpr std::uint8_t DQT = 0xDB;
constexpr std::uint8_t DHT = 0xC4;
constexpr std::uint8_t COM = 0xFE;
// This is the largest run a symbol with R = 14 can code: 2^14 plus 14 extra bits of up to 16383
// gives 32767.
constexpr int MaxEobRun = 32767;

// Bits from the most significant end, with a 0x00 stuffed after every 0xFF
// and the last byte padded with ones, as entropy-coded data are.
class BitWriter {
public:
    explicit BitWriter(Bytes& Out) : FOut(Out) {}
    // A partial last byte is completed with ones when the writer is destroyed. For example, with 3
    // bits pending it puts 0x1F in 5 bits. A scan's data therefore end byte-aligned only once the
    // writer goes out of scope.
    ~BitWriter()
    {
        if (FCount > 0)
            Put((1u << (8 - FCount)) - 1, 8 - FCount);
    }
    void Put(std::uint32_t Bits, int Count)
    {
        for (int i = Count - 1; i >= 0; --i) {
            // Bits enter from the least significant end and move left, so the most significant bit
            // of Bits is written first.
            FByte = static_cast<std::uint8_t>(FByte << 1 | ((Bits >> i) & 1));
            if (++FCount == 8) {
                FOut.push_back(FByte);
                if (FByte == 0xFF)
                    FOut.push_back(0x00);
                FByte = 0;
                FCount = 0;
            }
        }
    }
    void Zeros(std::int64_t Count)
    {
        // The writer first reaches a byte boundary bit by bit, then appends whole zero bytes
        // directly, which need no stuffing, and finally puts the remainder. For example, with 5
        // bits pending and a count of 20, it writes 3 bits, then 2 bytes, then 1 bit.
        for (; Count > 0 && FCount > 0; --Count)
            Put(0, 1);
        FOut.insert(FOut.end(), static_cast<std::size_t>(Count / 8), 0);
        Put(0, static_cast<int>(Count % 8));
    }

private:
    Bytes& FOut;
    std::uint8_t FByte = 0;
    int FCount = 0;
};

int CeilDiv(int A, int B) { return (A + B - 1) / B; }

struct Sampling {
    int H = 1;
    int V = 1;
};

Sampling SamplingOf(const FlatJpegLayout& L, int Component)
{
    // Only component 0 takes the layout's sampling factors; every other component is sampled 1 x
    // 1.
    return Component == 0 ? Sampling{L.H, L.V} : Sampling{};
}

// The blocks a scan codes: a single component's own blocks, or whole MCUs.
std::int64_t BlocksOf(const FlatJpegLayout& L, const Scan& S)
{
    // A single-component scan codes that component's own blocks: its size is scaled by its
    // sampling over the maximum and rounded up to whole blocks. For example, a width of 100 with H
    // = 2 gives 13 block columns for component 0 and 7 (from 50 samples) for the others.
    if (S.Components.size() == 1) {
        const Sampling s = SamplingOf(L, S.Components[0]);
        return std::int64_t{CeilDiv(CeilDiv(L.Width * s.H, L.H), 8)} *
               CeilDiv(CeilDiv(L.Height * s.V, L.V), 8);
    }
    std::int64_t perMCU = 0;
    for (const int c : S.Components)
        perMCU += SamplingOf(L, c).H * SamplingOf(L, c).V;
    // An interleaved scan codes whole MCUs, each holding H x V blocks of each component. For
    // example, a 100 x 100 image with H = V = 2 and three components gives 7 * 7 * (4 + 1 + 1) =
    // 294 blocks.
    return std::int64_t{CeilDiv(L.Width, 8 * L.H)} * CeilDiv(L.Height, 8 * L.V) * perMCU;
}

// The DC table codes category 0 as the single bit 0; the AC table codes
// symbol R << 4 (end-of-band runs of 2^R blocks and more) as R in four bits,
// so that symbol 0, the end of one block, is 0000.
Bytes HuffmanTables()
{
    // Each table is a class and id byte, sixteen counts of codes by length, then its symbols. The
    // AC table (0x10) has 15 codes of length 4, for the symbols r << 4 with r from 0 to 14.
    Bytes d{0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Append(d, {0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (std::uint8_t r = 0; r < 15; ++r)
        d.push_back(static_cast<std::uint8_t>(r << 4));
    return Segment(DHT, d);
}

void WriteEobRuns(BitWriter& Bits, std::int64_t Blocks)
{
    while (Blocks > 0) {
        const int run = static_cast<int>(std::min<std::int64_t>(Blocks, MaxEobRun));
        int r = 0;
        // Sets r to floor(log2(run)). For example, a run of 100 gives r = 6, written as 6 in four
        // bits and then 100 - 64 = 36 in six bits. A total of 70000 blocks is split into runs of
        // 32767, 32767 and 4466.
        while ((2 << r) <= run)
            ++r;
        Bits.Put(static_cast<std::uint32_t>(r), 4);
        Bits.Put(static_cast<std::uint32_t>(run - (1 << r)), r);
        Blocks -= run;
    }
}

void WriteScan(Bytes& Out, const FlatJpegLayout& L, const Scan& S)
{
    if (L.Padding > 0)
        Append(Out, Segment(COM, Bytes(static_cast<std::size_t>(L.Padding), ' ')));
    Bytes header{static_cast<std::uint8_t>(S.Components.size())};
    // Each component selector is the frame id c + 1, with DC and AC table 0.
    for (const int c : S.Components)
        Append(header, {static_cast<std::uint8_t>(c + 1), 0x00});
    Append(header, {static_cast<std::uint8_t>(S.Ss), static_cast<std::uint8_t>(S.Se),
                    static_cast<std::uint8_t>(S.Ah << 4 | S.Al)});
    Append(Out, Segment(SOS, header));
    const std::int64_t blocks = BlocksOf(L, S);
    // This writer is destroyed at the end of the function, which pads the scan data before the
    // next scan's segments or EOI are appended.
    BitWriter bits(Out);
    if (!L.Progressive)
        bits.Zeros(blocks * 5);  // a DC difference of 0 and the end of the block
    else if (S.Ss == 0)
        bits.Zeros(blocks);  // the DC category 0, or a correction bit of 0
    else
        WriteEobRuns(bits, blocks);
}

struct TScriptEncoder {
    jpeg_compress_struct Info;
    jpeg_error_mgr Error;
    std::jmp_buf Jump;
};

void ScriptError(j_common_ptr Info)
{
    // client_data points at the enclosing TScriptEncoder, set in SimpleProgression. The jump lands
    // in ReadScript's setjmp, which then returns false.
    std::longjmp(reinterpret_cast<TScriptEncoder*>(Info->client_data)->Jump, 1);
}

bool ReadScript(TScriptEncoder* E, int Components, std::vector<Scan>* Out)
{
    // setjmp sits in a function of its own, so a libjpeg error returns false here. The caller
    // still destroys the object.
    if (setjmp(E->Jump))
        return false;
    jpeg_create_compress(&E->Info);
    // Only the component count comes from the layout; the frame size is fixed at 8 x 8.
    E->Info.image_width = 8;
    E->Info.image_height = 8;
    E->Info.input_components = Components;
    E->Info.in_color_space = Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&E->Info);
    jpeg_simple_progression(&E->Info);
    for (int i = 0; i < E->Info.num_scans; ++i) {
        const jpeg_scan_info& s = E->Info.scan_info[i];
        // The fields are in Scan's order: the components (filled below), Ss, Se, Ah, Al.
        Scan scan{{}, s.Ss, s.Se, s.Ah, s.Al};
        for (int c = 0; c < s.comps_in_scan; ++c)
            scan.Components.push_back(s.component_index[c]);
        Out->push_back(scan);
    }
    return true;
}

}  // namespace

Bytes FlatJpeg(const FlatJpegLayout& L)
{
    Bytes out = Marker(SOI);
    // The table is a precision and id byte followed by 64 quantizer values of 1.
    Bytes table(65, 1);
    table[0] = 0x00;  // 8-bit values, table 0
    Append(out, Segment(DQT, table));
    // The frame data are precision 8, height then width (both big-endian), the component count,
    // then id, sampling and quantization table 0 for each component.
    Bytes frame{8};
    PutWord(frame, static_cast<std::uint16_t>(L.Height), true);
    PutWord(frame, static_cast<std::uint16_t>(L.Width), true);
    frame.push_back(static_cast<std::uint8_t>(L.Components));
    for (int c = 0; c < L.Components; ++c) {
        const Sampling s = SamplingOf(L, c);
        Append(frame,
               {static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(s.H << 4 | s.V), 0});
    }
    Append(out, Segment(L.Progressive ? SOF2 : SOF0, frame));
    Append(out, HuffmanTables());
    std::vector<Scan> scans = L.Scans;
    // Only a sequential frame gets the default scan. A progressive layout without scans has no SOS
    // at all.
    if (scans.empty() && !L.Progressive) {
        Scan all{{}, 0, 63, 0, 0};
        for (int c = 0; c < L.Components; ++c)
            all.Components.push_back(c);
        scans.push_back(all);
    }
    for (const Scan& s : scans)
        WriteScan(out, L, s);
    Append(out, Marker(EOI));
    return out;
}

std::vector<Scan> SimpleProgression(const FlatJpegLayout& Layout)
{
    TScriptEncoder encoder{};
    // The error handler is installed before ReadScript creates the object, so any libjpeg error
    // jumps back instead of exiting.
    encoder.Info.err = jpeg_std_error(&encoder.Error);
    encoder.Error.error_exit = ScriptError;
    encoder.Info.client_data = &encoder;
    std::vector<Scan> scans;
    const bool ok = ReadScript(&encoder, Layout.Components, &scans);
    // The object is destroyed whether or not the script was read.
    jpeg_destroy_compress(&encoder.Info);
    if (!ok)
        throw std::runtime_error("libjpeg gave no progression script");
    return scans;
}

}  // namespace fixture
