/*
 * Writes MPO files. Right after each image's SOI it inserts an optional Exif APP1 segment (from
 * ExifOf, which merges the preview, parallax values and extra Exif), an APP2 MPF segment, then the
 * image's Between bytes. Only the first image's MPF carries the MP index. That index lists the
 * sizes and offsets of all images, counted from the first image's MP header. Because those numbers
 * depend on the finished layout, WriteMpo builds the first image twice. The returned MpoFile
 * records where each image and each header landed in the stream.
 */
#include "Mpo.h"

#include "Markers.h"

#include <algorithm>
#include <stdexcept>

namespace fixture {

UniqueId MakeUniqueId(std::string_view text)
{
    UniqueId id{};
    // Text longer than 33 bytes is cut off. Shorter text leaves the remaining bytes zero from the
    // value-initialised array.
    std::copy_n(text.begin(), std::min(text.size(), id.size()), id.begin());
    return id;
}

namespace {

Bytes MpfHeaderAnd(const Tiff& t)
{
    Bytes b;
    PutText(b, "MPF");
    // The "MPF" identifier is followed by a NUL and then the TIFF structure.
    b.push_back(0);
    Append(b, t.Build());
    return b;
}

Entry Version() { return Undefined(TagMPVersion, {'0', '1', '0', '0'}); }

}  // namespace

std::vector<Entry> MpAttributes(std::optional<std::uint32_t> number)
{
    std::vector<Entry> entries{Version()};
    if (number)
        entries.push_back(Long(TagIndividualNumber, *number));
    return entries;
}

Bytes MpfIndexData(const MpIndex& index)
{
    const bool be = index.BigEndian;
    const auto n = static_cast<std::uint32_t>(index.Entries.size());
    Bytes array;
    // Each entry takes 16 bytes: three longs and two words.
    for (const MpEntry& e : index.Entries) {
        PutLong(array, e.Attribute, be);
        PutLong(array, e.Size, be);
        PutLong(array, e.Offset, be);
        PutWord(array, e.Dependent1, be);
        PutWord(array, e.Dependent2, be);
    }
    Bytes ids;
    for (const UniqueId& id : index.UniqueIds)
        ids.insert(ids.end(), id.begin(), id.end());

    Tiff t(be);
    const int dir = t.Add({Version(), Long(TagNumberOfImages, n)});
    // Pieces are added in this order: index IFD, entry array, ID blob, attribute IFD. The IDs
    // therefore sit directly behind the array. EntryBytes changes only the count written in the
    // entry, never the array itself.
    t.Point(dir, Raw(TagMPEntry, TypeUndefined, index.EntryBytes.value_or(16 * n), 0),
            t.AddBlob(array));
    // The ID blob is added even when it is empty, in which case it takes no bytes.
    const int idBlob = t.AddBlob(ids);
    if (!index.UniqueIds.empty())
        t.Point(dir, Raw(TagUniqueIDList, TypeUndefined, static_cast<std::uint32_t>(ids.size()), 0),
                idBlob);
    // Without attributes, the index IFD is the only directory and the chain ends there.
    if (index.Attributes.empty())
        t.First(dir);
    else
        t.Chain({dir, t.Add(index.Attributes)});
    return MpfHeaderAnd(t);
}

Bytes MpfAttributeData(const std::vector<Entry>& attributes, bool bigEndian)
{
    Tiff t(bigEndian);
    t.First(t.Add(attributes));
    return MpfHeaderAnd(t);
}

Bytes MpfSegment(const Bytes& data) { return Segment(APP2, data); }

namespace {

Exif ExifOf(const MpoImage& image)
{
    Exif exif = image.More;
    if (!image.Preview.empty())
        exif.Preview = image.Preview;
    // X is appended before Y, behind any maker-note entries already present in More.
    const std::pair<std::uint16_t, const std::optional<Ratio>*> parallax[] = {
        {TagParallaxX, &image.ParallaxX}, {TagParallaxY, &image.ParallaxY}};
    for (const auto& [tag, ratio] : parallax) {
        if (!*ratio)
            continue;
        // An empty maker note is created only when a parallax value needs one.
        if (!exif.MakerNote)
            exif.MakerNote.emplace();
        exif.MakerNote->push_back(Parallax(tag, (*ratio)->Num, (*ratio)->Den, (*ratio)->Type));
    }
    return exif;
}

// Where an image's parts stand, counted from its first byte.
struct ImageLayout {
    std::uint32_t ExifAt = 0;  // its Exif TIFF header; 0 without Exif
    std::uint32_t MpAt = 0;    // its MP header
    std::uint32_t BetweenAt = 0;
};

// One image with its segments and Between bytes inserted after SOI.
Bytes ImageWith(const MpoImage& image, const Bytes& mpfData, ImageLayout& at)
{
    const Bytes& jpeg = image.Jpeg;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != SOI)
        throw std::invalid_argument("WriteMpo: an image must begin with SOI");
    Bytes b(jpeg.begin(), jpeg.begin() + 2);
    const Exif exif = ExifOf(image);
    at.ExifAt = 0;
    if (!exif.Empty()) {
        // The +4 covers the APP1 marker and length, and the +6 covers "Exif" and its two zero
        // bytes, which brings the offset to the TIFF header. For example, right after SOI this
        // gives 2 + 10 = 12.
        at.ExifAt = static_cast<std::uint32_t>(b.size() + 4 + 6);
        Append(b, ExifSegment(exif));
    }
    // The +4 covers the APP2 marker and length, and the other +4 covers "MPF" and its NUL. For
    // example, without Exif this gives 2 + 8 = 10.
    at.MpAt = static_cast<std::uint32_t>(b.size() + 4 + 4);
    Append(b, MpfSegment(mpfData));
    at.BetweenAt = static_cast<std::uint32_t>(b.size());
    Append(b, image.Between);
    // The rest of the JPEG follows, after its own SOI.
    b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
    return b;
}

}  // namespace

