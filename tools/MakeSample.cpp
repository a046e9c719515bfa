// Writes the project's own sample MPO file: a synthetic stereo scene of
// three shapes at different depths before a textured wall, as a camera
// would store it, with an Exif preview in each view and the FUJIFILM
// parallax that brings the wall to the screen plane.
//   make_sample OUT.mpo

#include "JpegEncode.h"
#include "Mpo.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Horizontal disparity of each layer in the right view, as a share of the
// width: the wall lies farthest, the disc nearest.
constexpr double WallDisparity = 0.05;
constexpr int ParallaxPercent = 5;  // aligns the wall again

struct TColour {
    double R, G, B;
};

TColour Wall(double U, double V)
{
    // Bricks with mortar, a little shading, so that any shift shows.
    const double Row = std::floor(V * 12.0);
    const double Column = U * 9.0 + (static_cast<int>(Row) % 2 ? 0.5 : 0.0);
    const bool Mortar = V * 12.0 - Row < 0.1 || Column - std::floor(Column) < 0.06;
    if (Mortar)
        return {215, 210, 200};
    const double Shade = 0.8 + 0.2 * std::sin(Column * 7.1 + Row * 3.3);
    return {168 * Shade, 82 * Shade, 58 * Shade};
}

// One view of the scene at the given size; Right picks the right eye.
fixture::Image Render(int Width, int Height, bool Right)
{
    fixture::Image Picture{Width, Height, 3, {}};
    const double Aspect = static_cast<double>(Width) / Height;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const double U = (X + 0.5) / Width;
            const double V = (Y + 0.5) / Height;
            // A layer at disparity D shows in the right view D further right.
            auto At = [&](double D) { return Right ? U - D : U; };
            TColour C = Wall(At(WallDisparity), V);
            // Far: a green square; middle: a blue diamond; near: a yellow disc.
            const double Su = At(0.04);
            if (Su > 0.10 && Su < 0.34 && V > 0.20 && V < 0.52)
                C = {60, 150, 70};
            const double Du = At(0.02);
            if (std::abs((Du - 0.70) * Aspect) + std::abs(V - 0.32) < 0.17)
                C = {50, 90, 200};
            const double Cu = At(0.0);
            if (std::hypot((Cu - 0.45) * Aspect, V - 0.68) < 0.17)
                C = {235, 205, 40};
            for (double Channel : {C.R, C.G, C.B})
                Picture.Samples.push_back(static_cast<std::uint8_t>(Channel));
        }
    return Picture;
}

fixture::MpoImage View(bool Right)
{
    fixture::MpoImage Image;
    Image.Jpeg = fixture::EncodeJpeg(Render(640, 480, Right));
    Image.Preview = fixture::EncodeJpeg(Render(160, 120, Right));
    Image.Attribute = Right ? fixture::AttrDisparity : fixture::AttrRepresentativeDisparity;
    Image.Number = Right ? 2 : 1;
    if (Right)
        Image.ParallaxX = fixture::Ratio{-ParallaxPercent, 1};
    Image.UniqueId = Right ? "GEMELLON-SAMPLE-RIGHT" : "GEMELLON-SAMPLE-LEFT";
    return Image;
}

}  // namespace

int main(int Count, char** Arguments)
{
    if (Count != 2) {
        std::fprintf(stderr, "usage: make_sample OUT.mpo\n");
        return 2;
    }
    fixture::Mpo Sample;
    Sample.Images = {View(false), View(true)};
    const fixture::Bytes Data = fixture::WriteMpo(Sample).Data;
    std::ofstream Out(Arguments[1], std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Data.data()),
              static_cast<std::streamsize>(Data.size()));
    if (!Out) {
        std::fprintf(stderr, "make_sample: cannot write %s\n", Arguments[1]);
        return 1;
    }
    return 0;
}
