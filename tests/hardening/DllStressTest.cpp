// Gemellon.dll through its registered class, as the shell uses it: eight
// apartment threads each make 200 thumbnail requests on their own good,
// broken and missing files. Good files give a picture, broken ones a blank
// bitmap, missing ones E_FAIL. From the first hundred requests a thread to
// the last, the next handle rises by at most 64 slots, the GDI objects by at
// most 16 and private memory by at most 4 MiB: room for what the system's own
// threads and the allocator hold at a moment, while 800 requests that each
// leaked an object or a picture would go far past it. The library can unload
// at the end; the registration and the files go again afterwards.

#include "DllHarness.h"
#include "HardeningFiles.h"
#include "Rendezvous.h"
#include "RestoredTree.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr GUID ExtractorClassID = {
    0x15405CA8, 0x33C5, 0x4838, {0x93, 0xC4, 0x13, 0x39, 0xB3, 0x4F, 0x46, 0x0D}};
constexpr wchar_t SettingsKey[] = L"Software\\Quillmarsh\\Binocle";

constexpr int Threads = 8;
constexpr std::uintptr_t HandleStep = 4;  // kernel handle values are multiples of 4
constexpr int RequestsPerThread = 200;
constexpr SIZE RequestSize = {96, 96};

enum class TKind { Good, Broken, Missing };

struct TRequestFile {
    std::wstring Path;
    TKind Kind;
};

// Wine does not count kernel handles: GetProcessHandleCount reads 0 there,
// so they are found out another way.
struct TUsage {
    std::uintptr_t NextHandle = 0;  // the value a new handle gets: the lowest free slot under Wine
    SIZE_T PrivateBytes = 0;        // committed private memory, GDI bitmaps' pixels included
    DWORD GdiObjects = 0;
};

// Windows counts the process's GDI objects. Wine answers 0, but finds a GDI
// object by its index in the handle table alone when the handle's upper half
// is zero, so there asking every index counts the live ones.
DWORD GdiObjects()
{
    if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); counted > 0)
        return counted;
    DWORD count = 0;
    for (std::uintptr_t index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0)
            ++count;
    return count;
}

TUsage Usage()
{
    TUsage u;
    HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    u.NextHandle = reinterpret_cast<std::uintptr_t>(probe);
    CloseHandle(probe);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    u.PrivateBytes = counters.PagefileUsage;
    u.GdiObjects = GdiObjects();
    return u;
}

// The two measures see one more object while one is held.
TEST(DllStressUsage, SeesAHeldHandleAndGdiObject)
{
    const TUsage before = Usage();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    const TUsage holding = Usage();
    DeleteObject(bitmap);
    CloseHandle(event);
    EXPECT_GT(holding.NextHandle, before.NextHandle);
    EXPECT_EQ(holding.GdiObjects, before.GdiObjects + 1);
    EXPECT_EQ(Usage().GdiObjects, before.GdiObjects);
}

using TExport = HRESULT(STDAPICALLTYPE*)();

TExport Export(HMODULE Library, const char* Name)
{
    return reinterpret_cast<TExport>(reinterpret_cast<void*>(GetProcAddress(Library, Name)));
}

void WriteBytes(const std::wstring& Path, const std::vector<std::uint8_t>& Bytes)
{
    HANDLE file = CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, Bytes.data(), static_cast<DWORD>(Bytes.size()), &written, nullptr) &&
        written == Bytes.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot write a request file");
}

// Whether every pixel of the bitmap has the colour of its first one.
bool IsBlank(HBITMAP Bitmap, SIZE Size)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = Size.cx;
    info.bmiHeader.biHeight = -Size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const int stride = (Size.cx * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * Size.cy);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, Bitmap, 0, Size.cy, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != Size.cy)
        throw std::runtime_error("GetDIBits failed");
    for (int y = 0; y < Size.cy; ++y)
        for (int x = 0; x < Size.cx * 3; ++x)
            if (pixels[static_cast<std::size_t>(y) * stride + x] != pixels[x % 3])
                return false;
    return true;
}

// One request as the shell makes it. Returns an empty string when the
// outcome is the one the file's kind calls for, else what went wrong.
std::string Request(const TRequestFile& File)
{
    IPersistFile* persist = nullptr;
    HRESULT hr = CoCreateInstance(ExtractorClassID, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                  reinterpret_cast<void**>(&persist));
    if (FAILED(hr))
        return "CoCreateInstance failed";
    std::string fault;
    IExtractImage* extract = nullptr;
    if (FAILED(persist->Load(File.Path.c_str(), STGM_READ)))
        fault = "Load failed";
    else if (FAILED(persist->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract))))
        fault = "no IExtractImage";
    if (extract) {
        std::array<wchar_t, MAX_PATH> path{};
        DWORD priority = 0;
        DWORD flags = IEIFLAG_ASPECT;
        SIZE size = RequestSize;
        hr = extract->GetLocation(path.data(), static_cast<DWORD>(path.size()), &priority, &size,
                                  24, &flags);
        if (File.Kind == TKind::Missing) {
            if (hr != E_FAIL)
                fault = "a missing file did not give E_FAIL";
        } else if (hr != S_OK) {
            fault = "GetLocation failed";
        } else {
            HBITMAP bitmap = nullptr;
            if (extract->Extract(&bitmap) != S_OK || !bitmap)
                fault = "Extract failed";
            else if (IsBlank(bitmap, RequestSize) != (File.Kind == TKind::Broken))
                fault = File.Kind == TKind::Broken ? "a broken file drew a picture"
                                                   : "a good file gave a blank bitmap";
            if (bitmap)
                DeleteObject(bitmap);
        }
        extract->Release();
    }
    persist->Release();
    return fault;
}

