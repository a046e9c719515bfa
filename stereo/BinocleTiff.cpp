#include "Binocle.h"

#include "DirectoryRanges.h"
#include "Errors.h"
#include "ReadBudget.h"

namespace {

constexpr std::uint16_t TypeASCII = 2;
constexpr std::uint16_t TypeUndefined = 7;

// Bytes per value of a field type; types outside 1..12 count as bytes.
std::uint32_t ValueSize(std::uint16_t DataType)
{
    switch (DataType) {
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 1;
    }
}

void AppendBigEndian(TBytes& Data, std::uint32_t v, std::uint32_t Size)
{
    for (std::uint32_t i = Size; i-- > 0;)
        Data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::unique_ptr<TTagList> TBinocle::ReadIFD(TByteBlock Buf, std::uint32_t Base, std::uint64_t& Pos,
                                            bool BigEndian) const
{
    auto List = std::make_unique<TTagList>();
    const std::uint32_t N = ReadWord(Buf, Pos, BigEndian);
    Pos += 2;
    // Values of a sound directory never overlap, so they take no more bytes
    // than the block holds; entries that share bytes over and over would
    // copy them without end.
    std::uint64_t ValueBytes = 0;
    while (Pos < Buf.size() && List->size() < N) {
        // An entry that starts inside must end inside.
        if (Buf.size() - Pos < 12)
            RaiseBadFile();
        auto Entry = std::make_unique<TIFDTag>();
        Entry->Tag = ReadWord(Buf, Pos, BigEndian);
        Entry->DataType = ReadWord(Buf, Pos + 2, BigEndian);
        Entry->Count = ReadLong(Buf, Pos + 4, BigEndian);
        Pos += 8;
        const std::uint32_t Size = ValueSize(Entry->DataType);
        const std::uint64_t Total = std::uint64_t{Size} * Entry->Count;
        std::uint64_t ValuePos = Pos;
        if (Total > 4)
            ValuePos = std::uint64_t{Base} + ReadLong(Buf, Pos, BigEndian);
        if (Entry->DataType == TypeUndefined)
            Entry->Value = ReadLong(Buf, Pos, BigEndian);
        Pos += 4;
        // Check the whole value run before sizing Data from the file's count.
        ValueBytes += Total;
        if (ValuePos > Buf.size() || Buf.size() - ValuePos < Total || ValueBytes > Buf.size())
            RaiseBadFile();
        Entry->Data.reserve(static_cast<std::size_t>(Total));
        for (std::uint32_t i = 0; i < Entry->Count; ++i, ValuePos += Size) {
            std::uint32_t First;
            switch (Size) {
            case 1:
                First = Buf[ValuePos];
                Entry->Data.push_back(static_cast<std::uint8_t>(First));
                break;
            case 2:
                First = ReadWord(Buf, ValuePos, BigEndian);
                AppendBigEndian(Entry->Data, First, 2);
                break;
            case 4:
                First = ReadLong(Buf, ValuePos, BigEndian);
                AppendBigEndian(Entry->Data, First, 4);
                break;
            default:
                First = ReadLong(Buf, ValuePos, BigEndian);
                AppendBigEndian(Entry->Data, First, 4);
                AppendBigEndian(Entry->Data, ReadLong(Buf, ValuePos + 4, BigEndian), 4);
                break;
            }
            if (i == 0 && Entry->DataType != TypeUndefined)
                Entry->Value = First;
        }
        if (Entry->DataType == TypeASCII && !Entry->Data.empty() && Entry->Data.back() == 0)
            Entry->Data.pop_back();
        List->push_back(std::move(Entry));
    }
    return List;
}

std::unique_ptr<TTagList> TBinocle::ReadTIFF(TByteBlock Buf, std::uint32_t Base, bool& BigEndian,
                                             TDirectoryRanges* Read, TReadBudget* Budget) const
{
    auto Result = std::make_unique<TTagList>();
    BigEndian = true;
    if (std::uint64_t{Base} + 8 > Buf.size())
        return Result;
    const std::uint8_t* h = Buf.data() + Base;
    if (h[0] == 0x49 && h[1] == 0x49 && h[2] == 0x2A && h[3] == 0x00)
        BigEndian = false;
    else if (h[0] == 0x4D && h[1] == 0x4D && h[2] == 0x00 && h[3] == 0x2A)
        BigEndian = true;
    else
        return Result;

    // Sound directories never share bytes. A chain that comes back to bytes
    // it has read (a pointer back, or a directory laid over another) ends
    // there, before that directory is parsed; so does one whose values would
    // take more bytes than there are.
    TDirectoryRanges Own;
    TDirectoryRanges& Ranges = Read != nullptr ? *Read : Own;
    std::uint64_t ValueBytes = 0;
    std::uint32_t Offset = ReadLong(Buf, std::uint64_t{Base} + 4, BigEndian);
    while (Offset != 0) {
        const std::uint64_t Start = std::uint64_t{Base} + Offset;
        if (Start + 2 > Buf.size())
            break;
        const TDirectory Directory = DirectoryAt(Buf, Start, BigEndian);
        if (Ranges.Overlaps(Directory))
            break;
        if (Budget != nullptr)
            Budget->SpendDirectory(Directory.Entries);
        std::uint64_t P = Start;
        auto Sub = ReadIFD(Buf, Base, P, BigEndian);
        for (const auto& Entry : *Sub)
            ValueBytes += Entry->Data.size();
        if (ValueBytes > Buf.size())
            break;
        Ranges.Add(Directory);
        for (auto& Entry : *Sub)
            Result->push_back(std::move(Entry));
        if (P + 4 > Buf.size())
            break;
        Offset = ReadLong(Buf, P, BigEndian);
    }
    return Result;
}
