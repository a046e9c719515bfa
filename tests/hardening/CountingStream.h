#pragma once
// A stream that passes every call through to another and keeps account of the
// bytes its reads returned: how many, and optionally which.

#include "Stream.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class TCountingStream : public TStream {
public:
    // With KeepRanges the stream also remembers where each read landed (it
    // allocates as it goes, so a heap measurement leaves it off).
    explicit TCountingStream(TStream& Inner, bool KeepRanges = false)
        : FInner(Inner), FKeepRanges(KeepRanges)
    {
    }

    std::uint32_t Read(void* Buffer, std::uint32_t Count) override
    {
        const std::int64_t at = FInner.GetPosition();
        const std::uint32_t n = FInner.Read(Buffer, Count);
        FBytesRead += n;
        if (FKeepRanges && n > 0)
            FRanges.emplace_back(at, at + n);
        return n;
    }
    void Seek(std::int64_t Position) override { FInner.Seek(Position); }
    std::int64_t GetPosition() const override { return FInner.GetPosition(); }

    std::uint64_t BytesRead() const { return FBytesRead; }

    // Whether any byte of [Begin, End) was returned by a read.
    bool WasRead(std::int64_t Begin, std::int64_t End) const { return BytesReadIn(Begin, End) > 0; }

    // Whether a read began in [Begin, End): a read that segment walks made
    // of a whole segment holding these bytes does not count.
    bool ReadBeganIn(std::int64_t Begin, std::int64_t End) const
    {
        return std::any_of(FRanges.begin(), FRanges.end(),
                           [&](const auto& r) { return Begin <= r.first && r.first < End; });
    }

    // How many bytes of [Begin, End) the reads returned, each time it was read.
    std::int64_t BytesReadIn(std::int64_t Begin, std::int64_t End) const
    {
        std::int64_t n = 0;
        for (const auto& [from, to] : FRanges)
            n += std::max<std::int64_t>(0, std::min(to, End) - std::max(from, Begin));
        return n;
    }

private:
    TStream& FInner;
    bool FKeepRanges;
    std::uint64_t FBytesRead = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> FRanges;
};
