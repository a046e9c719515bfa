/*
 * Implements the registry helpers over the Win32 registry calls. ApplyRegistryRows opens or
 * creates each row's key and writes one REG_SZ value. ReadDefaultText sizes and reads a default
 * value, retrying if the value grows in between. The delete and emptiness checks treat a missing
 * key as nothing to do. Open handles are held in TRegKey so each is closed on every path,
 * including when a failure throws ERegistryException carrying the status code.
 */
#include "Registry.h"

#include <memory>
#include <string>
#include <type_traits>

namespace {

// Deleter for TRegKey. unique_ptr never calls its deleter for a null handle, so RegCloseKey only
// sees keys that were actually opened.
struct TKeyCloser {
    void operator()(HKEY Key) const { RegCloseKey(Key); }
};
using TRegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, TKeyCloser>;

[[noreturn]] void RaiseRegistryError(const char* What, LSTATUS Status)
{
    throw ERegistryException(std::string(What) + " (error " + std::to_string(Status) + ")");
}

// Returns an empty TRegKey on any failure and leaves the reason in Status; the callers here test
// only the handle.
TRegKey OpenKey(HKEY Root, const std::wstring& Key, REGSAM Access, LSTATUS& Status)
{
    HKEY Handle = nullptr;
    Status = RegOpenKeyExW(Root, Key.c_str(), 0, Access, &Handle);
    return TRegKey(Status == ERROR_SUCCESS ? Handle : nullptr);
}

void SetText(HKEY Key, const std::wstring& Name, const std::wstring& Data)
{
    // The byte count includes the terminating null: a 5-character text gives (5 + 1) * 2 = 12
    // bytes.
    const auto Bytes = static_cast<DWORD>((Data.size() + 1) * sizeof(wchar_t));
    // An empty Name becomes nullptr, which writes the key's default value.
    const LSTATUS Status = RegSetValueExW(Key, Name.empty() ? nullptr : Name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(Data.c_str()), Bytes);
    if (Status != ERROR_SUCCESS)
        RaiseRegistryError("Cannot write registry value", Status);
}

}  // namespace

void ApplyRegistryRows(const std::vector<TRegistryRow>& Rows)
{
    // Rows are written in order with no rollback, so a throw part-way leaves the earlier rows in
    // place.
    for (const TRegistryRow& Row : Rows) {
        TRegKey Key;
        if (Row.ExistingKeyOnly) {
            LSTATUS Status;
            Key = OpenKey(Row.Root, Row.Key, KEY_SET_VALUE, Status);
            if (!Key)
                continue;
        } else {
            HKEY Handle = nullptr;
            const LSTATUS Status = RegCreateKeyExW(Row.Root, Row.Key.c_str(), 0, nullptr, 0,
                                                   KEY_SET_VALUE, nullptr, &Handle, nullptr);
            if (Status != ERROR_SUCCESS)
                RaiseRegistryError("Cannot create registry key", Status);
            Key.reset(Handle);
        }
        SetText(Key.get(), Row.Name, Row.Data);
    }
}

std::optional<std::wstring> ReadDefaultText(HKEY Root, const std::wstring& Key)
{
    // The value may change between asking its size and reading it: ask again.
    for (;;) {
        DWORD Bytes = 0;
        LSTATUS Status =
            RegGetValueW(Root, Key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &Bytes);
        if (Status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (Status != ERROR_SUCCESS)
            RaiseRegistryError("Cannot read registry value", Status);
        // Bytes already counts the null; the extra character guards a value stored without one.
        // For example, 12 bytes give a buffer of 7 characters.
        std::wstring Text(Bytes / sizeof(wchar_t) + 1, L'\0');
        Bytes = static_cast<DWORD>(Text.size() * sizeof(wchar_t));
        Status =
            RegGetValueW(Root, Key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, Text.data(), &Bytes);
        // The value grew between the two calls, so the loop sizes it again.
        if (Status == ERROR_MORE_DATA)
            continue;
        if (Status == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (Status != ERROR_SUCCESS)
            RaiseRegistryError("Cannot read registry value", Status);
        // Cuts the text at its first null to drop the buffer's spare characters.
        Text.resize(Text.find(L'\0'));
        return Text;
    }
}

void DeleteRegistryKey(HKEY Root, const std::wstring& Key)
{
    const LSTATUS Status = RegDeleteKeyW(Root, Key.c_str());
    // RegDeleteKeyW removes only a key without subkeys, so callers must delete children first.
    if (Status != ERROR_SUCCESS && Status != ERROR_FILE_NOT_FOUND)
        RaiseRegistryError("Cannot delete registry key", Status);
}

void DeleteRegistryValue(HKEY Root, const std::wstring& Key, const std::wstring& Name)
{
    LSTATUS Status;
    const TRegKey Handle = OpenKey(Root, Key, KEY_SET_VALUE, Status);
    if (!Handle)
        return;
    Status = RegDeleteValueW(Handle.get(), Name.c_str());
    if (Status != ERROR_SUCCESS && Status != ERROR_FILE_NOT_FOUND)
        RaiseRegistryError("Cannot delete registry value", Status);
}

bool RegistryKeyIsEmpty(HKEY Root, const std::wstring& Key)
{
    LSTATUS Status;
    const TRegKey Handle = OpenKey(Root, Key, KEY_QUERY_VALUE, Status);
    // A missing key counts as not empty, so callers never try to delete it.
    if (!Handle)
        return false;
    DWORD SubKeys = 0;
    DWORD Values = 0;
    Status = RegQueryInfoKeyW(Handle.get(), nullptr, nullptr, nullptr, &SubKeys, nullptr, nullptr,
                              &Values, nullptr, nullptr, nullptr, nullptr);
    if (Status != ERROR_SUCCESS)
        RaiseRegistryError("Cannot query registry key", Status);
    return SubKeys == 0 && Values == 0;
}
