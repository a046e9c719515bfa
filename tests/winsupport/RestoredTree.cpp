/*
 * Copies a registry key into a TKeyTree and writes such a tree back. ReadNode recurses through
 * subkeys depth first and reads values through ReadValue; WriteNode makes each key before its
 * values and subkeys. TRestoredTree reads the tree at construction when the key exists, and its
 * destructor deletes the key and writes the tree again. For a key that was missing, the removal is
 * left to its TRestoredValues member, which is built with no value names.
 */
#include "RestoredTree.h"

#include "RegKey.h"

#include <algorithm>
#include <stdexcept>

namespace wintest {
namespace {

TKeyTree ReadNode(HKEY Root, const std::wstring& Path, std::wstring Name)
{
    TKey Key;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Key.Handle) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open a registry key to keep it");
    const HKEY Handle = Key.Handle;
    DWORD Keys = 0, KeyNameLength = 0, Values = 0, ValueNameLength = 0;
    // The key and value counts, and the longest subkey and value names in characters, size the
    // buffer that both listings share.
    if (RegQueryInfoKeyW(Handle, nullptr, nullptr, nullptr, &Keys, &KeyNameLength, nullptr, &Values,
                         &ValueNameLength, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot read a registry key to keep it");
    // The longest names without their terminating zero.
    std::vector<wchar_t> Buffer(std::max(KeyNameLength, ValueNameLength) + 1);
    TKeyTree Node{std::move(Name), {}, {}};
    for (DWORD I = 0; I < Values; ++I) {
        // Length goes in as the buffer's capacity and comes back as the name's length without its
        // zero, so it is reset on each pass.
        DWORD Length = static_cast<DWORD>(Buffer.size());
        if (RegEnumValueW(Handle, I, Buffer.data(), &Length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            throw std::runtime_error("cannot list a registry key's values");
        std::wstring ValueName(Buffer.data(), Length);
        // value() throws std::bad_optional_access if the value vanishes between the listing and
        // the read.
        auto Value = ReadValue(Root, Path, ValueName).value();
        Node.Values.emplace_back(std::move(ValueName), std::move(Value));
    }
    for (DWORD I = 0; I < Keys; ++I) {
        DWORD Length = static_cast<DWORD>(Buffer.size());
        if (RegEnumKeyExW(Handle, I, Buffer.data(), &Length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            throw std::runtime_error("cannot list a registry key's subkeys");
        std::wstring KeyName(Buffer.data(), Length);
        const std::wstring KeyPath = Path + L"\\" + KeyName;
        Node.Keys.push_back(ReadNode(Root, KeyPath, std::move(KeyName)));
    }
    return Node;
}

void WriteNode(HKEY Root, const std::wstring& Path, const TKeyTree& Node)
{
    // Made first: a key may hold no value.
    TKey Key;
    if (RegCreateKeyExW(Root, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &Key.Handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot make a registry key again");
    for (const auto& [Name, Value] : Node.Values)
        SetValue(Root, Path, Name, Value);
    for (const TKeyTree& Sub : Node.Keys)
        WriteNode(Root, Path + L"\\" + Sub.Name, Sub);
}

}  // namespace

// The root node gets an empty name; each subkey node is named relative to its parent.
TKeyTree ReadKeyTree(HKEY Root, const std::wstring& Path) { return ReadNode(Root, Path, L""); }

TRestoredTree::TRestoredTree(HKEY Root, std::wstring Path)
    : FRoot(Root),
      FPath(std::move(Path)),
      FTree(KeyExists(FRoot, FPath) ? std::optional(ReadKeyTree(FRoot, FPath)) : std::nullopt),
      FMissingKeys(FRoot, FPath, {})
{
}

TRestoredTree::~TRestoredTree()
{
    if (!FTree)
        return;  // the key was missing: FMissingKeys removes it
    try {
        // The key is deleted first so that values and subkeys the test added do not survive the
        // rewrite.
        DeleteKeyTree(FRoot, FPath);
        WriteNode(FRoot, FPath, *FTree);
    } catch (const std::exception&) {
        // A destructor cannot fail the test; the next set-up starts from scratch.
    }
}

}  // namespace wintest
