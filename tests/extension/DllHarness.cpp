#include "DllHarness.h"

#include <algorithm>
#include <cstring>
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

using TKey = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;

void ReadInto(HKEY Root, const std::wstring& Path, const std::wstring& Name, TRawTree& Tree)
{
    HKEY Handle;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Handle) != ERROR_SUCCESS)
        return;
    const TKey Key(Handle, &RegCloseKey);
    DWORD SubKeys = 0, MaxSubKey = 0, Values = 0, MaxValueName = 0, MaxData = 0;
    if (RegQueryInfoKeyW(Handle, nullptr, nullptr, nullptr, &SubKeys, &MaxSubKey, nullptr, &Values,
                         &MaxValueName, &MaxData, nullptr, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("ReadRawTree: cannot read a key");
    auto& Read = Tree[Name];
    for (DWORD I = 0; I < Values; ++I) {
        std::wstring ValueName(MaxValueName + 1, L'\0');
        DWORD NameLength = MaxValueName + 1;
        wintest::TRegValue Value;
        Value.Data.resize(MaxData);
        DWORD DataSize = MaxData;
        if (RegEnumValueW(Handle, I, ValueName.data(), &NameLength, nullptr, &Value.Type,
                          Value.Data.data(), &DataSize) != ERROR_SUCCESS)
            throw std::runtime_error("ReadRawTree: cannot read a value");
        ValueName.resize(NameLength);
        Value.Data.resize(DataSize);
        Read[ValueName] = std::move(Value);
    }
    std::vector<std::wstring> Names;
    for (DWORD I = 0; I < SubKeys; ++I) {
        std::wstring SubKey(MaxSubKey + 1, L'\0');
        DWORD Length = MaxSubKey + 1;
        if (RegEnumKeyExW(Handle, I, SubKey.data(), &Length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            throw std::runtime_error("ReadRawTree: cannot read a subkey");
        SubKey.resize(Length);
        Names.push_back(SubKey);
    }
    for (const auto& SubKey : Names)
        ReadInto(Root, Path + L"\\" + SubKey, Name.empty() ? SubKey : Name + L"\\" + SubKey, Tree);
}

std::wstring Text(const wintest::TRegValue& Value)
{
    if (Value.Type != REG_SZ)
        return L"<type " + std::to_wstring(Value.Type) + L">";
    std::wstring Text(Value.Data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(Text.data(), Value.Data.data(), Text.size() * sizeof(wchar_t));
    Text.erase(std::find(Text.begin(), Text.end(), L'\0'), Text.end());
    return Text;
}

void CreateKey(HKEY Root, const std::wstring& Path)
{
    HKEY Handle;
    if (RegCreateKeyExW(Root, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &Handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("CreateKey failed");
    RegCloseKey(Handle);
}

}  // namespace

TRawTree ReadRawTree(HKEY Root, const std::wstring& Path)
{
    TRawTree Tree;
    ReadInto(Root, Path, L"", Tree);
    return Tree;
}

TTree ReadTree(HKEY Root, const std::wstring& Path)
{
    TTree Tree;
    for (const auto& [Name, Values] : ReadRawTree(Root, Path)) {
        TValues& Texts = Tree[Name];
        for (const auto& [ValueName, Value] : Values)
            Texts[ValueName] = Text(Value);
    }
    return Tree;
}

TKeptRegistration::TKeptRegistration() : FApproved(HKEY_LOCAL_MACHINE, ApprovedKey, {ClassText})
{
    for (const std::wstring& Path : {ClassKey, ProgIDKey, std::wstring(L".MPO")})
        FKeys.push_back({Path, ReadRawTree(HKEY_CLASSES_ROOT, Path)});
}

TKeptRegistration::~TKeptRegistration()
{
    try {
        for (const TKeptKey& Kept : FKeys) {
            wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, Kept.Path);
            for (const auto& [Name, Values] : Kept.Tree) {
                const std::wstring Path = Name.empty() ? Kept.Path : Kept.Path + L"\\" + Name;
                CreateKey(HKEY_CLASSES_ROOT, Path);
                for (const auto& [ValueName, Value] : Values)
                    wintest::SetValue(HKEY_CLASSES_ROOT, Path, ValueName, Value);
            }
        }
    } catch (const std::exception&) {
        // A destructor cannot fail the test; the next set-up starts afresh.
    }
}

}  // namespace harness
