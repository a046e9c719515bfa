#pragma once
// TBinocle: reads an MPO file from a stream and composes its stereo pair.
// One reader serves one thumbnail request; it keeps nothing of a file
// between calls.

#include "Geometry.h"
#include "IFDTag.h"
#include "MPEntry.h"
#include "Stream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class TDirectoryRanges;
class TNkDIB;
class TReadBudget;

// The valid bytes of a block (a segment's data, a maker note): its size is
// the limit that no read may reach.
using TByteBlock = std::span<const std::uint8_t>;

// Room for the data of any marker segment.
using TSegmentBuffer = std::array<std::uint8_t, 65536>;

class TBinocle {
public:
    using TLogEvent = std::function<void(const std::string& Text)>;

    TBinocle() = default;
    virtual ~TBinocle() = default;

    TLogEvent OnLog;
    std::int32_t RenderingMode = 0;  // 0 parallel, 1 cross, 2 anaglyph
    bool SwapLR = false;
    bool DisableMPOParallax = false;

    // Marker segments and byte order
    void DoLog(const std::string& Text) const;
    // Raise the format error when the value does not lie wholly inside Buf.
    static std::uint16_t ReadWord(TByteBlock Buf, std::uint64_t Pos, bool BigEndian);
    static std::uint32_t ReadLong(TByteBlock Buf, std::uint64_t Pos, bool BigEndian);
    bool ReadMarker(TStream& Stream, std::uint8_t& Marker, std::uint16_t& Len,
                    TSegmentBuffer& Buf) const;

    // TIFF-structured directories; Buf.size() is the limit. Read, when given,
    // receives the bytes of every directory of the chain; Budget, when given,
    // is charged each directory before it is parsed.
    std::unique_ptr<TTagList> ReadTIFF(TByteBlock Buf, std::uint32_t Base, bool& BigEndian,
                                       TDirectoryRanges* Read = nullptr,
                                       TReadBudget* Budget = nullptr) const;
    std::unique_ptr<TTagList> ReadIFD(TByteBlock Buf, std::uint32_t Base, std::uint64_t& Pos,
                                      bool BigEndian) const;
    static const TIFDTag* FindTag(const TTagList* List, std::uint16_t TagID);
    static std::int32_t GetTagInteger(const TTagList* List, std::uint16_t TagID);
    static TBytes GetTagString(const TTagList* List, std::uint16_t TagID);
    static bool GetTagRational(const TTagList* List, std::uint16_t TagID, std::int32_t& Num,
                               std::int32_t& Den);

    // Image information and the MP index. The image's walk spends from the
    // request's Budget; ReadMPIndex gives every walk of a request one budget,
    // and entries that share an offset share the information of one read.
    void ReadImageInfo(TStream& Stream, std::unique_ptr<TTagList>& ExifTags,
                       std::uint32_t& ExifBase, bool& ExifBigEndian,
                       std::unique_ptr<TTagList>& MPTags, std::uint32_t& MPBase, bool& MPBigEndian,
                       std::int32_t& Width, std::int32_t& Height, TReadBudget& Budget) const;
    TMPEntryList ReadMPIndex(TStream& Stream) const;

    // Pair choice and view loading. Left and Right may come back as one entry.
    bool SelectStereoPair(TStream& Stream, std::shared_ptr<TMPEntry>& Left,
                          std::shared_ptr<TMPEntry>& Right) const;
    bool LoadPicture(TStream& Stream, TMPEntry& Entry, bool UseThumbnail) const;

    // Parallax offsets and common area
    static TRect IntersectRects(TRect A, TRect B);
    void CalcParallax(const TMPEntry* Left, const TMPEntry* Right, TPoint& LeftOffset,
                      TPoint& RightOffset, TRect& Area) const;

    // Composition; Compose raises nothing and returns no picture on failure.
    static void MakeAnaglyph(TNkDIB& Dest, const TNkDIB& Left, const TNkDIB& Right);
    std::unique_ptr<TNkDIB> Compose(TStream& Stream, bool UseThumbnail) const;
};
