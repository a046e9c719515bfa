#pragma once
// What the tests of the built library share: where it is, its class and the
// registry entries it owns.

#include "WinTestSupport.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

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
// The same with every value as it is stored.
using TRawTree = std::map<std::wstring, std::map<std::wstring, wintest::TRegValue>>;
TRawTree ReadRawTree(HKEY Root, const std::wstring& Path);

// Puts back, when it goes, every entry that registration writes and the
// whole ".MPO" key as they were when it was made, so that a test leaves the
// prefix's registration (that of make thumbnail, say) as it found it.
class TKeptRegistration {
public:
    TKeptRegistration();
    ~TKeptRegistration();
    TKeptRegistration(const TKeptRegistration&) = delete;
    TKeptRegistration& operator=(const TKeptRegistration&) = delete;

private:
    struct TKeptKey {
        std::wstring Path;
        TRawTree Tree;  // empty when the key was absent
    };
    std::vector<TKeptKey> FKeys;
    wintest::TRestoredValues FApproved;
};

}  // namespace harness
