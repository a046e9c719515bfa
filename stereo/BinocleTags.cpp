/*
 * Finds an entry by tag number in a tag list and reads its value as an integer, a byte string or a
 * rational. Every getter goes through FindTag, which returns the first match in list order. A null
 * list, a missing tag or a mismatched type gives 0, an empty string or false. Integer reads use
 * Value, while rational reads decode Data, which holds its bytes most significant first.
 */
#include "Binocle.h"

const TIFDTag* TBinocle::FindTag(const TTagList* List, std::uint16_t TagID)
{
    if (List == nullptr)
        return nullptr;
    for (const auto& Entry : *List)
        if (Entry->Tag == TagID)
            return Entry.get();
    return nullptr;
}

std::int32_t TBinocle::GetTagInteger(const TTagList* List, std::uint16_t TagID)
{
    const TIFDTag* T = FindTag(List, TagID);
    if (T == nullptr)
        return 0;
    switch (T->DataType) {
    case 1:
        return static_cast<std::int32_t>(T->Value & 0xFF);
    case 3:
        return static_cast<std::int32_t>(T->Value & 0xFFFF);
    case 4:
    case 9:
        return static_cast<std::int32_t>(T->Value);
    case 6:
        // Signed types are sign-extended: type 6 with Value 0x80 gives -128, and type 8 with
        // 0xFFFE gives -2.
        return static_cast<std::int8_t>(T->Value & 0xFF);
    case 8:
        return static_cast<std::int16_t>(T->Value & 0xFFFF);
    default:
        return 0;
    }
}

TBytes TBinocle::GetTagString(const TTagList* List, std::uint16_t TagID)
{
    const TIFDTag* T = FindTag(List, TagID);
    if (T != nullptr && (T->DataType == 2 || T->DataType == 7))
        return T->Data;
    return {};
}

bool TBinocle::GetTagRational(const TTagList* List, std::uint16_t TagID, std::int32_t& Num,
                              std::int32_t& Den)
{
    const TIFDTag* T = FindTag(List, TagID);
    // A rational takes eight bytes of Data, the numerator then the denominator; a shorter run is
    // refused.
    if (T == nullptr || (T->DataType != 5 && T->DataType != 10) || T->Data.size() < 8)
        return false;
    auto Word = [&](std::size_t i) {
        return static_cast<std::int32_t>(std::uint32_t{T->Data[i]} << 24 |
                                         std::uint32_t{T->Data[i + 1]} << 16 |
                                         std::uint32_t{T->Data[i + 2]} << 8 | T->Data[i + 3]);
    };
    // For example, the bytes 00 00 00 48 00 00 00 01 give Num 72 and Den 1.
    Num = Word(0);
    Den = Word(4);
    return true;
}
