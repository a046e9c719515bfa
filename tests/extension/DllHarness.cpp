/*
 * Locates the built library, clears its registry entries and reads a key into a flat map. ReadTree
 * walks the key's tree through Flatten, which files each key's values, made readable by Text,
 * under the key's joined path.
 */
#include "DllHarness.h"

#include <algorithm>
#include <cstring>

namespace harness {

std::wstring GemellonPath() { return wintest::WinePath(GEMELLON_DLL); }

void ForgetRegistration()
{
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, ClassKey);
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, ProgIDKey);
    wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, L".MPO");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, ApprovedKey.c_str(), ClassText.c_str());
}

namespace {

std::wstring Text(const wintest::TRegValue& Value)
{
    if (Value.Type != REG_SZ)
        return L"<type " + std::to_wstring(Value.Type) + L">";
    // A text value may lack its ending NUL or hold several. Whole wchar_t units are copied, an odd
    // last byte is dropped, and the text is cut at the first NUL.
    std::wstring Text(Value.Data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(Text.data(), Value.Data.data(), Text.size() * sizeof(wchar_t));
    Text.erase(std::find(Text.begin(), Text.end(), L'\0'), Text.end());
    return Text;
}

void Flatten(const wintest::TKeyTree& Key, const std::wstring& Name, TTree& Tree)
{
    TValues& Texts = Tree[Name];
    for (const auto& [ValueName, Value] : Key.Values)
        Texts[ValueName] = Text(Value);
    for (const wintest::TKeyTree& Sub : Key.Keys)
        Flatten(Sub, Name.empty() ? Sub.Name : Name + L"\\" + Sub.Name, Tree);
}

}  // namespace

TTree ReadTree(HKEY Root, const std::wstring& Path)
{
    TTree Tree;
    if (wintest::KeyExists(Root, Path))
        Flatten(wintest::ReadKeyTree(Root, Path), L"", Tree);
    return Tree;
}

}  // namespace harness
