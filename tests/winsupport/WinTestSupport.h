#pragma once
// What the Windows tests share: PNG files through the Windows Imaging
// Component, registry set-up, screenshots of windows, what a built
// executable imports and carries.

#include "RegKey.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

// Writes a block of 24-bit blue-green-red pixels, rows from the top, each row
// Stride bytes apart. Throws std::runtime_error on failure.
void WritePng(const std::wstring& Path, int Width, int Height, const std::uint8_t* Pixels,
              int Stride);
// Writes any bitmap (not selected into a device context) as 24-bit pixels.
void WritePng(const std::wstring& Path, HBITMAP Bitmap);
// Writes what the screen shows of the window, frame included.
void WriteWindowPng(const std::wstring& Path, HWND Window);

// Deletes the key and everything below it; a missing key is no error.
void DeleteKeyTree(HKEY Root, const std::wstring& Path);
struct TRegValue {
    DWORD Type = 0;
    std::vector<std::uint8_t> Data;
    bool operator==(const TRegValue&) const = default;
};
TRegValue Dword(std::uint32_t Value);
TRegValue String(const std::wstring& Value);  // REG_SZ with its terminating zero

// Sets a value, creating the key and its parents.
void SetValue(HKEY Root, const std::wstring& Path, const std::wstring& Name,
              const TRegValue& Value);
// Empty when the key or the value is absent.
std::optional<TRegValue> ReadValue(HKEY Root, const std::wstring& Path, const std::wstring& Name);
bool KeyExists(HKEY Root, const std::wstring& Path);

// Puts the named values of a key back as they were when it was made (set or
// absent) when it goes; a key that did not exist goes again, with every
// parent key that did not exist either. For tests that change state that
// outlives them (the prefix's registry).
class TRestoredValues {
public:
    TRestoredValues(HKEY Root, std::wstring Path, const std::vector<std::wstring>& Names);
    TRestoredValues(const TRestoredValues&) = delete;
    TRestoredValues& operator=(const TRestoredValues&) = delete;
    ~TRestoredValues();

private:
    HKEY FRoot;
    std::wstring FPath;
    std::optional<std::wstring> FFirstMissingKey;
    std::vector<std::pair<std::wstring, std::optional<TRegValue>>> FValues;
};

// Lets everyone read the key and nobody change it while it lives, as for a
// user without the right to; the key's own access list is put back when it
// goes. Throws std::runtime_error when the key is missing or stays writable.
class TReadOnlyKey {
public:
    TReadOnlyKey(HKEY Root, const std::wstring& Path);

private:
    // The key opened to change its access list before it changes, and the
    // list it had; put back when it goes, also when the constructor throws.
    struct TKeptAccess {
        ~TKeptAccess();
        TKey Key;
        std::vector<std::uint8_t> Descriptor;
    };
    TKeptAccess FKept;
};

// The DLLs that an executable or DLL imports, as its import table names them.
std::vector<std::string> ImportedDlls(const std::wstring& Path);

struct TIconEntry {
    int Width, Height;
    int ColorCount;  // 0: 256 colours or more
    int BitCount;
};
// The images of an icon resource of an executable or DLL; empty when absent.
std::vector<TIconEntry> IconGroup(const std::wstring& Path, const wchar_t* Name);

// A Unix path of the build tree as Wine reaches it (Z: is the root).
std::wstring WinePath(const std::string& UnixPath);

}  // namespace wintest
