#include "Errors.h"
#include "FlatJpeg.h"
#include "JPEGImage.h"
#include "JpegEncode.h"
#include "Markers.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using fixture::Bytes;

// Every row that a decode hands on, in the order it came.
struct TRows {
    std::vector<std::int32_t> Order;
    std::vector<std::uint8_t> BGR;
};

TRows DecodeAll(const TJPEGImage& Picture)
{
    TRows rows;
    Picture.DecodeRows([&](std::int32_t Y, const std::uint8_t* Row) {
        rows.Order.push_back(Y);
        rows.BGR.insert(rows.BGR.end(), Row, Row + Picture.Width() * 3);
    });
    return rows;
}

// The JPEG data with their first scan, SOS segment and coded data, repeated
// right after itself until the data hold Scans scans. The first scan of a
// progressive image sets the DC coefficients afresh from the same tables, so
// each repeat leaves the picture as it was; libjpeg only warns of it.
Bytes WithScans(const Bytes& Jpeg, int Scans)
{
    std::size_t firstStart = 0;
    std::size_t firstEnd = 0;
    int scans = 0;
    std::size_t at = 2;
    while (Jpeg.at(at + 1) != fixture::EOI) {
        std::size_t next = at + 2 + (Jpeg.at(at + 2) << 8 | Jpeg.at(at + 3));
        if (Jpeg[at + 1] == fixture::SOS) {
            // The coded data end at the next marker; the encoder writes no restarts.
            while (!(Jpeg.at(next) == 0xFF && Jpeg.at(next + 1) != 0))
                ++next;
            if (scans++ == 0) {
                firstStart = at;
                firstEnd = next;
            }
        }
        at = next;
    }
    if (scans == 0 || Scans < scans)
        throw std::invalid_argument("the JPEG data hold no scan or too many");
    const Bytes first(Jpeg.begin() + static_cast<std::ptrdiff_t>(firstStart),
                      Jpeg.begin() + static_cast<std::ptrdiff_t>(firstEnd));
    Bytes result(Jpeg.begin(), Jpeg.begin() + static_cast<std::ptrdiff_t>(firstEnd));
    for (int i = scans; i < Scans; ++i)
        fixture::Append(result, first);
    result.insert(result.end(), Jpeg.begin() + static_cast<std::ptrdiff_t>(firstEnd), Jpeg.end());
    return result;
}

}  // namespace

struct JpegCase {
    const char* Name;
    int Components;
    bool Progressive;
};

void PrintTo(const JpegCase& Case, std::ostream* Out) { *Out << Case.Name; }

class JPEGImageDecode : public testing::TestWithParam<JpegCase> {};

