#pragma once
// Registry access for registration: rows of text values written by one loop,
// and the few reads and removals that registration and unregistration need.
// Every failure that matters raises ERegistryException.

#include "Errors.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// One REG_SZ value. An empty Name is the key's default value. A row marked
// ExistingKeyOnly is skipped silently when its key cannot be opened for writing.
struct TRegistryRow {
    HKEY Root;
    std::wstring Key;
    std::wstring Name;
    std::wstring Data;
    bool ExistingKeyOnly = false;
};

void ApplyRegistryRows(const std::vector<TRegistryRow>& Rows);

// The key's default text, or nothing when the key or its default value is
// missing. A default value that is not text raises.
std::optional<std::wstring> ReadDefaultText(HKEY Root, const std::wstring& Key);

// Removals: a key or value that is already gone is no error; a value whose
// key cannot be opened for writing is left, as registration skips writing it.
void DeleteRegistryKey(HKEY Root, const std::wstring& Key);
void DeleteRegistryValue(HKEY Root, const std::wstring& Key, const std::wstring& Name);
// True when the key exists and holds neither subkeys nor values.
bool RegistryKeyIsEmpty(HKEY Root, const std::wstring& Key);