// The request files, in a folder of their own that goes with them.
class TRequestFolder {
public:
    TRequestFolder() { std::filesystem::create_directories(path); }
    TRequestFolder(const TRequestFolder&) = delete;
    TRequestFolder& operator=(const TRequestFolder&) = delete;
    ~TRequestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::filesystem::path path = std::filesystem::temp_directory_path() / L"gemellon-stress";
};

class DllStress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No other binding may make registration ask its question.
        wintest::DeleteKeyTree(HKEY_CLASSES_ROOT, harness::BindingKey);
        wintest::DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey);
        Library = LoadLibraryW(harness::GemellonPath().c_str());
        ASSERT_NE(Library, nullptr);
        const TExport registerServer = Export(Library, "DllRegisterServer");
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override
    {
        if (Library)
            FreeLibrary(Library);
    }

    // Held to the end, so that DllCanUnloadNow can be asked after COM let go.
    HMODULE Library = nullptr;

private:
    // What registration writes and the test deletes, as the test found it: the
    // prefix may hold an earlier registration (make thumbnail makes one), another
    // extractor's binding, stored settings.
    const harness::TKeptRegistration registration;
    const wintest::TRestoredTree settings{HKEY_CURRENT_USER, SettingsKey};
};

TEST_F(DllStress, EightApartmentsServeGoodBrokenAndMissingFilesWithoutGrowing)
{
    // Each thread has files of its own: the handler opens a file without
    // sharing, so two threads on one file would fail each other.
    const TRequestFolder folder;
    const std::wstring dir = folder.path.wstring() + L"\\";
    std::vector<std::vector<TRequestFile>> files(Threads);
    const auto kinds = hardening::RequestSamples();
    for (int t = 0; t < Threads; ++t) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const std::wstring path =
                dir + L"t" + std::to_wstring(t) + L"-" + std::to_wstring(i) + L".mpo";
            WriteBytes(path, kinds[i].Bytes);
            files[t].push_back({path, kinds[i].Good ? TKind::Good : TKind::Broken});
        }
        files[t].push_back({dir + L"t" + std::to_wstring(t) + L"-missing.mpo", TKind::Missing});
    }

    // Sampled with every thread alive, after its first hundred requests and after its last.
    std::vector<TUsage> samples;
    samples.reserve(2);
    wintest::TRendezvous sync(Threads, [&] { samples.push_back(Usage()); });
    std::atomic<int> faults{0};
    std::vector<std::string> firstFault(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            for (int i = 0; i < RequestsPerThread; ++i) {
                if (i == RequestsPerThread / 2)
                    sync.ArriveAndWait();
                const auto& list = files[t];
                const TRequestFile& file = list[static_cast<std::size_t>(i) % list.size()];
                const std::string fault = Request(file);
                if (!fault.empty() && faults++ == 0)
                    firstFault[t] =
                        fault + " (" + std::string(file.Path.begin(), file.Path.end()) + ")";
            }
            sync.ArriveAndWait();
            CoUninitialize();
        });
    }
    for (auto& w : workers)
        w.join();
    ASSERT_EQ(samples.size(), 2u);
    const TUsage& afterFirstHundred = samples[0];
    const TUsage& atEnd = samples[1];
    for (const auto& [when, u] : {std::pair{"after 100 requests a thread", afterFirstHundred},
                                  std::pair{"after 200 requests a thread", atEnd}})
        std::cout << when << ": next handle " << u.NextHandle << ", " << u.PrivateBytes
                  << " private bytes, " << u.GdiObjects << " GDI objects\n";

    for (const auto& f : firstFault)
        EXPECT_EQ(f, "");
    EXPECT_EQ(faults.load(), 0);
    // Wine's own threads hold a few handles and GDI objects for a moment, at
    // either sample; one object leaked per request adds hundreds.
    EXPECT_LE(atEnd.NextHandle, afterFirstHundred.NextHandle + 64 * HandleStep);
    EXPECT_LE(atEnd.GdiObjects, afterFirstHundred.GdiObjects + 16);
    // Allocator slack, far below what one leaked picture per request would add.
    EXPECT_LE(atEnd.PrivateBytes, afterFirstHundred.PrivateBytes + 4 * 1024 * 1024)
        << "private bytes grew from " << afterFirstHundred.PrivateBytes << " to "
        << atEnd.PrivateBytes;

    const TExport canUnloadNow = Export(Library, "DllCanUnloadNow");
    ASSERT_NE(canUnloadNow, nullptr);
    EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
