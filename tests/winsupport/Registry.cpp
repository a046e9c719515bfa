/*
 * Sets, reads and deletes registry values and key trees for tests, holding each opened key in a
 * TKey that closes it on return or throw. TRestoredValues records, at construction, the first
 * prefix of its path that is missing and the data of the named values. Its destructor puts those
 * values back, or deletes what the test created. TReadOnlyKey swaps a key's access list for a
 * read-only one and keeps the old list in TKeptAccess, whose destructor restores it.
 */
#include "RegKey.h"
#include "WinTestSupport.h"

#include <sddl.h>

#include <memory>
#include <stdexcept>

namespace wintest {

namespace {

struct TLocalFree {
    // Frees the descriptor block that ConvertStringSecurityDescriptorToSecurityDescriptorW
    // allocates with LocalAlloc.
    void operator()(void* Block) const { LocalFree(Block); }
};

}  // namespace

void DeleteKeyTree(HKEY Root, const std::wstring& Path)
{
    const LSTATUS Status = RegDeleteTreeW(Root, Path.c_str());
    // A key that is already gone counts as deleted.
    if (Status == ERROR_FILE_NOT_FOUND)
        return;
    if (Status != ERROR_SUCCESS)
        throw std::runtime_error("DeleteKeyTree failed");
}

void SetValue(HKEY Root, const std::wstring& Path, const std::wstring& Name, const TRegValue& Value)
{
    TKey Key;
    if (RegCreateKeyExW(Root, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &Key.Handle, nullptr) != ERROR_SUCCESS ||
        RegSetValueExW(Key.Handle, Name.c_str(), 0, Value.Type, Value.Data.data(),
                       static_cast<DWORD>(Value.Data.size())) != ERROR_SUCCESS)
        throw std::runtime_error("SetValue failed");
}

TRegValue Dword(std::uint32_t Value)
{
    // REG_DWORD data is little-endian, so 0x12345678 becomes the bytes 78 56 34 12.
    return {REG_DWORD,
            {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
             static_cast<std::uint8_t>(Value >> 16), static_cast<std::uint8_t>(Value >> 24)}};
}

TRegValue String(const std::wstring& Value)
{
    const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Value.c_str());
    // The terminating zero is part of the data, so L"ab" gives 6 bytes.
    return {REG_SZ, std::vector<std::uint8_t>(Bytes, Bytes + (Value.size() + 1) * sizeof(wchar_t))};
}

std::optional<TRegValue> ReadValue(HKEY Root, const std::wstring& Path, const std::wstring& Name)
{
    TKey Key;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Key.Handle) != ERROR_SUCCESS)
        return std::nullopt;
    TRegValue Value;
    // The first query passes no buffer and only reports the type and the size needed.
    DWORD Size = 0;
    if (RegQueryValueExW(Key.Handle, Name.c_str(), nullptr, &Value.Type, nullptr, &Size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    Value.Data.resize(Size);
    if (RegQueryValueExW(Key.Handle, Name.c_str(), nullptr, &Value.Type, Value.Data.data(),
                         &Size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second query may report fewer bytes than the first, so the data is cut to what was
    // written.
    Value.Data.resize(Size);
    return Value;
}

bool KeyExists(HKEY Root, const std::wstring& Path)
{
    TKey Key;
    return RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Key.Handle) == ERROR_SUCCESS;
}

TRestoredValues::TRestoredValues(HKEY Root, std::wstring Path,
                                 const std::vector<std::wstring>& Names)
    : FRoot(Root), FPath(std::move(Path))
{
    // Walks the path's prefixes from the root down: for A\B\C it checks A, then A\B, then A\B\C.
    // On the last pass End is npos, and substr then yields the whole path.
    for (std::size_t End = FPath.find(L'\\');; End = FPath.find(L'\\', End + 1)) {
        const std::wstring Key = FPath.substr(0, End);
        if (!KeyExists(FRoot, Key)) {
            // Deleting this first missing prefix later also removes every key below it that the
            // test creates.
            FFirstMissingKey = Key;
            break;
        }
        if (End == std::wstring::npos)
            break;
    }
    // Values are read even when the key is missing, and each such value is then recorded as
    // absent.
    for (const std::wstring& Name : Names)
        FValues.emplace_back(Name, ReadValue(FRoot, FPath, Name));
}

TRestoredValues::~TRestoredValues()
{
    try {
        // The whole missing branch is deleted, so no value needs restoring.
        if (FFirstMissingKey) {
            DeleteKeyTree(FRoot, *FFirstMissingKey);
            return;
        }
        for (const auto& [Name, Value] : FValues) {
            // A value that existed is written back with its old type and data. One that did not
            // exist is deleted, and a failed delete is not reported.
            if (Value)
                SetValue(FRoot, FPath, Name, *Value);
            else
                RegDeleteKeyValueW(FRoot, FPath.c_str(), Name.c_str());
        }
    } catch (const std::exception&) {
        // A destructor cannot fail the test; the next set-up starts from scratch.
    }
}

TReadOnlyKey::TKeptAccess::~TKeptAccess()
{
    // Empty until the access list has been read, so a constructor that fails before then leaves
    // the key as it was.
    if (!Descriptor.empty())
        RegSetKeySecurity(Key.Handle, DACL_SECURITY_INFORMATION, Descriptor.data());
}

TReadOnlyKey::TReadOnlyKey(HKEY Root, const std::wstring& Path)
{
    // The handle keeps the right to put the list back once the list denies it.
    if (RegOpenKeyExW(Root, Path.c_str(), 0, READ_CONTROL | WRITE_DAC, &FKept.Key.Handle) !=
        ERROR_SUCCESS)
        throw std::runtime_error("TReadOnlyKey: cannot open the key");
    DWORD Size = 0;
    // The first call passes no buffer and only reports the size the access list needs.
    RegGetKeySecurity(FKept.Key.Handle, DACL_SECURITY_INFORMATION, nullptr, &Size);
    std::vector<std::uint8_t> Kept(Size);
    if (Size == 0 || RegGetKeySecurity(FKept.Key.Handle, DACL_SECURITY_INFORMATION, Kept.data(),
                                       &Size) != ERROR_SUCCESS)
        throw std::runtime_error("TReadOnlyKey: cannot read the key's access list");
    FKept.Descriptor = std::move(Kept);
    // Protected, so that nothing inherited grants more.
    PSECURITY_DESCRIPTOR ReadOnly = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                              &ReadOnly, nullptr))
        throw std::runtime_error("TReadOnlyKey: cannot make the access list");
    // Frees the new descriptor on every path out of the constructor, throws included.
    const std::unique_ptr<void, TLocalFree> Owned(ReadOnly);
    if (RegSetKeySecurity(FKept.Key.Handle, DACL_SECURITY_INFORMATION, ReadOnly) != ERROR_SUCCESS)
        throw std::runtime_error("TReadOnlyKey: cannot change the key's access list");
    // Opening the key for writing must now be refused. If it is not, the throw lets FKept put the
    // old list back.
    TKey Probe;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_SET_VALUE, &Probe.Handle) == ERROR_SUCCESS)
        throw std::runtime_error("TReadOnlyKey: the key stays writable");
}

}  // namespace wintest
