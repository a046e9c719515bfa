#pragma once
// TIFF structures in either byte order: directories of entries with their
// values inline or placed after the directory, chained and pointing at each
// other, with offsets worked out by the writer.

#include "Bytes.h"

#include <optional>
#include <string_view>
#include <vector>

namespace fixture {

enum FieldType : std::uint16_t {
    TypeByte = 1,
    TypeAscii = 2,
    TypeShort = 3,
    TypeLong = 4,
    TypeRational = 5,
    TypeSByte = 6,
    TypeUndefined = 7,
    TypeSShort = 8,
    TypeSLong = 9,
    TypeSRational = 10,
    TypeFloat = 11,
    TypeDouble = 12,
};

// Bytes per value; types outside 1..12 count as bytes.
std::uint32_t ValueSize(std::uint16_t type);

// One directory entry, written as given. Its values are Octets when that is
// not empty, else Numbers written in the structure's byte order by the type's
// value size (two words per value for the 8-byte types, the lower-offset word
// first). Up to 4 bytes stand in the field, longer values after the
// directory. Count is written as it stands, whatever the values hold.
struct Entry {
    std::uint16_t Tag = 0;
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    Bytes Octets;
    std::vector<std::uint32_t> Numbers;
    // Written as the value-or-offset field in place of any values: offsets
    // that point anywhere, counts whose values do not exist.
    std::optional<std::uint32_t> Field;
};

// Numbers and Octets count the values they are given, which must be whole
// and, for Numbers, fit their type: neither cuts what it cannot write.
Entry Numbers(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> numbers);
Entry Short(std::uint16_t tag, std::uint16_t value);
Entry Long(std::uint16_t tag, std::uint32_t value);
Entry Rational(std::uint16_t tag, std::int32_t num, std::int32_t den,
               std::uint16_t type = TypeRational);
Entry Ascii(std::uint16_t tag, std::string_view text);  // a NUL is added
Entry Octets(std::uint16_t tag, std::uint16_t type, Bytes bytes);
Entry Undefined(std::uint16_t tag, Bytes bytes);
Entry Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field);

// The bytes of one directory standing at offset `at` of its structure (the
// offsets of its values count from the structure's start), followed by the
// values that do not fit in their fields.
Bytes Directory(const std::vector<Entry>& entries, std::uint32_t at, std::uint32_t next,
                bool bigEndian);

// A TIFF structure: the 8-byte header, then its pieces (directories and
// blobs) one after another in the order they were added.
class Tiff {
public:
    explicit Tiff(bool bigEndian) : FBigEndian(bigEndian) {}

    int Add(std::vector<Entry> entries);       // a directory
    int AddBlob(Bytes bytes);                  // bytes that entries may point at
    void First(int dir);                       // the header's first directory
    void Link(int from, int to);               // next directory offset of `from`
    void Chain(const std::vector<int>& dirs);  // First and Links in this order
    void Put(int dir, Entry entry);            // appends an entry to a directory
    // Appends `entry` to directory `from`, its field the offset of `to`.
    void Point(int from, Entry entry, int to);

    std::uint32_t OffsetOf(int piece) const;
    Bytes Build() const;

private:
    struct Piece {
        bool IsDirectory = false;
        std::vector<Entry> Entries;
        Bytes Blob;
        int Next = -1;
        std::vector<std::pair<std::size_t, int>> Pointers;  // entry index, target
    };
    std::uint32_t SizeOf(const Piece& p) const;

    bool FBigEndian;
    int FFirst = -1;
    std::vector<Piece> FPieces;
};

}  // namespace fixture
