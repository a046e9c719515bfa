#pragma once
// What the tests of the built library share: where it is, its class and the
// registry entries it owns.

#include "RestoredTree.h"
#include "WinTestSupport.h"

#include <windows.h>

#include <map>
#include <string>

namespace harness {

inline const std::wstring ClassText = L"{15405CA8-33C5-4838-93C4-1339B34F460D}";
inline const std::wstring ClassKey = L"CLSID\\" + ClassText;
inline const std::wstring ProgIDKey = L"Gemellon.SxExtractImage1";
inline const std::wstring BindingKey = L".MPO\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";
inline const std::wstring ApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
// Some other extractor's class.
inline const std::wstring OtherClassText = L"{0E5AAE11-A475-4C5B-AB00-C66DE400274E}";

// The built Gemellon.dll as Wine reaches it.
std::wstring GemellonPath();

// Removes every entry registration writes, and the ".MPO" key itself.
void ForgetRegistration();

// Every value below a key, each key by its path relative to Root and each
// value by its name; text values as text, others by type.
using TValues = std::map<std::wstring, std::wstring>;
using TTree = std::map<std::wstring, TValues>;
TTree ReadTree(HKEY Root, const std::wstring& Path);

// Puts back, when it goes, every entry that registration writes and the
// whole ".MPO" key as they were when it was made, so that a test leaves the
// prefix's registration (that of make thumbnail, say) as it found it.
struct TKeptRegistration {
    const wintest::TRestoredTree FileType{HKEY_CLASSES_ROOT, L".MPO"};
    const wintest::TRestoredTree Class{HKEY_CLASSES_ROOT, ClassKey};
    const wintest::TRestoredTree ProgID{HKEY_CLASSES_ROOT, ProgIDKey};
    const wintest::TRestoredValues Approved{HKEY_LOCAL_MACHINE, ApprovedKey, {ClassText}};
};

}  // namespace harness
