/*
 * Implements the extractor component. Load keeps the shell's file name, GetLocation draws the
 * thumbnail into a fresh bitmap through OnExtractImage, and Extract gives the shell a copy of that
 * bitmap. Registration binds the file type's thumbnail key to this class and adds its approval
 * entry, asking OnKeyAlreadyExist before replacing another class's binding. Unregistration removes
 * only entries that still name this class.
 */
#include "SxExtractImage.h"

#include "Registry.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace {

// The shell looks for a thumbnail extractor under the interface's identifier.
constexpr const wchar_t* ExtractImageKey = L"{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";
// The approval row is written only when this key already exists and opens for writing.
constexpr const wchar_t* ApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

}  // namespace

std::wstring GuidToString(const GUID& Guid)
{
    // 40 characters hold the 38-character braced form plus its null.
    wchar_t Text[40];
    StringFromGUID2(Guid, Text, 40);
    return Text;
}

TSxExtractImage::TSxExtractImage(const TSxExtractImageSettings& Settings)
    : Name(Settings.Name),
      CLSID(Settings.CLSID),
      Description(Settings.Description),
      ExtensionName(Settings.ExtensionName),
      RefreshWhenRegistered(Settings.RefreshWhenRegistered),
      FileType(Settings.FileType)
{
}

HRESULT TSxExtractImage::Load(const wchar_t* FileName)
{
    if (!FileName)
        return E_POINTER;
    try {
        // Only the latest file is kept; if assign runs out of memory, the result is E_OUTOFMEMORY.
        FileNames.assign(1, FileName);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT TSxExtractImage::GetLocation(wchar_t* PathBuffer, DWORD PathSize, DWORD* Priority,
                                     const SIZE* Size)
{
    if (!Size)
        return E_POINTER;
    try {
        if (Priority)
            *Priority = 0;
        if (PathBuffer && PathSize > 0) {
            const std::wstring Path = FileNames.empty() ? std::wstring() : FileNames.front();
            // The path is cut to PathSize - 1 characters so the null always fits: a 20-character
            // path with PathSize 8 copies 7.
            const std::size_t Count = std::min<std::size_t>(Path.size(), PathSize - 1);
            std::wmemcpy(PathBuffer, Path.data(), Count);
            PathBuffer[Count] = L'\0';
        }
        // The previous bitmap is released before the next is made, so two never exist at once.
        FBitmap.reset();
        FBitmap = std::make_unique<TBitmap>();
        if (OnExtractImage)
            OnExtractImage(*this, *FBitmap, TSxSize{Size->cx, Size->cy});
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TSxExtractImage::Extract(HBITMAP* Bitmap)
{
    if (!Bitmap)
        return E_POINTER;
    *Bitmap = nullptr;
    // Falls back to Image when no draw happened or the handler left its bitmap empty.
    const TBitmap& Source = FBitmap && !FBitmap->Empty() ? *FBitmap : Image;
    if (Source.Empty())
        return E_FAIL;
    // A DIB section again, so the copy keeps every colour whatever the screen.
    HANDLE Copy = CopyImage(Source.GetHandle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!Copy)
        return E_FAIL;
    *Bitmap = static_cast<HBITMAP>(Copy);
    return S_OK;
}

void TSxExtractImage::Reset()
{
    FileNames.clear();
    FBitmap.reset();
}

void TSxExtractImage::RegisterExtension() const
{
    const std::wstring Clsid = GuidToString(CLSID);
    const std::wstring ClassKey = L"CLSID\\" + Clsid;
    const std::wstring BindingKey = FileType + L"\\shellex\\" + ExtractImageKey;
    // The class description is written again here, before any question is asked.
    ApplyRegistryRows({{HKEY_CLASSES_ROOT, ClassKey, L"", Description}});

    std::vector<TRegistryRow> Rows;
    // A binding key without a default value binds nothing.
    const std::optional<std::wstring> Bound = ReadDefaultText(HKEY_CLASSES_ROOT, BindingKey);
    // An empty default counts as no binding, and one already naming this class is simply
    // rewritten.
    if (Bound && !Bound->empty() && *Bound != Clsid) {
        GUID RegisteredClass;
        // A binding whose text is not a class identifier stops registration with an exception.
        if (FAILED(IIDFromString(Bound->c_str(), &RegisteredClass)))
            throw ERegistryException("The file type's thumbnail binding names no class");
        bool Overwrite = OverwriteExistent;
        if (OnKeyAlreadyExist)
            OnKeyAlreadyExist(RegisteredClass, Overwrite);
        // Declining skips only the binding and approval; the class entries from UpdateRegistry
        // stay.
        if (!Overwrite)
            return;
        // Records the replaced class under this class's key, in a value named from the file type,
        // for example .MPO-PrevHandler.
        if (RememberPrevExtension)
            Rows.push_back({HKEY_CLASSES_ROOT, ClassKey, FileType + L"-PrevHandler",
                            GuidToString(RegisteredClass)});
    }
    Rows.push_back({HKEY_CLASSES_ROOT, BindingKey, L"", Clsid});
    Rows.push_back({HKEY_LOCAL_MACHINE, ApprovedKey, Clsid, ExtensionName, true});
    ApplyRegistryRows(Rows);
    if (RefreshWhenRegistered)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void TSxExtractImage::UnregisterExtension() const
{
    const std::wstring Clsid = GuidToString(CLSID);
    const std::wstring ShellexKey = FileType + L"\\shellex";
    const std::wstring BindingKey = ShellexKey + L"\\" + ExtractImageKey;
    // An optional compares false with the identifier when the value is missing, so a binding to
    // another class, or none at all, is left alone.
    if (ReadDefaultText(HKEY_CLASSES_ROOT, BindingKey) == Clsid)
        DeleteRegistryKey(HKEY_CLASSES_ROOT, BindingKey);
    // The shellex key goes only when nothing else remains under it.
    if (RegistryKeyIsEmpty(HKEY_CLASSES_ROOT, ShellexKey))
        DeleteRegistryKey(HKEY_CLASSES_ROOT, ShellexKey);
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, ApprovedKey, Clsid);
    if (RefreshWhenRegistered)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
