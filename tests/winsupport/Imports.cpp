/*
 * Reads an executable's or DLL's import table and icon group resources by mapping the file with
 * LoadLibraryExW as an image whose own imports are not loaded and whose entry point does not run.
 * TImage frees the mapping when a reader returns or throws. Each reader then walks the headers and
 * resource data in place, in the loaded image.
 */
#include "WinTestSupport.h"

#include <stdexcept>

namespace wintest {
namespace {

// The file mapped as an image without running or loading anything else.
class TImage {
public:
    explicit TImage(const std::wstring& Path)
        : Module(LoadLibraryExW(Path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES))
    {
        if (Module == nullptr)
            throw std::runtime_error("cannot map the image");
    }
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    ~TImage() { FreeLibrary(Module); }
    HMODULE Module;
};

}  // namespace

std::vector<std::string> ImportedDlls(const std::wstring& Path)
{
    TImage Image(Path);
    const auto* Base = reinterpret_cast<const std::uint8_t*>(Image.Module);
    const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
    // e_lfanew is the offset of the NT headers from the image base, and the import directory's
    // addresses count from that same base.
    const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
    const auto& Directory = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> Names;
    // An image with no import table yields an empty list.
    if (Directory.VirtualAddress == 0)
        return Names;
    // The descriptor array ends with an entry whose Name is zero.
    for (auto* Import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(Base + Directory.VirtualAddress);
         Import->Name != 0; ++Import)
        Names.emplace_back(reinterpret_cast<const char*>(Base + Import->Name));
    return Names;
}

std::vector<TIconEntry> IconGroup(const std::wstring& Path, const wchar_t* Name)
{
    TImage Image(Path);
    const HRSRC Resource = FindResourceW(Image.Module, Name, RT_GROUP_ICON);
    if (Resource == nullptr)
        return {};
    const auto* Data =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(Image.Module, Resource)));
    const DWORD Size = SizeofResource(Image.Module, Resource);
    // A group: three 16-bit words (reserved, type, count), then 14-byte entries.
    if (Data == nullptr || Size < 6)
        throw std::runtime_error("bad icon group");
    // The count is the little-endian word at bytes 4 and 5, so a count of 2 needs at least 6 + 28
    // = 34 bytes.
    const unsigned Count = Data[4] | Data[5] << 8;
    if (Size < 6 + 14 * Count)
        throw std::runtime_error("bad icon group");
    std::vector<TIconEntry> Entries;
    for (unsigned I = 0; I < Count; ++I) {
        const std::uint8_t* Entry = Data + 6 + 14 * I;
        // A width or height byte of 0 stands for 256. The bit count is the little-endian word at
        // bytes 6 and 7 of each entry.
        Entries.push_back({Entry[0] == 0 ? 256 : Entry[0], Entry[1] == 0 ? 256 : Entry[1], Entry[2],
                           Entry[6] | Entry[7] << 8});
    }
    return Entries;
}

}  // namespace wintest
