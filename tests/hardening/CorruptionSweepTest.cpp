// A small two-view MPO with previews, damaged every way a cut or a flipped
// header byte can damage it: each request ends with a picture or none.
// Under the sanitize preset the same runs also check for leaks and for reads
// outside any block.

#include "HardeningFiles.h"

#include "Binocle.h"
#include "NkDIB.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using fixture::Bytes;

// Both the preview path and the full images, so that damage to either shows.
void ComposeBoth(const Bytes& File)
{
    TBinocle reader;
    for (const bool useThumbnail : {true, false}) {
        TMemoryStream stream(File);
        const auto picture = reader.Compose(stream, useThumbnail);
        if (picture) {
            ASSERT_GE(picture->Width(), 1);
            ASSERT_GE(picture->Height(), 1);
            // Every row is there.
            const std::uint8_t* last = picture->GetScanLine(picture->Height() - 1);
            ASSERT_NE(last, nullptr);
        }
    }
}

const hardening::TStereoFile& Sound()
{
    static const hardening::TStereoFile file = hardening::StereoMpo({});
    return file;
}

TEST(CorruptionSweep, TheSoundFileGivesAPictureOnBothPaths)
{
    TBinocle reader;
    for (const bool useThumbnail : {true, false}) {
        TMemoryStream stream(Sound().Data);
        EXPECT_NE(reader.Compose(stream, useThumbnail), nullptr);
    }
}

TEST(CorruptionSweep, EveryTruncation)
{
    const Bytes& sound = Sound().Data;
    for (std::size_t length = 0; length < sound.size(); ++length) {
        SCOPED_TRACE(length);
        ComposeBoth(Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length)));
        if (HasFatalFailure())
            return;
    }
}

TEST(CorruptionSweep, EveryHeaderByteFlipped)
{
    ASSERT_EQ(Sound().Starts.size(), 2u);
    for (const std::uint32_t first : Sound().Starts) {
        for (std::uint32_t at = first; at < hardening::HeadersEnd(Sound().Data, first); ++at) {
            const std::uint8_t original = Sound().Data[at];
            for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF},
                                             std::uint8_t(original ^ 0x01),
                                             std::uint8_t(original ^ 0x80)}) {
                if (value == original)
                    continue;
                SCOPED_TRACE(testing::Message() << "byte " << at << " set to " << int{value});
                Bytes damaged = Sound().Data;
                damaged[at] = value;
                ComposeBoth(damaged);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

}  // namespace
