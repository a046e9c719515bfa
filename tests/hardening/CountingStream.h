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
    bool WasRead(std::int64_t Begin, std::int64_t End) const
    {
        return std::any_of(FRanges.begin(), FRanges.end(),
                           [&](const auto& r) { return r.first < End && Begin < r.second; });
    }

private:
    TStream& FInner;
    bool FKeepRanges;
    std::uint64_t FBytesRead = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> FRanges;
};
