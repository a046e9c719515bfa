/*
 * Builds the TIFF structure of Exif data with a Tiff builder. Pieces are laid out in the order
 * they are added: IFD0, IFD1, the Exif IFD, the GPS IFD, then the preview blob. IFD1 is chained
 * after IFD0 only when it has entries or a preview. The Exif and GPS IFDs are reached through
 * pointer entries that are appended to IFD0 after its own entries. ExifData adds the "Exif" header
 * in front, and ExifSegment wraps the result in APP1.
 */
#include "Exif.h"

#include "Markers.h"

namespace fixture {

bool Exif::Empty() const
{
    return Ifd0.empty() && Ifd1.empty() && Preview.empty() && ExifIfd.empty() && Gps.empty() &&
           !MakerNote;
}

Entry Parallax(std::uint16_t tag, std::int32_t num, std::int32_t den, std::uint16_t type)
{
    return Rational(tag, num, den, type);
}

Bytes FujiMakerNote(const std::vector<Entry>& entries, bool bigEndian)
{
    Bytes b;
    PutText(b, "FUJIFILM");
    // The offset 12 covers the 8 bytes of text plus this 4-byte long. It is written little-endian
    // whatever the note's byte order.
    PutLong(b, 12, false);
    // The directory is placed at 12 with no next IFD, so the offsets of its out-of-line values
    // count from the note's first byte.
    Append(b, Directory(entries, 12, 0, bigEndian));
    return b;
}

Bytes ExifTiff(const Exif& exif)
{
    Tiff t(exif.BigEndian);
    const int ifd0 = t.Add(exif.Ifd0);
    std::vector<int> chain{ifd0};
    int ifd1 = -1;
    if (!exif.Ifd1.empty() || !exif.Preview.empty()) {
        ifd1 = t.Add(exif.Ifd1);
        chain.push_back(ifd1);
    }
    // The chain is set before the pointers are added. Point appends its entries to IFD0 behind the
    // caller's entries.
    t.Chain(chain);
    if (!exif.ExifIfd.empty() || exif.MakerNote) {
        std::vector<Entry> entries = exif.ExifIfd;
        if (exif.MakerNote)
            entries.push_back(
                Undefined(TagMakerNote, FujiMakerNote(*exif.MakerNote, exif.BigEndian)));
        t.Point(ifd0, Raw(TagExifIFD, TypeLong, 1, 0), t.Add(std::move(entries)));
    }
    if (!exif.Gps.empty())
        t.Point(ifd0, Raw(TagGPSIFD, TypeLong, 1, 0), t.Add(exif.Gps));
    if (!exif.Preview.empty()) {
        // The preview blob is added last, so it follows every directory. Its length entry is
        // appended after the offset entry.
        t.Point(ifd1, Raw(TagPreviewOffset, TypeLong, 1, 0), t.AddBlob(exif.Preview));
        t.Put(ifd1, Long(TagPreviewLength, static_cast<std::uint32_t>(exif.Preview.size())));
    }
    return t.Build();
}

Bytes ExifData(const Exif& exif)
{
    Bytes b;
    PutText(b, "Exif");
    // "Exif" is followed by two zero bytes before the TIFF header.
    Append(b, {0, 0});
    Append(b, ExifTiff(exif));
    return b;
}

Bytes ExifSegment(const Exif& exif) { return Segment(APP1, ExifData(exif)); }

}  // namespace fixture