MpoFile WriteMpo(const Mpo& mpo)
{
    const std::size_t n = mpo.Images.size();
    if (n == 0)
        throw std::invalid_argument("WriteMpo: no images");
    MpIndex index;
    index.BigEndian = mpo.BigEndian;
    // The index holds one entry per image, plus one for each ListedAgain item.
    index.Entries.resize(n + mpo.ListedAgain.size());
    for (const MpoImage& image : mpo.Images)
        index.UniqueIds.push_back(MakeUniqueId(image.UniqueId));
    // Extra entries get value-initialised IDs, so the ID list keeps one block per index entry.
    index.UniqueIds.resize(index.Entries.size());
    index.Attributes = MpAttributes(mpo.Images[0].Number);

    MpoFile file;
    file.ExifBases.resize(n);
    file.MPBases.resize(n);
    std::vector<Bytes> images(n);
    std::vector<ImageLayout> layouts(n);
    // The images after the first carry no offsets, so each is built only once.
    for (std::size_t i = 1; i < n; ++i)
        images[i] = ImageWith(mpo.Images[i],
                              MpfAttributeData(MpAttributes(mpo.Images[i].Number), mpo.BigEndian),
                              layouts[i]);
    // The first image's size does not depend on the offsets it lists: lay it
    // out once to learn where everything lands, then again with the numbers.
    for (int pass = 0; pass < 2; ++pass) {
        // In the first pass, the index sizes and offsets are still zero. The segment's length
        // depends only on the counts, so the layout measured in pass 0 still holds in pass 1.
        images[0] = ImageWith(mpo.Images[0], MpfIndexData(index), layouts[0]);
        std::uint32_t start = 0;
        file.Starts.clear();
        file.Sizes.clear();
        for (std::size_t i = 0; i < n; ++i) {
            file.Starts.push_back(start);
            file.Sizes.push_back(static_cast<std::uint32_t>(images[i].size()));
            MpEntry& e = index.Entries[i];
            e.Attribute = mpo.Images[i].Attribute;
            e.Size = file.Sizes[i];
            // The offset is relative to the first image's MP header. For example, with the first
            // image at 5000 bytes and MpAt 10, the second image's offset is 4990.
            e.Offset = i == 0 ? 0 : start - layouts[0].MpAt;
            start += file.Sizes[i];
        }
        for (std::size_t k = 0; k < mpo.ListedAgain.size(); ++k) {
            const auto& at = mpo.ListedAgain[k];
            index.Entries[n + k].Attribute = mpo.Images[0].Attribute;
            // Offsets point into the first image's Between bytes. An empty item gives offset 0,
            // which stands for the first image itself, and Size stays 0 in either case.
            index.Entries[n + k].Offset = at ? layouts[0].BetweenAt + *at - layouts[0].MpAt : 0;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The stored offsets within each image become stream offsets by adding that image's start.
        file.ExifBases[i] = layouts[i].ExifAt == 0 ? 0 : layouts[i].ExifAt + file.Starts[i];
        file.MPBases[i] = layouts[i].MpAt + file.Starts[i];
        Append(file.Data, images[i]);
    }
    return file;
}

}  // namespace fixture
