// What the built settings program carries, as a user copying it receives it.
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

// Built once, before any test runs, from the path the build passes in SETTING_PROGRAM.
const std::wstring Program = wintest::WinePath(SETTING_PROGRAM);

TEST(SettingProgramFile, CarriesOneIconOf32By32In16Colours)
{
    const auto Icon = wintest::IconGroup(Program, L"MAINICON");
    // ASSERT ends the test on any other count, so Icon[0] is never read from an empty group.
    ASSERT_EQ(Icon.size(), 1u);
    EXPECT_EQ(Icon[0].Width, 32);
    EXPECT_EQ(Icon[0].Height, 32);
    EXPECT_EQ(Icon[0].ColorCount, 16);
    // Sixteen colours take four bits a pixel, since 2 to the 4th is 16.
    EXPECT_EQ(Icon[0].BitCount, 4);
}

TEST(SettingProgramFile, ImportsWindowsSystemDllsOnly)
{
    const std::set<std::string> System = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                                          "user32.dll"};
    const auto Imports = wintest::ImportedDlls(Program);
    EXPECT_FALSE(Imports.empty());
    for (std::string Name : Imports) {
        // Names are lowered first, so KERNEL32.dll matches kernel32.dll in the set.
        std::transform(Name.begin(), Name.end(), Name.begin(),
                       [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
        EXPECT_TRUE(System.count(Name)) << Name;
    }
}

}  // namespace
