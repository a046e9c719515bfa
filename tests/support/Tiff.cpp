/*
 * Builds TIFF directories and whole TIFF structures. The Entry constructors derive each entry's
 * count from its value bytes. Directory serialises one IFD at a given offset, placing values
 * longer than four bytes after the next-IFD long. Tiff keeps directories and blobs as pieces laid
 * out in insertion order after the 8-byte header. Pointer entries and next links are stored as
 * piece indices, and Build resolves them to offsets by summing the sizes of all earlier pieces.
 */
#include "Tiff.h"

#include <algorithm>
#include <stdexcept>

namespace fixture {

std::uint32_t ValueSize(std::uint16_t type)
{
    switch (type) {
    case TypeShort:
    case TypeSShort:
        return 2;
    case TypeLong:
    case TypeSLong:
    case TypeFloat:
        return 4;
    case TypeRational:
    case TypeSRational:
    case TypeDouble:
        return 8;
    default:
        // BYTE, ASCII, UNDEFINED and every type not listed count one byte per value.
        return 1;
    }
}

namespace {

// Bytes written for each of an entry's Numbers: the 8-byte types take two.
std::uint32_t NumberSize(std::uint16_t type) { return std::min<std::uint32_t>(ValueSize(type), 4); }

// The count of values that whole bytes hold. A partial value is refused, not
// dropped from the count: an entry that wants one says its count itself.
std::uint32_t WholeValues(std::size_t bytes, std::uint16_t type)
{
    // For example, 3 bytes given as SHORT leave a partial value and throw.
    if (bytes % ValueSize(type) != 0)
        throw std::invalid_argument("Tiff: a partial value needs the entry's count");
    return static_cast<std::uint32_t>(bytes / ValueSize(type));
}

}  // namespace

Entry Numbers(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> numbers)
{
    // For example, two numbers of a RATIONAL make 8 bytes, so the count is 1, and three SHORTs
    // make 6 bytes, so the count is 3. An odd number of RATIONAL numbers throws.
    const std::uint32_t count = WholeValues(numbers.size() * NumberSize(type), type);
    return Entry{tag, type, count, {}, std::move(numbers), {}};
}

Entry Short(std::uint16_t tag, std::uint16_t value) { return Numbers(tag, TypeShort, {value}); }

Entry Long(std::uint16_t tag, std::uint32_t value) { return Numbers(tag, TypeLong, {value}); }

Entry Rational(std::uint16_t tag, std::int32_t num, std::int32_t den, std::uint16_t type)
{
    return Numbers(tag, type, {static_cast<std::uint32_t>(num), static_cast<std::uint32_t>(den)});
}

Entry Ascii(std::uint16_t tag, std::string_view text)
{
    Bytes b(text.begin(), text.end());
    // The terminating NUL is part of the value and of the count.
    b.push_back(0);
    return Octets(tag, TypeAscii, std::move(b));
}

Entry Octets(std::uint16_t tag, std::uint16_t type, Bytes bytes)
{
    const std::uint32_t count = WholeValues(bytes.size(), type);
    return Entry{tag, type, count, std::move(bytes), {}, {}};
}

Entry Undefined(std::uint16_t tag, Bytes bytes)
{
    return Octets(tag, TypeUndefined, std::move(bytes));
}

Entry Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field)
{
    // The count is taken as given, and the field is written unchanged with no value bytes.
    return Entry{tag, type, count, {}, {}, field};
}

namespace {

Bytes ValueBytes(const Entry& e, bool bigEndian)
{
    // A Field takes precedence over both Octets and Numbers.
    if (e.Field)
        return {};
    if (!e.Octets.empty())
        return e.Octets;
    Bytes b;
    const std::uint32_t size = NumberSize(e.Type);
    for (std::uint32_t n : e.Numbers) {
        // Numbers must fit their 1- or 2-byte type. For example, 70000 given as SHORT throws.
        if (size < 4 && n >> (8 * size) != 0)
            throw std::invalid_argument("Tiff: a number wider than its type");
        if (size == 1)
            b.push_back(static_cast<std::uint8_t>(n));
        else if (size == 2)
            PutWord(b, static_cast<std::uint16_t>(n), bigEndian);
        else
            PutLong(b, n, bigEndian);
    }
    return b;
}

}  // namespace

