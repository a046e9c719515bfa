#pragma once
// The thumbnail extractor component of the shell-extension pack: it carries
// the registration settings of one COM class, receives the shell's path and
// answers its location and image requests by firing OnExtractImage.

#include "Bitmap.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TSxSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

class TSxExtractImage;

using TSxExtractImageEvent =
    std::function<void(TSxExtractImage& Sender, TBitmap& Image, const TSxSize& Size)>;
using TSxKeyAlreadyExistEvent = std::function<void(GUID& RegisteredClass, bool& Overwrite)>;

// What a module's stored description sets on an extractor.
struct TSxExtractImageSettings {
    const wchar_t* Name;
    GUID CLSID;
    const wchar_t* Description;
    const wchar_t* ExtensionName;
    bool RefreshWhenRegistered;
    const wchar_t* FileType;
};

class TSxExtractImage {
public:
    explicit TSxExtractImage(const TSxExtractImageSettings& Settings);

    std::wstring Name;
    GUID CLSID;
    std::wstring Description;
    std::wstring ExtensionName;
    bool RefreshWhenRegistered;
    std::wstring FileType;
    bool OverwriteExistent = false;
    bool RememberPrevExtension = true;
    std::vector<std::wstring> FileNames;
    TBitmap Image;  // handed out when a request leaves no bitmap of its own
    TSxExtractImageEvent OnExtractImage;
    TSxKeyAlreadyExistEvent OnKeyAlreadyExist;

    // The shell's requests. GetLocation never answers E_PENDING; neither
    // call lets an exception out.
    HRESULT Load(const wchar_t* FileName);
    HRESULT GetLocation(wchar_t* PathBuffer, DWORD PathSize, DWORD* Priority, const SIZE* Size);
    HRESULT Extract(HBITMAP* Bitmap);

    // Forgets the file and the bitmap of the object just served, so that a
    // kept module holds no pixels and the next object starts with none.
    void Reset();

    // The component's own registry entries, after the class entries.
    void RegisterExtension() const;
    void UnregisterExtension() const;

    // Set while a COM object wraps the component.
    bool Busy = false;

private:
    std::unique_ptr<TBitmap> FBitmap;  // the bitmap of the last location request
};

// Registry text form of a class identifier: braces, upper-case digits.
std::wstring GuidToString(const GUID& Guid);
