// The settings store against the real registry of the test prefix.
#include "RestoredTree.h"
#include "SettingsStore.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using wintest::Dword;
using wintest::TRegValue;

// Deleting this parent, not just Key, leaves no key of the program's at all.
const std::wstring Maker = L"Software\\Quillmarsh";
const std::wstring Key = L"Software\\Quillmarsh\\Binocle";

struct TStored {
    std::wstring Name;
    TRegValue Value;
};

// A REG_DWORD whose data may have any length, to store DWORDs shorter or longer than four bytes.
TRegValue DwordBytes(std::vector<std::uint8_t> Bytes) { return {REG_DWORD, std::move(Bytes)}; }

void Store(const std::vector<TStored>& Values)
{
    for (const auto& V : Values)
        wintest::SetValue(HKEY_CURRENT_USER, Key, V.Name, V.Value);
}

// Empty where the value is absent.
std::optional<TRegValue> Stored(const std::wstring& Name)
{
    return wintest::ReadValue(HKEY_CURRENT_USER, Key, Name);
}

class SettingsStore : public testing::Test {
protected:
    // Found is constructed before SetUp runs, so it sees the tree before this deletion.
    void SetUp() override { wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker); }

    // The prefix may hold settings of its own (make thumbnail stores a mode).
    wintest::TRestoredTree Found{HKEY_CURRENT_USER, Maker};
};

struct TReadCase {
    const char* What;
    std::vector<TStored> Values;
    std::int32_t Mode;
    bool SwapLR;
    bool DisableMPOParallax;
};

// In "mode -1 clamps to 0", 0xFFFFFFFF reads as the signed -1 and clamps to 0. In the short DWORD
// case, {1} is 1, {0, 1} is 0x100, non-zero and so true, and no bytes read as 0.
TEST_F(SettingsStore, ReadsEachStoredStateAsExpected)
{
    // clang-format off
    const TReadCase Cases[] = {
        {"empty key", {}, 0, false, false},
        {"all three set",
         {{L"RenderingMode", Dword(1)}, {L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(1)}},
         1, true, true},
        {"parallax flag is not the swap flag",
         {{L"RenderingMode", Dword(1)}, {L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(0)}},
         1, false, true},
        {"SwapLR 7 is true",
         {{L"RenderingMode", Dword(1)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(7)}},
         1, true, false},
        {"mode 5 clamps to 2",
         {{L"RenderingMode", Dword(5)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(0)}},
         2, false, false},
        {"mode -1 clamps to 0",
         {{L"RenderingMode", Dword(0xFFFFFFFF)}, {L"DisableMPOParallax", Dword(1)},
          {L"SwapLR", Dword(1)}},
         0, true, true},
        {"top bit set reads as negative", {{L"RenderingMode", Dword(0x80000002)}}, 0, false, false},
        {"text mode ends the reading",
         {{L"RenderingMode", wintest::String(L"1")}, {L"DisableMPOParallax", Dword(1)},
          {L"SwapLR", Dword(1)}},
         0, false, false},
        {"missing middle value ends the reading",
         {{L"RenderingMode", Dword(1)}, {L"SwapLR", Dword(1)}}, 1, false, false},
        {"missing last value",
         {{L"RenderingMode", Dword(2)}, {L"DisableMPOParallax", Dword(1)}}, 2, false, true},
        {"missing first value", {{L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(1)}}, 0,
         false, false},
        {"a DWORD longer than four bytes ends the reading",
         {{L"RenderingMode", Dword(1)},
          {L"DisableMPOParallax", DwordBytes({1, 0, 0, 0, 0, 0, 0, 0})},
          {L"SwapLR", Dword(1)}},
         1, false, false},
        {"binary data of four bytes is not a DWORD",
         {{L"RenderingMode", {REG_BINARY, {1, 0, 0, 0}}}, {L"DisableMPOParallax", Dword(1)}}, 0,
         false, false},
        {"a short DWORD counts its missing high bytes as zero",
         {{L"RenderingMode", DwordBytes({1})}, {L"DisableMPOParallax", DwordBytes({0, 1})},
          {L"SwapLR", DwordBytes({})}},
         1, false, true},
    };
    // clang-format on
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker);
        // Every case starts from no key, then an unrelated value that the reading must pass over.
        wintest::SetValue(HKEY_CURRENT_USER, Key, L"Other", Dword(3));
        Store(Case.Values);
        // Outputs start opposite to the defaults: every call must set all three.
        std::int32_t Mode = 99;
        bool SwapLR = true;
        bool DisableMPOParallax = true;
        // Cases like "missing middle value" show the reading stops at the first value that is
        // absent or not a DWORD of at most four bytes: SwapLR 1 is stored there but reads false.
        ReadSettings(Mode, SwapLR, DisableMPOParallax);
        EXPECT_EQ(Mode, Case.Mode);
        EXPECT_EQ(SwapLR, Case.SwapLR);
        EXPECT_EQ(DisableMPOParallax, Case.DisableMPOParallax);
    }
}