TEST_P(JPEGImageDecode, LoadsTheHeaderAndDecodesFromItsOwnStartAsLibjpegDoes)
{
    const Bytes jpeg = fixture::EncodeJpeg(fixture::Pattern(37, 21, 1, GetParam().Components),
                                           GetParam().Progressive);
    // Junk before and after: the picture is only the JPEG image at its position.
    Bytes file = {1, 2, 3, 4, 5};
    fixture::Append(file, jpeg);
    fixture::Append(file, Bytes(100, 0xAB));
    TMemoryStream stream(file);

    TJPEGImage picture;
    picture.LoadFromStream(stream, 5);
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 37);
    EXPECT_EQ(picture.Height(), 21);

    stream.Seek(0);  // other loads move the stream between load and draw
    const TRows rows = DecodeAll(picture);
    const fixture::Decoded expected = fixture::DecodeJpeg(jpeg);
    std::vector<std::int32_t> order(21);
    for (int y = 0; y < 21; ++y)
        order[y] = y;
    EXPECT_EQ(rows.Order, order);
    EXPECT_EQ(rows.BGR, expected.BGR);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JPEGImageDecode,
                         testing::Values(JpegCase{"Baseline", 3, false},
                                         JpegCase{"Progressive", 3, true},
                                         JpegCase{"Greyscale", 1, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(JPEGImage, LoadAtTheEndIsEmptyAndPastTheEndFails)
{
    TMemoryStream stream({0xFF, 0xD8, 0xFF});
    TJPEGImage atEnd;
    atEnd.LoadFromStream(stream, 3);
    EXPECT_TRUE(atEnd.Empty());
    EXPECT_EQ(atEnd.Width(), 0);
    EXPECT_EQ(atEnd.Height(), 0);
    EXPECT_TRUE(DecodeAll(atEnd).Order.empty());

    TMemoryStream nothing({});
    TJPEGImage ofNothing;
    ofNothing.LoadFromStream(nothing, 0);
    EXPECT_TRUE(ofNothing.Empty());

    TJPEGImage pastEnd;
    EXPECT_THROW(pastEnd.LoadFromStream(stream, 4), EJPEG);
    EXPECT_FALSE(pastEnd.Empty());
    EXPECT_THROW(DecodeAll(pastEnd), EJPEG);
}

TEST(JPEGImage, AFailedLoadKeepsItsDataAndFailsWhenDrawn)
{
    TMemoryStream notJpeg({'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'});
    TJPEGImage picture;
    EXPECT_THROW(picture.LoadFromStream(notJpeg, 0), EJPEG);
    EXPECT_FALSE(picture.Empty());
    EXPECT_THROW(DecodeAll(picture), EJPEG);

    // A position that a seek cannot reach fails the same way.
    TJPEGImage unreachable;
    EXPECT_ANY_THROW(unreachable.LoadFromStream(notJpeg, std::int64_t{1} << 32));
    EXPECT_FALSE(unreachable.Empty());
    EXPECT_THROW(DecodeAll(unreachable), EJPEG);
}

TEST(JPEGImage, ADecodingErrorAfterASoundHeaderRaisesWhenDrawn)
{
    TMemoryStream stream(
        fixture::WithUndefinedHuffmanTable(fixture::EncodeJpeg(fixture::Pattern(16, 16, 2))));
    TJPEGImage picture;
    picture.LoadFromStream(stream, 0);
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_THROW(DecodeAll(picture), EJPEG);
}

// libjpeg would invent the rows that data cut inside a scan lack, at the cost
// of the whole claimed size; such a picture fails to draw instead, quietly.
// Data that lack only the final marker still decode whole.
TEST(JPEGImage, DataCutInsideAScanFailQuietlyWhenDrawn)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        const Bytes whole = fixture::EncodeJpeg(fixture::Pattern(64, 48, 3), progressive);
        const auto cut = [&](std::size_t size) {
            return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        };
        // A few bytes into the first scan's data.
        std::size_t sos = 2;
        while (!(whole[sos] == 0xFF && whole[sos + 1] == 0xDA))
            sos += 2 + (whole[sos + 2] << 8 | whole[sos + 3]);
        const std::size_t inside = sos + 2 + (whole[sos + 2] << 8 | whole[sos + 3]) + 8;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        TMemoryStream truncated(cut(inside));
        TJPEGImage picture;
        picture.LoadFromStream(truncated, 0);
        EXPECT_THROW(DecodeAll(picture), EJPEG);
        TMemoryStream noEnd(cut(whole.size() - 2));
        TJPEGImage complete;
        complete.LoadFromStream(noEnd, 0);
        EXPECT_EQ(DecodeAll(complete).Order.size(), 48u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// libjpeg's arithmetic decoder goes on with zeros where data cut inside a scan
// end, without a warning: arithmetic-coded data are refused at their header,
// whole or not, at the load and, should the data have changed since, at the draw.
TEST(JPEGImage, ArithmeticCodedDataAreRefusedAtTheirHeader)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        const fixture::Image pattern = fixture::Pattern(16, 16, 4);
        const Bytes arithmetic = fixture::EncodeJpeg(pattern, progressive, true);
        ASSERT_NO_THROW(fixture::DecodeJpeg(arithmetic));  // sound data that libjpeg decodes

        TMemoryStream stream(arithmetic);
        TJPEGImage picture;
        EXPECT_THROW(picture.LoadFromStream(stream, 0), EJPEG);
        EXPECT_FALSE(picture.Empty());
        EXPECT_THROW(DecodeAll(picture), EJPEG);

        TMemoryStream changing(fixture::EncodeJpeg(pattern, progressive));
        TJPEGImage loaded;
        loaded.LoadFromStream(changing, 0);
        changing = TMemoryStream(arithmetic);  // as a file may change between load and draw
        EXPECT_THROW(DecodeAll(loaded), EJPEG);
    }
}

// Each scan of a progressive image is a pass over all its coefficients: a
// small file of many tiny scans would hold the decode for minutes. Up to 500
// scans draw; more fail when drawn, data that libjpeg itself decodes.
TEST(JPEGImage, ProgressiveDataOfMoreThan500ScansFailWhenDrawn)
{
    const Bytes jpeg = fixture::EncodeJpeg(fixture::Pattern(16, 16, 5), true);
    const fixture::Decoded expected = fixture::DecodeJpeg(jpeg);
    const struct {
        int Scans;
        bool Draws;
    } cases[] = {{500, true}, {501, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scans);
        const Bytes scans = WithScans(jpeg, c.Scans);
        ASSERT_EQ(fixture::DecodeJpeg(scans).BGR, expected.BGR);  // sound data, the same picture
        TMemoryStream stream(scans);
        TJPEGImage picture;
        picture.LoadFromStream(stream, 0);
        EXPECT_EQ(picture.Width(), 16);
        if (!c.Draws) {
            EXPECT_THROW(DecodeAll(picture), EJPEG);
            continue;
        }
        TRows rows;
        EXPECT_NO_THROW(rows = DecodeAll(picture));
        EXPECT_EQ(rows.BGR, expected.BGR);
    }
}

// A progressive or multi-scan image keeps the coefficients of all its
// components until its scans are in: one whose blocks, all components
// counted, pass those of the largest view a side-by-side picture holds
// (1,081,342) is refused at its header, whatever its bytes. A sequential
// image of one interleaved scan is decoded row by row and keeps none.
TEST(JPEGImage, CoefficientsOfEveryComponentAreCountedAtTheHeader)
{
    const auto colour = [](bool Progressive, std::vector<fixture::Scan> Scans) {
        return fixture::FlatJpegLayout{.Width = 6000,
                                       .Height = 6000,
                                       .Components = 3,
                                       .Progressive = Progressive,
                                       .Scans = std::move(Scans)};
    };
    const auto grey = [](int Size) {
        return fixture::FlatJpegLayout{
            .Width = Size, .Height = Size, .Scans = {fixture::Scan{{0}, 0, 0, 0, 0}}};
    };
    const fixture::Scan oneOf[] = {{{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}};
    struct Case {
        const char* Name;
        fixture::FlatJpegLayout Layout;
        bool Refused;
    };
    // 4:4:4 at 6000 x 6000: 562,500 blocks a component.
    const Case cases[] = {
        {"colour progressive", colour(true, {fixture::Scan{{0, 1, 2}, 0, 0, 0, 0}}), true},
        {"colour sequential, a scan per component", colour(false, {oneOf[0], oneOf[1], oneOf[2]}),
         true},
        {"colour sequential, one scan", colour(false, {}), false},
        // 1040 x 1040 blocks and 1039 x 1039.
        {"grey progressive 8320", grey(8320), true},
        {"grey progressive 8312", grey(8312), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(fixture::FlatJpeg(c.Layout));
        TJPEGImage picture;
        if (c.Refused) {
            EXPECT_THROW(picture.LoadFromStream(stream, 0), EJPEG);
            EXPECT_FALSE(picture.Empty());
            EXPECT_THROW(DecodeAll(picture), EJPEG);
            continue;
        }
        ASSERT_NO_THROW(picture.LoadFromStream(stream, 0));
        std::int32_t rows = 0;
        EXPECT_NO_THROW(picture.DecodeRows([&](std::int32_t, const std::uint8_t*) { ++rows; }));
        EXPECT_EQ(rows, c.Layout.Height);
    }
}
