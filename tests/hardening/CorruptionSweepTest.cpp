// A small two-view MPO with previews, damaged every way a cut or a flipped
// header byte can damage it: each request ends, without an error out of
// Compose, with a picture or none. Under the sanitize preset the same runs
// also check for leaks and for reads outside any block.

#include "HardeningFiles.h"

#include "Binocle.h"
#include "NkDIB.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using fixture::Bytes;

// Whether a request gives a picture on the preview path and on the full
// images, so that damage to either shows.
struct TOutcome {
    bool FromPreviews;
    bool FromFullImages;
};

TOutcome ComposeBoth(const Bytes& File)
{
    TBinocle reader;
    TMemoryStream previews(File);
    TMemoryStream full(File);
    return {reader.Compose(previews, true) != nullptr, reader.Compose(full, false) != nullptr};
}

const hardening::TStereoFile& Sound()
{
    static const hardening::TStereoFile file = hardening::StereoMpo({});
    return file;
}

TEST(CorruptionSweep, TheSoundFileGivesAPictureOnBothPaths)
{
    const TOutcome got = ComposeBoth(Sound().Data);
    EXPECT_TRUE(got.FromPreviews);
    EXPECT_TRUE(got.FromFullImages);
}

// The right image comes last. A cut inside its scan data leaves both previews
// whole, and they show; its full image would need the rows made up that the
// data lack, and gives no picture. Other cuts are held to ending only.
TEST(CorruptionSweep, EveryTruncation)
{
    const Bytes& sound = Sound().Data;
    const std::size_t rightScan = hardening::HeadersEnd(sound, Sound().Starts[1]);
    for (std::size_t length = 0; length < sound.size(); ++length) {
        SCOPED_TRACE(length);
        const TOutcome got =
            ComposeBoth(Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length)));
        if (length >= rightScan && length + 2 < sound.size()) {
            ASSERT_TRUE(got.FromPreviews);
            ASSERT_FALSE(got.FromFullImages);
        }
    }
}

// A flipped header byte may leave a picture or none, of any size that the
// damaged headers and parallax give: these requests are held to ending.
TEST(CorruptionSweep, EveryHeaderByteFlipped)
{
    ASSERT_EQ(Sound().Starts.size(), 2u);
    for (const std::uint32_t first : Sound().Starts) {
        for (std::uint32_t at = first; at < hardening::HeadersEnd(Sound().Data, first); ++at) {
            const std::uint8_t original = Sound().Data[at];
            for (const std::uint8_t value :
                 {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t(original ^ 0x01),
                  std::uint8_t(original ^ 0x80)}) {
                if (value == original)
                    continue;
                Bytes damaged = Sound().Data;
                damaged[at] = value;
                ComposeBoth(damaged);
            }
        }
    }
}

}  // namespace
