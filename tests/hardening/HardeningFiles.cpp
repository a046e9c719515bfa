#include "HardeningFiles.h"

#include "JpegEncode.h"
#include "Markers.h"
#include "Tiff.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hardening {

namespace {

// The arithmetic-coded frame headers: sequential and progressive.
constexpr std::uint8_t SOF9 = 0xC9;
constexpr std::uint8_t SOF10 = 0xCA;

}  // namespace

void ClaimSize(fixture::Bytes& Jpeg, int Width, int Height)
{
    std::size_t at = 2;
    while (at + 9 <= Jpeg.size() && Jpeg[at] == 0xFF) {
        const std::uint8_t code = Jpeg[at + 1];
        if (code == fixture::SOF0 || code == fixture::SOF2 || code == SOF9 || code == SOF10) {
            Jpeg[at + 5] = static_cast<std::uint8_t>(Height >> 8);
            Jpeg[at + 6] = static_cast<std::uint8_t>(Height);
            Jpeg[at + 7] = static_cast<std::uint8_t>(Width >> 8);
            Jpeg[at + 8] = static_cast<std::uint8_t>(Width);
            return;
        }
        at += 2 + (Jpeg[at + 2] << 8 | Jpeg[at + 3]);
    }
    throw std::invalid_argument("ClaimSize: no frame header");
}

std::uint32_t HeadersEnd(const fixture::Bytes& File, std::uint32_t Start)
{
    std::size_t at = Start + 2;  // past SOI
    while (at + 4 <= File.size() && File[at] == 0xFF) {
        const std::uint8_t code = File[at + 1];
        at += 2 + (File[at + 2] << 8 | File[at + 3]);
        if (code == fixture::SOS)
            break;
    }
    return static_cast<std::uint32_t>(std::min(at, File.size()));
}

fixture::MpoFile PairMpo(const TView& Left, const TView& Right, bool BigEndian)
{
    fixture::Mpo mpo;
    mpo.BigEndian = BigEndian;
    for (const TView* view : {&Left, &Right}) {
        fixture::MpoImage image;
        image.Jpeg = view->Jpeg;
        image.Attribute =
            view == &Left ? fixture::AttrRepresentativeDisparity : fixture::AttrDisparity;
        image.Number = view == &Left ? 1 : 2;
        image.Preview = view->Preview;
        image.ParallaxX = view->ParallaxX;
        image.ParallaxY = view->ParallaxY;
        image.More.BigEndian = BigEndian;
        mpo.Images.push_back(std::move(image));
    }
    return fixture::WriteMpo(mpo);
}

TStereoFile StereoMpo(const TStereoLayout& Layout)
{
    TStereoFile file;
    TView views[2];
    for (int view = 0; view < 2; ++view) {
        TView& v = views[view];
        v.Jpeg = fixture::EncodeJpeg(fixture::Pattern(Layout.Width, Layout.Height, view),
                                     Layout.Progressive, Layout.Arithmetic);
        if (Layout.ClaimedWidth > 0)
            ClaimSize(v.Jpeg, Layout.ClaimedWidth, Layout.ClaimedHeight);
        if (Layout.Previews)
            v.Preview = fixture::EncodeJpeg(
                fixture::Pattern(Layout.PreviewWidth, Layout.PreviewHeight, 10 + view),
                Layout.Progressive, Layout.Arithmetic);
        if (Layout.Previews && Layout.ClaimedPreviewWidth > 0)
            ClaimSize(v.Preview, Layout.ClaimedPreviewWidth, Layout.ClaimedPreviewHeight);
        if (Layout.Previews)
            file.Previews.push_back(v.Preview);
    }
    views[1].ParallaxX = fixture::Ratio{-3, 1};
    static_cast<fixture::MpoFile&>(file) = PairMpo(views[0], views[1], Layout.BigEndian);
    return file;
}

TView SmallView() { return {fixture::EncodeJpeg(fixture::Pattern(8, 8, 0))}; }

fixture::Bytes EobRunScans(int Size, int FirstPasses, int Refinements, int Padding)
{
    fixture::FlatJpegLayout layout{.Width = Size, .Height = Size, .Padding = Padding};
    layout.Scans.assign(static_cast<std::size_t>(FirstPasses), fixture::Scan{{0}, 1, 63, 0, 0});
    layout.Scans.insert(layout.Scans.end(), static_cast<std::size_t>(Refinements),
                        fixture::Scan{{0}, 1, 63, 1, 0});
    return fixture::FlatJpeg(layout);
}

