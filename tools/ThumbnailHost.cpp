// Stands in for the file explorer: asks the thumbnail extractor registered
// for ".MPO" for one file's thumbnail through the shell's interfaces, on an
// apartment thread, and writes the bitmap it hands back as a PNG.
//   thumbnail_host FILE WIDTHxHEIGHT OUT.png

#include "SettingsStore.h"
#include "WinTestSupport.h"

#include <objidl.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include <wrl/client.h>

namespace {

const wchar_t* const BindingKey = L".MPO\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

// Initialises COM as a single-threaded apartment for the calling thread, and balances it with
// CoUninitialize only when that call succeeded.
struct TApartment {
    HRESULT Result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~TApartment()
    {
        if (SUCCEEDED(Result))
            CoUninitialize();
    }
};

// Prints the step name and its HRESULT in hex, then returns whether it succeeded, so each step in
// Run can stop with exit code 1.
bool Report(const char* Step, HRESULT Result)
{
    std::printf("%-12s 0x%08lX%s\n", Step, static_cast<unsigned long>(Result),
                SUCCEEDED(Result) ? "" : "  (failed)");
    return SUCCEEDED(Result);
}

int Run(const std::wstring& File, SIZE Size, const std::wstring& Out)
{
    wchar_t Text[64] = {};
    // RegGetValueW takes the buffer size in bytes, not characters, so this is 128 bytes for 64
    // wide characters.
    DWORD Bytes = sizeof Text;
    if (RegGetValueW(HKEY_CLASSES_ROOT, BindingKey, nullptr, RRF_RT_REG_SZ, nullptr, Text,
                     &Bytes) != ERROR_SUCCESS) {
        std::printf("no thumbnail extractor is registered for .MPO\n");
        return 1;
    }
    CLSID ClassID;
    // The registry value is braced GUID text, parsed here into the class ID.
    if (!Report("class", IIDFromString(Text, &ClassID)))
        return 1;
    std::printf("extractor    %ls\n", Text);

    std::int32_t Mode = 0;
    bool SwapLR = false;
    bool DisableMPOParallax = false;
    // The settings are only printed, so the output records what was in force; nothing here passes
    // them to the extractor.
    ReadSettings(Mode, SwapLR, DisableMPOParallax);
    std::printf("mode         %d%s%s\n", static_cast<int>(Mode), SwapLR ? ", views swapped" : "",
                DisableMPOParallax ? ", parallax off" : "");

    // Declared before the COM pointers, so they are destroyed and released before COM is
    // uninitialised.
    const TApartment Apartment;
    if (!Report("apartment", Apartment.Result))
        return 1;
    Microsoft::WRL::ComPtr<IPersistFile> PersistFile;
    if (!Report("create", CoCreateInstance(ClassID, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                           reinterpret_cast<void**>(PersistFile.GetAddressOf()))))
        return 1;
    if (!Report("Load", PersistFile->Load(File.c_str(), STGM_READ)))
        return 1;
    Microsoft::WRL::ComPtr<IExtractImage> Extractor;
    if (!Report("query",
                PersistFile->QueryInterface(IID_IExtractImage,
                                            reinterpret_cast<void**>(Extractor.GetAddressOf()))))
        return 1;
    wchar_t Location[MAX_PATH] = {};
    DWORD Priority = 0;
    // Asks the extractor to keep the aspect ratio within Size; the 24 passed below is the colour
    // depth in bits.
    DWORD Flags = IEIFLAG_ASPECT;
    const HRESULT Located =
        Extractor->GetLocation(Location, MAX_PATH, &Priority, &Size, 24, &Flags);
    Report("GetLocation", Located);
    // The image is asked for after a failed location request too: the
    // extractor then hands back its blank bitmap.
    HBITMAP Bitmap = nullptr;
    if (!Report("Extract", Extractor->Extract(&Bitmap)))
        return 1;
    BITMAP Info{};
    // The bitmap's size is read now because it is printed only after the bitmap is deleted.
    GetObjectW(Bitmap, sizeof Info, &Info);
    try {
        wintest::WritePng(Out, Bitmap);
    } catch (const std::exception& Error) {
        std::printf("%s\n", Error.what());
        DeleteObject(Bitmap);
        return 1;
    }
    DeleteObject(Bitmap);
    std::printf("bitmap       %ld x %ld\n", static_cast<long>(Info.bmWidth),
                static_cast<long>(Info.bmHeight));
    // A failed GetLocation still writes the PNG but exits with 1.
    return SUCCEEDED(Located) ? 0 : 1;
}

std::wstring FullPath(const wchar_t* Path)
{
    // With no buffer the call returns the length including the terminator; the second call returns
    // the copied length without it, which drops the trailing null.
    const DWORD Length = GetFullPathNameW(Path, 0, nullptr, nullptr);
    std::wstring Full(Length, L'\0');
    Full.resize(GetFullPathNameW(Path, Length, Full.data(), nullptr));
    return Full;
}

}  // namespace

int wmain(int Count, wchar_t** Arguments)
{
    long Width = 0;
    long Height = 0;
    wchar_t Rest = 0;
    // The trailing %lc rejects extra text: "640x480" gives 2 fields, "640x480px" gives 3 and shows
    // usage.
    if (Count != 4 || std::swscanf(Arguments[2], L"%ldx%ld%lc", &Width, &Height, &Rest) != 2) {
        std::printf("usage: thumbnail_host FILE WIDTHxHEIGHT OUT.png\n");
        return 2;
    }
    return Run(FullPath(Arguments[1]), SIZE{Width, Height}, FullPath(Arguments[3]));
}
