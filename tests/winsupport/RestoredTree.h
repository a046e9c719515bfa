#pragma once
// A registry key kept whole, subkeys and all, and put back as a test found it.

#include "WinTestSupport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wintest {

// A key with its values and subkeys, as they are stored.
struct TKeyTree {
    std::wstring Name;
    std::vector<std::pair<std::wstring, TRegValue>> Values;
    std::vector<TKeyTree> Keys;
};
// Throws std::runtime_error when the key cannot be read (a missing one too).
TKeyTree ReadKeyTree(HKEY Root, const std::wstring& Path);

// Reads the key's tree when it is made; when it goes, whatever the key then
// holds is replaced by that tree, or, for a key that did not exist, removed
// with every parent key that did not exist either. For tests that delete or
// rewrite whole keys of the prefix's registry.
class TRestoredTree {
public:
    TRestoredTree(HKEY Root, std::wstring Path);
    TRestoredTree(const TRestoredTree&) = delete;
    TRestoredTree& operator=(const TRestoredTree&) = delete;
    ~TRestoredTree();

private:
    HKEY FRoot;
    std::wstring FPath;
    std::optional<TKeyTree> FTree;  // empty: the key did not exist
    TRestoredValues FMissingKeys;   // names no value; removes keys that were missing
};

}  // namespace wintest