// A key that is missing, or that the user may read but not change, reads as
// the defaults whatever it holds; reading makes no key.
TEST_F(SettingsStore, MissingOrReadOnlyKeyReadsAsDefaults)
{
    for (const bool ReadOnly : {false, true}) {
        SCOPED_TRACE(ReadOnly ? "read-only key" : "no key");
        wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker);
        // Emplaced only after Store, so the values are in place before the key becomes read-only;
        // it lasts until the end of this turn.
        std::optional<wintest::TReadOnlyKey> Locked;
        if (ReadOnly) {
            Store({{L"RenderingMode", Dword(2)},
                   {L"DisableMPOParallax", Dword(1)},
                   {L"SwapLR", Dword(1)}});
            Locked.emplace(HKEY_CURRENT_USER, Key);
        } else {
            // Only the parent key exists, holding another value; KeyExists below shows the reading
            // did not create Key.
            wintest::SetValue(HKEY_CURRENT_USER, Maker, L"Other", Dword(1));
        }
        // Values unlike the defaults, so each must be overwritten.
        std::int32_t Mode = 2;
        bool SwapLR = true;
        bool DisableMPOParallax = true;
        ReadSettings(Mode, SwapLR, DisableMPOParallax);
        // Both turns read 0, false, false: a read-only key counts as missing even though it holds
        // 2, 1, 1.
        EXPECT_EQ(Mode, 0);
        EXPECT_FALSE(SwapLR);
        EXPECT_FALSE(DisableMPOParallax);
        EXPECT_EQ(wintest::KeyExists(HKEY_CURRENT_USER, Key), ReadOnly);
    }
}

struct TWriteCase {
    const char* What;
    std::vector<TStored> Before;
    std::int32_t Mode;
    bool SwapLR;
    bool DisableMPOParallax;
    // The three DWORDs WriteSettings must leave in the key.
    std::uint32_t RenderingMode, StoredParallax, StoredSwap;
};

// Modes outside 0 to 2 clamp on writing: -4 and INT_MIN write 0, 3 and INT_MAX write 2.
TEST_F(SettingsStore, WritesThreeFourByteDwords)
{
    // clang-format off
    const TWriteCase Cases[] = {
        {"no maker key yet: parents are created", {}, 1, false, true, 1, 1, 0},
        {"swap only", {}, 0, true, false, 0, 0, 1},
        {"mode -4 writes 0", {}, -4, false, false, 0, 0, 0},
        {"mode 3 writes 2", {}, 3, false, false, 2, 0, 0},
        {"lowest mode writes 0", {}, INT_MIN, true, true, 0, 1, 1},
        {"highest mode writes 2", {}, INT_MAX, false, false, 2, 0, 0},
        {"text values are replaced",
         {{L"RenderingMode", wintest::String(L"2")}, {L"SwapLR", wintest::String(L"x")}}, 1, true,
         false, 1, 0, 1},
        {"long and short DWORDs are replaced",
         {{L"RenderingMode", DwordBytes({2, 0, 0, 0, 0, 0, 0, 0})},
          {L"DisableMPOParallax", DwordBytes({1})}},
         2, false, true, 2, 1, 0},
    };
    // clang-format on
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Each case starts from no key, so the first case also shows WriteSettings creating both
        // parents.
        wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker);
        // Values of the wrong type or length are stored first where a case lists them, so
        // WriteSettings must replace them with four-byte DWORDs.
        Store(Case.Before);
        WriteSettings(Case.Mode, Case.SwapLR, Case.DisableMPOParallax);
        EXPECT_EQ(Stored(L"RenderingMode"), Dword(Case.RenderingMode));
        EXPECT_EQ(Stored(L"DisableMPOParallax"), Dword(Case.StoredParallax));
        EXPECT_EQ(Stored(L"SwapLR"), Dword(Case.StoredSwap));
    }
}

TEST_F(SettingsStore, FlagsReadAsNonZeroAreWrittenBackAsOne)
{
    // Mode 7 clamps to 2 on reading, and 0x100 and 0xFFFFFFFF are non-zero, so they read true;
    // writing back then stores 2, 1 and 1.
    Store({{L"RenderingMode", Dword(7)},
           {L"DisableMPOParallax", Dword(0x100)},
           {L"SwapLR", Dword(0xFFFFFFFF)},
           {L"Other", wintest::String(L"kept")}});
    std::int32_t Mode = 0;
    bool SwapLR = false;
    bool DisableMPOParallax = false;
    ReadSettings(Mode, SwapLR, DisableMPOParallax);
    WriteSettings(Mode, SwapLR, DisableMPOParallax);
    EXPECT_EQ(Stored(L"RenderingMode"), Dword(2));
    EXPECT_EQ(Stored(L"DisableMPOParallax"), Dword(1));
    EXPECT_EQ(Stored(L"SwapLR"), Dword(1));
    // WriteSettings leaves a value it does not handle untouched.
    EXPECT_EQ(Stored(L"Other"), wintest::String(L"kept"));
}

}  // namespace
