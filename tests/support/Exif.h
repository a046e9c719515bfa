#pragma once
// APP1 Exif data: IFD0 and IFD1 (with a preview JPEG), the Exif and GPS
// IFDs, and a FUJIFILM maker note in the Exif IFD.

#include "Tiff.h"

#include <optional>

namespace fixture {

inline constexpr std::uint16_t TagExifIFD = 0x8769;
inline constexpr std::uint16_t TagGPSIFD = 0x8825;
inline constexpr std::uint16_t TagMakerNote = 0x927C;
inline constexpr std::uint16_t TagPreviewOffset = 0x0201;
inline constexpr std::uint16_t TagPreviewLength = 0x0202;
inline constexpr std::uint16_t TagParallaxX = 0xB211;
inline constexpr std::uint16_t TagParallaxY = 0xB212;

struct Exif {
    bool BigEndian = false;
    std::vector<Entry> Ifd0;  // the pointers to the Exif and GPS IFDs are added after these
    std::vector<Entry> Ifd1;  // IFD1 is written when it has entries or a preview
    Bytes Preview;            // placed after the directories; 0x0201/0x0202 added to IFD1
    std::vector<Entry> ExifIfd;
    std::vector<Entry> Gps;
    // A FUJIFILM maker note holding these entries, the last entry of the Exif IFD.
    std::optional<std::vector<Entry>> MakerNote;

    bool Empty() const;
};

// A parallax tag (0xB211 horizontal, 0xB212 vertical) of the maker note:
// one RATIONAL or SRATIONAL value.
Entry Parallax(std::uint16_t tag, std::int32_t num, std::int32_t den,
               std::uint16_t type = TypeSRational);

// "FUJIFILM", the directory offset 12, the directory; value offsets count
// from the note's first byte.
Bytes FujiMakerNote(const std::vector<Entry>& entries, bool bigEndian);

Bytes ExifTiff(const Exif& exif);     // the TIFF structure alone
Bytes ExifData(const Exif& exif);     // "Exif", NUL, pad byte, the TIFF structure
Bytes ExifSegment(const Exif& exif);  // the whole APP1 segment

}  // namespace fixture
