#include "HardeningFiles.h"

#include "JpegEncode.h"
#include "Markers.h"

#include <algorithm>
#include <stdexcept>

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

TStereoFile StereoMpo(const TStereoLayout& Layout)
{
    TStereoFile file;
    fixture::Mpo mpo;
    mpo.BigEndian = Layout.BigEndian;
    for (int view = 0; view < 2; ++view) {
        fixture::MpoImage image;
        image.Jpeg = fixture::EncodeJpeg(fixture::Pattern(Layout.Width, Layout.Height, view),
                                         Layout.Progressive, Layout.Arithmetic);
        if (Layout.ClaimedWidth > 0)
            ClaimSize(image.Jpeg, Layout.ClaimedWidth, Layout.ClaimedHeight);
        image.Attribute = view == 0 ? fixture::AttrRepresentativeDisparity : fixture::AttrDisparity;
        image.Number = static_cast<std::uint32_t>(view + 1);
        image.More.BigEndian = Layout.BigEndian;
        if (Layout.Previews)
            image.Preview = fixture::EncodeJpeg(
                fixture::Pattern(Layout.PreviewWidth, Layout.PreviewHeight, 10 + view),
                Layout.Progressive, Layout.Arithmetic);
        if (Layout.Previews && Layout.ClaimedPreviewWidth > 0)
            ClaimSize(image.Preview, Layout.ClaimedPreviewWidth, Layout.ClaimedPreviewHeight);
        if (view == 1)
            image.ParallaxX = fixture::Ratio{-3, 1};
        if (Layout.Previews)
            file.Previews.push_back(image.Preview);
        mpo.Images.push_back(std::move(image));
    }
    static_cast<fixture::MpoFile&>(file) = fixture::WriteMpo(mpo);
    return file;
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
