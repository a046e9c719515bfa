/*
 * Builds the byte images the hardening checks feed to the handler, all through the fixture writer.
 * StereoMpo encodes two patterns into views, may rewrite their frame sizes with ClaimSize, and
 * lays them out through PairMpo, Pair and WriteMpo. The other builders make files that ask for far
 * more work than their size suggests: end-of-band-only scans, Exif that points back at itself or
 * chains thousands of empty directories, and MP indexes that list one image many times.
 * RequestSamples mixes sound pairs with files that must give no picture.
 */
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
    // Starts past the SOI marker and needs nine bytes at each stop: marker, length, precision,
    // height and width. The walk ends at the first byte that is not 0xFF.
    std::size_t at = 2;
    while (at + 9 <= Jpeg.size() && Jpeg[at] == 0xFF) {
        const std::uint8_t code = Jpeg[at + 1];
        // Only these four frame headers are rewritten; other frame types are walked past, and a
        // file with none of these throws.
        if (code == fixture::SOF0 || code == fixture::SOF2 || code == SOF9 || code == SOF10) {
            Jpeg[at + 5] = static_cast<std::uint8_t>(Height >> 8);
            Jpeg[at + 6] = static_cast<std::uint8_t>(Height);
            Jpeg[at + 7] = static_cast<std::uint8_t>(Width >> 8);
            Jpeg[at + 8] = static_cast<std::uint8_t>(Width);
            return;
        }
        // The length counts its own two bytes, so the next marker lies two further on: a segment
        // at 2 with length 16 puts the next one at 20.
        at += 2 + (Jpeg[at + 2] << 8 | Jpeg[at + 3]);
    }
    throw std::invalid_argument("ClaimSize: no frame header");
}

std::uint32_t HeadersEnd(const fixture::Bytes& File, std::uint32_t Start)
{
    std::size_t at = Start + 2;  // past SOI
    while (at + 4 <= File.size() && File[at] == 0xFF) {
        const std::uint8_t code = File[at + 1];
        // The SOS segment is stepped over before the check, so the result lies just past its
        // header, where the entropy-coded data begins.
        at += 2 + (File[at + 2] << 8 | File[at + 3]);
        if (code == fixture::SOS)
            break;
    }
    // A damaged length can carry the walk beyond the file; the result is clamped to its size.
    return static_cast<std::uint32_t>(std::min(at, File.size()));
}

fixture::Mpo Pair(const TView& Left, const TView& Right, bool BigEndian)
{
    fixture::Mpo mpo;
    mpo.BigEndian = BigEndian;
    // Views are told apart by address, so passing one view as both Left and Right makes both
    // images the left one.
    for (const TView* view : {&Left, &Right}) {
        fixture::MpoImage image;
        image.Jpeg = view->Jpeg;
        image.Attribute =
            view == &Left ? fixture::AttrRepresentativeDisparity : fixture::AttrDisparity;
        image.Number = view == &Left ? 1 : 2;
        image.Preview = view->Preview;
        image.ParallaxX = view->ParallaxX;
        image.ParallaxY = view->ParallaxY;
        // The image's own Exif data is written in the file's byte order.
        image.More.BigEndian = BigEndian;
        mpo.Images.push_back(std::move(image));
    }
    return mpo;
}

fixture::MpoFile PairMpo(const TView& Left, const TView& Right, bool BigEndian)
{
    return fixture::WriteMpo(Pair(Left, Right, BigEndian));
}

