// libFuzzer target: one thumbnail request on the input. The first byte picks
// the request's settings, the rest is the file.

#include "Binocle.h"
#include "BoundedNew.h"
#include "ComposeOptions.h"
#include "NkDIB.h"
#include "Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    const auto options = TComposeOptions::Decode(Data[0]);
    const TBoundedNew bounded;
    TBinocle reader;
    options.ApplyTo(reader);
    TMemoryStream stream(std::vector<std::uint8_t>(Data + 1, Data + Size));
    const auto picture = reader.Compose(stream, options.UseThumbnail);
    if (picture) {
        // Every row of a returned picture must be there to be drawn.
        volatile std::uint8_t sink = 0;
        for (std::int32_t y = 0; y < picture->Height(); ++y)
            sink = sink + picture->GetScanLine(y)[0];
    }
    return 0;
}
