#include "SettingsStore.h"

#include <windows.h>

#include <optional>

namespace {

// Opened from HKEY_CURRENT_USER with the leading backslash dropped.
constexpr const wchar_t* SettingsKey = L"Software\\Quillmarsh\\Binocle";

// Owns one open registry key; closing happens on every path.
class TRegKey {
public:
    TRegKey() = default;
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    ~TRegKey()
    {
        if (Handle != nullptr)
            RegCloseKey(Handle);
    }
    HKEY Handle = nullptr;
};

// All access rights are asked for when reading too, so a key the user may
// read but not change reads as defaults.
bool OpenKey(TRegKey& Key, bool CanCreate)
{
    if (CanCreate)
        return RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &Key.Handle, nullptr) == ERROR_SUCCESS;
    return RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &Key.Handle) ==
           ERROR_SUCCESS;
}

// Empty when the value is absent, not a REG_DWORD or longer than four bytes.
// A REG_DWORD with fewer than four bytes of data counts its missing
// high-order bytes as zero.
std::optional<std::int32_t> ReadInteger(const TRegKey& Key, const wchar_t* Name)
{
    DWORD Type = 0;
    DWORD Data = 0;
    DWORD Size = sizeof Data;
    if (RegQueryValueExW(Key.Handle, Name, nullptr, &Type, reinterpret_cast<BYTE*>(&Data), &Size) !=
            ERROR_SUCCESS ||
        Type != REG_DWORD)
        return std::nullopt;
    return static_cast<std::int32_t>(Data);
}

bool WriteInteger(const TRegKey& Key, const wchar_t* Name, std::int32_t Value)
{
    const auto Data = static_cast<DWORD>(Value);
    return RegSetValueExW(Key.Handle, Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Data),
                          sizeof Data) == ERROR_SUCCESS;
}

std::int32_t ClampMode(std::int32_t Mode)
{
    if (Mode < 0)
        Mode = 0;
    if (Mode > 2)
        Mode = 2;
    return Mode;
}

}  // namespace

void ReadSettings(std::int32_t& Mode, bool& SwapLR, bool& DisableMPOParallax)
{
    Mode = 0;
    DisableMPOParallax = false;
    SwapLR = false;
    // The first value that cannot be read ends the reading; it and the later
    // ones keep their defaults. The order is the key's, not the parameters'.
    TRegKey Key;
    if (OpenKey(Key, false)) {
        if (const auto StoredMode = ReadInteger(Key, L"RenderingMode")) {
            Mode = *StoredMode;
            if (const auto StoredParallax = ReadInteger(Key, L"DisableMPOParallax")) {
                DisableMPOParallax = *StoredParallax != 0;
                if (const auto StoredSwap = ReadInteger(Key, L"SwapLR"))
                    SwapLR = *StoredSwap != 0;
            }
        }
    }
    Mode = ClampMode(Mode);
}

void WriteSettings(std::int32_t Mode, bool SwapLR, bool DisableMPOParallax)
{
    Mode = ClampMode(Mode);
    // A refused write leaves the values after it untouched.
    TRegKey Key;
    if (OpenKey(Key, true) && WriteInteger(Key, L"RenderingMode", Mode) &&
        WriteInteger(Key, L"DisableMPOParallax", DisableMPOParallax ? 1 : 0))
        WriteInteger(Key, L"SwapLR", SwapLR ? 1 : 0);
}
