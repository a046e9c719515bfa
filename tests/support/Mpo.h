#pragma once
// APP2 "MPF" segments and whole MPO files: a chain of JPEG images whose
// first carries the MP index, each with its MP attribute IFD and Exif data.

#include "Exif.h"

#include <array>
#include <string>

namespace fixture {

inline constexpr std::uint16_t TagMPVersion = 0xB000;
inline constexpr std::uint16_t TagNumberOfImages = 0xB001;
inline constexpr std::uint16_t TagMPEntry = 0xB002;
inline constexpr std::uint16_t TagUniqueIDList = 0xB003;
inline constexpr std::uint16_t TagIndividualNumber = 0xB101;

// MP type codes with flags, as stereo cameras write them.
inline constexpr std::uint32_t AttrRepresentativeDisparity = 0x20020002;
inline constexpr std::uint32_t AttrDisparity = 0x00020002;

struct MpEntry {
    std::uint32_t Attribute = 0;
    std::uint32_t Size = 0;
    std::uint32_t Offset = 0;  // from the MP header; 0 for the first image
    std::uint16_t Dependent1 = 0;
    std::uint16_t Dependent2 = 0;
};

using UniqueId = std::array<std::uint8_t, 33>;
UniqueId MakeUniqueId(std::string_view text);  // NUL padded

// The MP index of the first image: the index IFD (0xB000, 0xB001, 0xB002
// and, with unique IDs, 0xB003), the entry array, the unique-ID blocks
// directly behind it, then the first image's MP attribute IFD chained to
// the index IFD when it has entries.
struct MpIndex {
    bool BigEndian = false;
    std::vector<MpEntry> Entries;
    std::vector<UniqueId> UniqueIds;
    std::vector<Entry> Attributes;
    std::optional<std::uint32_t> EntryBytes;  // count of 0xB002; 16 per entry by default
};

Bytes MpfIndexData(const MpIndex& index);  // "MPF", NUL, MP header, directories
Bytes MpfAttributeData(const std::vector<Entry>& attributes, bool bigEndian);
Bytes MpfSegment(const Bytes& data);  // the whole APP2 segment

// An MP attribute IFD's entries: version, and the individual number when given.
std::vector<Entry> MpAttributes(std::optional<std::uint32_t> number);

struct Ratio {
    std::int32_t Num = 0;
    std::int32_t Den = 1;
    std::uint16_t Type = TypeSRational;
};

struct MpoImage {
    Bytes Jpeg{};  // from its SOI; the segments are inserted right after it
    std::uint32_t Attribute = 0;
    std::optional<std::uint32_t> Number{};  // 0xB101
    Bytes Preview{};                        // Exif IFD1 preview
    std::optional<Ratio> ParallaxX{};       // 0xB211 in a FUJIFILM maker note
    std::optional<Ratio> ParallaxY{};       // 0xB212
    Exif More{};                            // further Exif content, and the Exif byte order
    std::string UniqueId{};
    Bytes Between{};  // after the image's own segments, before the rest of its JPEG
};

struct Mpo {
    bool BigEndian = false;  // "MM" for the MPF data of every image
    std::vector<MpoImage> Images;
    // Further index entries with the first image's attribute, behind the
    // images' own: each the first image itself (none), or at an offset into
    // its Between bytes.
    std::vector<std::optional<std::uint32_t>> ListedAgain;
};

// The file and where its parts landed, as stream offsets.
struct MpoFile {
    Bytes Data;
    std::vector<std::uint32_t> Starts;     // each image's SOI
    std::vector<std::uint32_t> Sizes;      // each image's bytes, segments included
    std::vector<std::uint32_t> ExifBases;  // each image's TIFF header, 0 without Exif
    std::vector<std::uint32_t> MPBases;    // each image's MP header
};

MpoFile WriteMpo(const Mpo& mpo);

}  // namespace fixture
