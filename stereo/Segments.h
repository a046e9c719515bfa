#pragma once
// What the segment walks know of JPEG markers and segment identifiers.

#include "Binocle.h"

#include "Errors.h"
#include "ReadBudget.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace segments {

inline constexpr std::uint8_t SOI = 0xD8;
inline constexpr std::uint8_t EOI = 0xD9;
inline constexpr std::uint8_t SOS = 0xDA;
inline constexpr std::uint8_t SOF0 = 0xC0;
inline constexpr std::uint8_t SOF2 = 0xC2;
inline constexpr std::uint8_t APP1 = 0xE1;
inline constexpr std::uint8_t APP2 = 0xE2;

// The identifier is the data up to the first NUL, or all of it; it must
// match exactly, in length and case.
inline bool HasIdentifier(TByteBlock Data, std::string_view Identifier)
{
    const auto End = std::find(Data.begin(), Data.end(), std::uint8_t{0});
    const auto Length = static_cast<std::size_t>(End - Data.begin());
    return Length == Identifier.size() && std::memcmp(Data.data(), Identifier.data(), Length) == 0;
}

// Reports the error being handled, "ERROR:" and its message, through the
// reader's log; to be called from a catch block.
inline void ReportCaughtError(const TBinocle& Reader)
{
    try {
        throw;
    } catch (const std::exception& E) {
        Reader.DoLog(std::string("ERROR:") + E.what());
    } catch (...) {
        Reader.DoLog("ERROR:Unknown error");
    }
}

// Walks the marker segments of the image that starts at the stream's
// position: the first marker must be SOI, and the walk ends at EOI or SOS,
// before any compressed data. Handle(Marker, Data, End) gets each segment's
// code, its data and the low 32 bits of the stream position just after it.
// Every segment is spent from Budget. Any error ends the walk and is
// reported; what Handle stored stays.
template <class THandler>
void WalkSegments(const TBinocle& Reader, TStream& Stream, TReadBudget& Budget, THandler&& Handle)
{
    // One buffer for every segment of the walk, never cleared: only the
    // bytes a segment brought are read.
    auto Buf = std::make_unique_for_overwrite<TSegmentBuffer>();
    try {
        std::uint8_t Marker = 0;
        std::uint16_t Len = 0;
        if (!Reader.ReadMarker(Stream, Marker, Len, *Buf) || Marker != SOI)
            RaiseBadFile();
        Budget.SpendSegment(Len);
        while (Marker != EOI && Marker != SOS) {
            Handle(Marker, TByteBlock(Buf->data(), Len),
                   static_cast<std::uint32_t>(Stream.GetPosition()));
            if (!Reader.ReadMarker(Stream, Marker, Len, *Buf))
                RaiseBadFile();
            Budget.SpendSegment(Len);
        }
    } catch (...) {
        ReportCaughtError(Reader);
    }
}

}  // namespace segments
