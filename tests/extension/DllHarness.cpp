#include "DllHarness.h"

#include "WinTestSupport.h"

#include <memory>
#include <stdexcept>

namespace harness {

std::wstring GemellonPath() { return wintest::WinePath(GEMELLON_DLL); }

void ForgetRegistration()
{
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, ClassKey);
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, ProgIDKey);
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, L".MPO");
    HKEY Key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ApprovedKey.c_str(), 0, KEY_SET_VALUE, &Key) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(Key, ClassText.c_str());
        RegCloseKey(Key);
    }
}

namespace {

void ReadInto(HKEY Root, const std::wstring& Path, const std::wstring& Name, TTree& Tree)
{
    HKEY Key;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return;
    const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> Closer(Key,
                                                                                     &RegCloseKey);
    TValues& Values = Tree[Name];
    for (DWORD I = 0;; ++I) {
        wchar_t ValueName[256];
        DWORD NameLength = 256;
        DWORD Type = 0;
        BYTE Data[2048];
        DWORD DataSize = sizeof Data;
        if (RegEnumValueW(Key, I, ValueName, &NameLength, nullptr, &Type, Data, &DataSize) !=
            ERROR_SUCCESS)
            break;
        Values[ValueName] = Type == REG_SZ ? std::wstring(reinterpret_cast<const wchar_t*>(Data))
                                           : L"<type " + std::to_wstring(Type) + L">";
    }
    std::vector<std::wstring> SubKeys;
    for (DWORD I = 0;; ++I) {
        wchar_t SubKey[256];
        DWORD Length = 256;
        if (RegEnumKeyExW(Key, I, SubKey, &Length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        SubKeys.push_back(SubKey);
    }
    for (const auto& SubKey : SubKeys)
        ReadInto(Root, Path + L"\\" + SubKey, Name.empty() ? SubKey : Name + L"\\" + SubKey, Tree);
}

}  // namespace

TTree ReadTree(HKEY Root, const std::wstring& Path)
{
    TTree Tree;
    ReadInto(Root, Path, L"", Tree);
    return Tree;
}

}  // namespace harness