Bytes Directory(const std::vector<Entry>& entries, std::uint32_t at, std::uint32_t next,
                bool bigEndian)
{
    Bytes dir;
    Bytes values;
    // Out-of-line values start after the count word, 12 bytes per entry and the next-IFD long. For
    // example, at offset 8 with 3 entries they start at 8 + 2 + 36 + 4 = 50.
    const auto valuesAt = static_cast<std::uint32_t>(at + 2 + 12 * entries.size() + 4);
    PutWord(dir, static_cast<std::uint16_t>(entries.size()), bigEndian);
    for (const Entry& e : entries) {
        PutWord(dir, e.Tag, bigEndian);
        PutWord(dir, e.Type, bigEndian);
        PutLong(dir, e.Count, bigEndian);
        Bytes v = ValueBytes(e, bigEndian);
        if (e.Field) {
            PutLong(dir, *e.Field, bigEndian);
        } else if (v.size() <= 4) {
            // Values of up to four bytes go into the field itself, left-justified and padded with
            // zeros.
            v.resize(4, 0);
            Append(dir, v);
        } else {
            // Each offset is valuesAt plus the bytes queued so far. Values follow in entry order
            // with no alignment padding.
            PutLong(dir, valuesAt + static_cast<std::uint32_t>(values.size()), bigEndian);
            Append(values, v);
        }
    }
    PutLong(dir, next, bigEndian);
    Append(dir, values);
    return dir;
}

int Tiff::Add(std::vector<Entry> entries)
{
    FPieces.push_back(Piece{true, std::move(entries), {}, -1, {}});
    // The returned index names this piece in First, Link, Put, Point and Build.
    return static_cast<int>(FPieces.size() - 1);
}

int Tiff::AddBlob(Bytes bytes)
{
    FPieces.push_back(Piece{false, {}, std::move(bytes), -1, {}});
    return static_cast<int>(FPieces.size() - 1);
}

void Tiff::First(int dir) { FFirst = dir; }

void Tiff::Link(int from, int to) { FPieces.at(from).Next = to; }

void Tiff::Chain(const std::vector<int>& dirs)
{
    if (dirs.empty())
        return;
    First(dirs.front());
    for (std::size_t i = 1; i < dirs.size(); ++i)
        Link(dirs[i - 1], dirs[i]);
}

void Tiff::Put(int dir, Entry entry)
{
    Piece& p = FPieces.at(dir);
    if (!p.IsDirectory)
        throw std::invalid_argument("Tiff: not a directory");
    p.Entries.push_back(std::move(entry));
}

void Tiff::Point(int from, Entry entry, int to)
{
    // A Field entry is never placed out of line, so the directory's size stays the same once the
    // placeholder is replaced with the real offset.
    entry.Field = 0;  // holds the place; the offset is known at Build
    Put(from, std::move(entry));
    // The entry's index and its target piece are recorded for Build.
    FPieces[from].Pointers.emplace_back(FPieces[from].Entries.size() - 1, to);
}

std::uint32_t Tiff::SizeOf(const Piece& p) const
{
    if (!p.IsDirectory)
        return static_cast<std::uint32_t>(p.Blob.size());
    // The directory is sized by serialising it at offset 0. Its size does not depend on the
    // offsets it holds.
    return static_cast<std::uint32_t>(Directory(p.Entries, 0, 0, FBigEndian).size());
}

std::uint32_t Tiff::OffsetOf(int piece) const
{
    // Pieces start after the 8-byte header, and each offset sums the sizes of all earlier pieces.
    std::uint32_t offset = 8;
    for (int i = 0; i < piece; ++i)
        offset += SizeOf(FPieces.at(i));
    return offset;
}

Bytes Tiff::Build() const
{
    Bytes b;
    PutText(b, FBigEndian ? "MM" : "II");
    PutWord(b, 42, FBigEndian);
    // Without a first directory, the header's offset is 0.
    PutLong(b, FFirst < 0 ? 0 : OffsetOf(FFirst), FBigEndian);
    for (std::size_t i = 0; i < FPieces.size(); ++i) {
        const Piece& p = FPieces[i];
        if (!p.IsDirectory) {
            Append(b, p.Blob);
            continue;
        }
        // Build works on a copy, so it stays const and the placeholders remain in the pieces.
        std::vector<Entry> entries = p.Entries;
        for (const auto& [index, target] : p.Pointers)
            entries[index].Field = OffsetOf(target);
        const std::uint32_t next = p.Next < 0 ? 0 : OffsetOf(p.Next);
        // b.size() at this point equals OffsetOf(i), so the directory's value offsets are correct.
        Append(b, Directory(entries, static_cast<std::uint32_t>(b.size()), next, FBigEndian));
    }
    return b;
}

}  // namespace fixture