fixture::MpoFile OnePixelApart(const fixture::Bytes& Left, const fixture::Bytes& Right, int Size)
{
    // (Size / Size) x ((Size - 1) x 100 / 100) pixels each way.
    const fixture::Ratio shift{(Size - 1) * 100, Size};
    return PairMpo({Left}, {Right, {}, shift, shift});
}

namespace {

constexpr int ListedEntries = 64;

// "Exif" (or Identifier), NUL, pad, and a TIFF structure whose IFD0 fills the segment.
fixture::Bytes PointingBackExif(char Identifier = 'f')
{
    std::vector<fixture::Entry> entries;
    for (std::uint16_t tag = 0x1000; tag < 0x1000 + 5448; ++tag)
        entries.push_back(fixture::Short(tag, 1));
    fixture::Tiff tiff(false);
    const int ifd0 = tiff.Add(entries);
    tiff.Point(ifd0, fixture::Long(fixture::TagExifIFD, 0), ifd0);
    tiff.Point(ifd0, fixture::Long(fixture::TagGPSIFD, 0), ifd0);
    tiff.First(ifd0);
    fixture::Bytes data{'E', 'x', 'i', static_cast<std::uint8_t>(Identifier), 0, 0};
    fixture::Append(data, tiff.Build());
    return fixture::Segment(fixture::APP1, data);
}

fixture::MpIndex Listing(const std::vector<std::uint32_t>& Offsets)
{
    fixture::MpIndex index;
    for (const std::uint32_t offset : Offsets)
        index.Entries.push_back({fixture::AttrDisparity, 0, offset, 0, 0});
    return index;
}

// The first image: SOI, an MPF segment with the index, Between, Segments Exif
// segments and the rest of a real 16 x 16 JPEG.
fixture::Bytes FirstImage(const fixture::MpIndex& Index, const fixture::Bytes& Between,
                          int Segments, bool Exif = true)
{
    fixture::Bytes file = fixture::Marker(fixture::SOI);
    fixture::Append(file, fixture::MpfSegment(fixture::MpfIndexData(Index)));
    fixture::Append(file, Between);
    const fixture::Bytes exif = PointingBackExif(Exif ? 'f' : 'F');
    for (int i = 0; i < Segments; ++i)
        fixture::Append(file, exif);
    const fixture::Bytes jpeg = fixture::EncodeJpeg(fixture::Pattern(16, 16, 4));
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

}  // namespace

fixture::Bytes ListedManyTimes(int Segments)
{
    return FirstImage(Listing(std::vector<std::uint32_t>(ListedEntries, 0)), {}, Segments);
}

fixture::Bytes OverlappingWalks(int Markers, int Segments, bool Exif)
{
    fixture::Bytes run;
    for (int i = 0; i < Markers; ++i)
        fixture::Append(run, fixture::Marker(fixture::SOI));
    // The index's size does not depend on its offsets: the run starts right
    // behind it, and the offsets count from the MP header, 10 bytes in.
    std::vector<std::uint32_t> offsets(ListedEntries, 0);
    const std::size_t runStart =
        2 + fixture::MpfSegment(fixture::MpfIndexData(Listing(offsets))).size();
    for (int i = 1; i < ListedEntries; ++i)
        offsets[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(runStart + 2 * (i - 1) - 10);
    return FirstImage(Listing(offsets), run, Segments, Exif);
}

std::vector<TSample> RequestSamples()
{
    std::vector<TSample> samples;
    samples.push_back({StereoMpo({}).Data, true});
    samples.push_back({StereoMpo({.BigEndian = true, .Progressive = true}).Data, true});

    const fixture::MpoFile sound = StereoMpo({});
    // Cut inside the first image's Exif data: the MP index behind it is never reached.
    samples.push_back(
        {fixture::Bytes(sound.Data.begin(), sound.Data.begin() + sound.ExifBases[0] + 40), false});
    // The left preview's start-of-image marker overwritten.
    fixture::Bytes damaged = sound.Data;
    for (std::uint32_t at = sound.ExifBases[0]; at + 1 < sound.Starts[1]; ++at)
        if (damaged[at] == 0xFF && damaged[at + 1] == fixture::SOI) {
            damaged[at + 1] = 0x00;
            break;
        }
    samples.push_back({damaged, false});
    // A plain JPEG: no MP index, so no entry to show.
    samples.push_back({fixture::EncodeJpeg(fixture::Pattern(32, 24, 3)), false});
    samples.push_back({fixture::Bytes(300, 0x5A), false});
    return samples;
}

}  // namespace hardening