TStereoFile StereoMpo(const TStereoLayout& Layout)
{
    TStereoFile file;
    TView views[2];
    for (int view = 0; view < 2; ++view) {
        TView& v = views[view];
        // Seeds 0 and 1 make the views differ, and 10 and 11 keep each preview distinct from both
        // main images.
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
    if (Layout.Parallax)
        views[1].ParallaxX = fixture::Ratio{-3, 1};
    // Only the MpoFile part is assigned, so the preview copies gathered above are kept.
    static_cast<fixture::MpoFile&>(file) = PairMpo(views[0], views[1], Layout.BigEndian);
    return file;
}

TView SmallView() { return {fixture::EncodeJpeg(fixture::Pattern(8, 8, 0))}; }

fixture::Bytes EobRunScans(int Width, int Height, int FirstPasses, int Refinements, int Padding)
{
    fixture::FlatJpegLayout layout{.Width = Width, .Height = Height, .Padding = Padding};
    layout.Scans.assign(static_cast<std::size_t>(FirstPasses), fixture::Scan{{0}, 1, 63, 0, 0});
    layout.Scans.insert(layout.Scans.end(), static_cast<std::size_t>(Refinements),
                        fixture::Scan{{0}, 1, 63, 1, 0});
    return fixture::FlatJpeg(layout);
}

fixture::MpoFile OnePixelApart(const fixture::Bytes& Left, const fixture::Bytes& Right, int Width,
                               int Height)
{
    // (Size / Size) x ((Size - 1) x 100 / 100) pixels each way.
    const auto shift = [](int Size) { return fixture::Ratio{(Size - 1) * 100, Size}; };
    // The right view gets no preview, only the shift on both axes.
    return PairMpo({Left}, {Right, {}, shift(Width), shift(Height)});
}

namespace {

constexpr int ListedEntries = 64;

fixture::MpoImage SmallImage()
{
    fixture::MpoImage image;
    image.Jpeg = fixture::EncodeJpeg(fixture::Pattern(16, 16, 4));
    image.Attribute = fixture::AttrDisparity;
    return image;
}

fixture::Bytes Copies(const fixture::Bytes& Part, int Count)
{
    fixture::Bytes all;
    for (int i = 0; i < Count; ++i)
        fixture::Append(all, Part);
    return all;
}

}  // namespace

fixture::MpoFile ListedTwice(const fixture::Bytes& Jpeg)
{
    fixture::Mpo mpo;
    mpo.Images.push_back({.Jpeg = Jpeg, .Attribute = fixture::AttrDisparity});
    // A second entry with default fields lists the same image again.
    mpo.ListedAgain.emplace_back();
    return fixture::WriteMpo(mpo);
}

fixture::MpoFile PreviewAt(fixture::Mpo File, std::size_t From, std::size_t To)
{
    std::vector<fixture::Entry>& pointers = File.Images.at(From).More.Ifd1;
    // Placeholder values give the first layout the same entries as the final one; the second write
    // depends on the images landing where the first put them.
    pointers = {fixture::Long(fixture::TagPreviewOffset, 0),
                fixture::Long(fixture::TagPreviewLength, 1)};
    // Laid out once to learn where the images land; the offset counts from
    // the TIFF header of image From, and wraps below it for an earlier image.
    const fixture::MpoFile first = fixture::WriteMpo(File);
    pointers[0] =
        fixture::Long(fixture::TagPreviewOffset, first.Starts.at(To) - first.ExifBases[From]);
    pointers[1] = fixture::Long(fixture::TagPreviewLength, first.Sizes[To]);
    return fixture::WriteMpo(File);
}

fixture::Bytes PointingBackExif(bool Exif)
{
    std::vector<fixture::Entry> entries;
    // Together with the Exif and GPS pointers this makes 5,450 entries of 12 bytes each, about 64
    // KB.
    for (std::uint16_t tag = 0x1000; tag < 0x1000 + 5448; ++tag)
        entries.push_back(fixture::Short(tag, 1));
    fixture::Tiff tiff(false);
    const int ifd0 = tiff.Add(entries);
    // Both pointers lead back to IFD0 itself, so a walker that follows them without remembering
    // where it has been never finishes.
    tiff.Point(ifd0, fixture::Long(fixture::TagExifIFD, 0), ifd0);
    tiff.Point(ifd0, fixture::Long(fixture::TagGPSIFD, 0), ifd0);
    tiff.First(ifd0);
    // With Exif false the identifier reads "ExiF", so the segment should not be taken for Exif
    // data.
    fixture::Bytes data{'E', 'x', 'i', static_cast<std::uint8_t>(Exif ? 'f' : 'F'), 0, 0};
    fixture::Append(data, tiff.Build());
    return fixture::Segment(fixture::APP1, data);
}

fixture::Bytes EmptyDirectoriesExif()
{
    // Each directory: an entry count of 0 and the offset of the next one.
    constexpr std::uint32_t directories = 10919;
    // The offsets count from the TIFF header, whose "II" marks little-endian order; the first
    // directory follows its eight bytes.
    fixture::Bytes data{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    fixture::PutLong(data, 8, false);
    for (std::uint32_t i = 0; i < directories; ++i) {
        fixture::PutWord(data, 0, false);
        // Each empty directory takes six bytes, so the data come to 6 + 8 + 10,919 × 6 = 65,528
        // bytes, just inside one segment's length limit.
        fixture::PutLong(data, i + 1 < directories ? 8 + 6 * (i + 1) : 0, false);
    }
    return fixture::Segment(fixture::APP1, data);
}

fixture::Bytes ListedManyTimes(const fixture::Bytes& Segment, int Segments)
{
    fixture::Mpo mpo;
    mpo.Images.push_back(SmallImage());
    mpo.Images[0].Between = Copies(Segment, Segments);
    // Sixty-three more default entries give the 64 listings in all.
    mpo.ListedAgain.resize(ListedEntries - 1);
    return fixture::WriteMpo(mpo).Data;
}

void AddOverlappingWalks(fixture::Mpo& File, const fixture::Bytes& Segment, int Segments,
                         int Markers, int Entries)
{
    fixture::Bytes& between = File.Images.at(0).Between;
    // The run's offset is taken before appending; each entry starts two bytes later, at a
    // successive SOI marker.
    const auto run = static_cast<std::uint32_t>(between.size());
    fixture::Append(between, Copies(fixture::Marker(fixture::SOI), Markers));
    fixture::Append(between, Copies(Segment, Segments));
    for (int i = 0; i < Entries; ++i)
        File.ListedAgain.emplace_back(run + 2 * static_cast<std::uint32_t>(i));
}

fixture::Bytes OverlappingWalks(const fixture::Bytes& Segment, int Segments, int Markers)
{
    fixture::Mpo mpo;
    mpo.Images.push_back(SmallImage());
    AddOverlappingWalks(mpo, Segment, Segments, Markers, ListedEntries - 1);
    return fixture::WriteMpo(mpo).Data;
}

std::vector<TSample> RequestSamples()
{
    std::vector<TSample> samples;
    samples.push_back({StereoMpo({}).Data, true});
    // The second sound pair differs in both byte order and coding.
    samples.push_back({StereoMpo({.BigEndian = true, .Progressive = true}).Data, true});

    const fixture::MpoFile sound = StereoMpo({});
    // Cut inside the first image's Exif data: the MP index behind it is never reached.
    samples.push_back(
        {fixture::Bytes(sound.Data.begin(), sound.Data.begin() + sound.ExifBases[0] + 40), false});
    // The left preview's start-of-image marker overwritten.
    fixture::Bytes damaged = sound.Data;
    // The search starts past the first image's own SOI, so the first SOI it meets before the
    // second image is the left preview's.
    for (std::uint32_t at = sound.ExifBases[0]; at + 1 < sound.Starts[1]; ++at)
        if (damaged[at] == 0xFF && damaged[at + 1] == fixture::SOI) {
            damaged[at + 1] = 0x00;
            break;
        }
    samples.push_back({damaged, false});
    // A plain JPEG: no MP index, so no entry to show.
    samples.push_back({fixture::EncodeJpeg(fixture::Pattern(32, 24, 3)), false});
    // Three hundred bytes of 0x5A carry no SOI marker at all.
    samples.push_back({fixture::Bytes(300, 0x5A), false});
    return samples;
}

}  // namespace hardening
