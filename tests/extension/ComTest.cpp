// The registered class through COM, as the shell reaches it.

#include "DllHarness.h"
#include "Rendezvous.h"
#include "StereoSample.h"

#include <objidl.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <iterator>
#include <thread>
#include <vector>

using namespace harness;
using namespace sample;

namespace {

constexpr GUID ClassID = {
    0x15405CA8, 0x33C5, 0x4838, {0x93, 0xC4, 0x13, 0x39, 0xB3, 0x4F, 0x46, 0x0D}};

// One extractor object with the shell's calls on it.
struct TExtractor {
    Microsoft::WRL::ComPtr<IPersistFile> File;
    Microsoft::WRL::ComPtr<IExtractImage> Extract;
    HRESULT Created;

    TExtractor()
    {
        Created = CoCreateInstance(ClassID, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                   reinterpret_cast<void**>(File.GetAddressOf()));
        if (SUCCEEDED(Created))
            Created = File->QueryInterface(IID_IExtractImage,
                                           reinterpret_cast<void**>(Extract.GetAddressOf()));
    }
    HRESULT Locate(const std::wstring& Path, SIZE Size, DWORD* Priority = nullptr,
                   std::wstring* Location = nullptr)
    {
        const HRESULT Loaded = File->Load(Path.c_str(), STGM_READ);
        if (FAILED(Loaded))
            return Loaded;
        wchar_t Buffer[MAX_PATH] = L"untouched";
        DWORD Flags = IEIFLAG_ASPECT;
        const HRESULT Result = Extract->GetLocation(Buffer, MAX_PATH, Priority, &Size, 24, &Flags);
        if (Location)
            *Location = Buffer;
        return Result;
    }
    // The bitmap the shell would get, read back; empty on failure. Bits is
    // its depth when it is a DIB section, 0 for a bitmap of the screen's
    // format, whose colours depend on the screen.
    TPixels Image(HRESULT& Result, int* Bits = nullptr)
    {
        HBITMAP Bitmap = nullptr;
        Result = Extract->Extract(&Bitmap);
        if (FAILED(Result))
            return {};
        if (Bits) {
            DIBSECTION Section{};
            *Bits = GetObjectW(Bitmap, sizeof Section, &Section) == sizeof Section
                        ? Section.dsBmih.biBitCount
                        : 0;
        }
        TPixels Pixels = ReadPixels(Bitmap);
        DeleteObject(Bitmap);
        return Pixels;
    }
};

class ThroughCom : public testing::Test {
protected:
    void SetUp() override
    {
        Settings.Store(0, false, false);
        ForgetRegistration();
        Dll = LoadLibraryW(GemellonPath().c_str());
        ASSERT_TRUE(Dll);
        ASSERT_EQ(Export("DllRegisterServer")(), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        WriteFile(Dir / L"pair.mpo", StereoMpo(LeftView, RightView));
    }
    void TearDown() override
    {
        CoUninitialize();
        FreeLibrary(Dll);
    }
    using TEntry = HRESULT(STDAPICALLTYPE*)();
    using TGetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    template <typename TFunction = TEntry>
    TFunction Export(const char* Name) const
    {
        return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(Dll, Name)));
    }

    TKeptRegistration Registration;
    TStoredSettings Settings;
    HMODULE Dll = nullptr;
    TScratchDir Dir;
};

TEST_F(ThroughCom, RequestGivesTheComposedPictureInABitmapOfTheRequestedSize)
{
    TExtractor Extractor;
    ASSERT_EQ(Extractor.Created, S_OK);
    DWORD Priority = 7;
    std::wstring Location;
    const std::wstring Path = Dir / L"pair.mpo";
    ASSERT_EQ(Extractor.Locate(Path, {120, 80}, &Priority, &Location), S_OK);
    EXPECT_EQ(Priority, 0u);
    EXPECT_EQ(Location, Path);
    HRESULT Result;
    int Bits = 0;
    const TPixels Pixels = Extractor.Image(Result, &Bits);
    ASSERT_EQ(Result, S_OK);
    EXPECT_EQ(Bits, 24);
    ASSERT_EQ(Pixels.Width, 120);
    ASSERT_EQ(Pixels.Height, 80);
    EXPECT_EQ(CheckPicture(Pixels, TRect{0, 10, 120, 70}, ParallelCorners), "");
}

// An object that the shell points at another file answers for that one.
TEST_F(ThroughCom, SecondLoadReplacesTheFile)
{
    const std::wstring Other = Dir / L"other.mpo";
    WriteFile(Other, StereoMpo(RightView, LeftView));
    TExtractor Extractor;
    ASSERT_EQ(Extractor.Created, S_OK);
    ASSERT_EQ(Extractor.Locate(Dir / L"pair.mpo", {120, 80}), S_OK);
    std::wstring Location;
    ASSERT_EQ(Extractor.Locate(Other, {120, 80}, nullptr, &Location), S_OK);
    EXPECT_EQ(Location, Other);
    HRESULT Result;
    EXPECT_EQ(CheckPicture(Extractor.Image(Result), TRect{0, 10, 120, 70}, CrossCorners), "");
}

// The path is cut to fit the caller's buffer with its NUL: whatever lies past
// the buffer is the shell's memory.
TEST_F(ThroughCom, LocationIsCutToTheCallersBuffer)
{
    const std::wstring Path = Dir / L"pair.mpo";
    constexpr wchar_t Marker = L'#';
    for (const DWORD Room : {DWORD{0}, DWORD{1}, DWORD{4}, static_cast<DWORD>(Path.size())}) {
        SCOPED_TRACE(Room);
        TExtractor Extractor;
        ASSERT_EQ(Extractor.Created, S_OK);
        ASSERT_EQ(Extractor.File->Load(Path.c_str(), STGM_READ), S_OK);
        std::wstring Buffer(Path.size() + 2, Marker);
        SIZE Size = {120, 80};
        DWORD Flags = IEIFLAG_ASPECT;
        EXPECT_EQ(Extractor.Extract->GetLocation(Buffer.data(), Room, nullptr, &Size, 24, &Flags),
                  S_OK);
        std::wstring Expected(Buffer.size(), Marker);
        if (Room > 0) {
            Expected.replace(0, Room - 1, Path, 0, Room - 1);
            Expected[Room - 1] = L'\0';
        }
        EXPECT_EQ(Buffer, Expected);
    }
}

TEST_F(ThroughCom, FailedRequestAnswersEFailAndStillGivesTheBlankBitmap)
{
    TExtractor Extractor;
    ASSERT_EQ(Extractor.Created, S_OK);
    EXPECT_EQ(Extractor.Locate(Dir / L"missing.mpo", {64, 48}), E_FAIL);
    HRESULT Result;
    const TPixels Pixels = Extractor.Image(Result);
    ASSERT_EQ(Result, S_OK);
    ASSERT_EQ(Pixels.Width, 64);
    ASSERT_EQ(Pixels.Height, 48);
    EXPECT_EQ(CheckBlank(Pixels), "");
}

// No bitmap can have a negative side; one with a side of 0 holds nothing to
// copy; GDI makes none of 12.9 GB.
TEST_F(ThroughCom, DegenerateSizesFailWithoutHarm)
{
    const struct {
        SIZE Size;
        HRESULT Located;
    } Cases[] = {
        {{0, 0}, S_OK},     {{0, 50}, S_OK},    {{50, 0}, S_OK},
        {{-5, 10}, E_FAIL}, {{10, -5}, E_FAIL}, {{65535, 65535}, E_FAIL},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.Size.cx) + " x " + std::to_string(c.Size.cy));
        TExtractor Extractor;
        EXPECT_EQ(Extractor.Locate(Dir / L"pair.mpo", c.Size), c.Located);
        HRESULT Result;
        Extractor.Image(Result);
        EXPECT_EQ(Result, E_FAIL);
    }
}

TEST_F(ThroughCom, TwoLiveObjectsOnOneThreadKeepTheirOwnPictures)
{
    WriteFile(Dir / L"other.mpo", StereoMpo(RightView, LeftView));
    TExtractor First;
    TExtractor Second;
    ASSERT_EQ(First.Locate(Dir / L"pair.mpo", {120, 80}), S_OK);
    ASSERT_EQ(Second.Locate(Dir / L"other.mpo", {120, 80}), S_OK);
    HRESULT Result;
    EXPECT_EQ(CheckPicture(First.Image(Result), TRect{0, 10, 120, 70}, ParallelCorners), "");
    EXPECT_EQ(CheckPicture(Second.Image(Result), TRect{0, 10, 120, 70}, CrossCorners), "");
}

// The thread's module serves the next object, which must not hand out the
// picture of the file before.
TEST_F(ThroughCom, NextObjectOnTheThreadStartsWithoutAPicture)
{
    {
        TExtractor First;
        ASSERT_EQ(First.Locate(Dir / L"pair.mpo", {120, 80}), S_OK);
    }
    TExtractor Next;
    HRESULT Result;
    Next.Image(Result);
    EXPECT_EQ(Result, E_FAIL);
}

TEST_F(ThroughCom, LibraryCanUnloadOnlyWithoutLiveObjects)
{
    const auto CanUnloadNow = Export("DllCanUnloadNow");
    {
        TExtractor Extractor;
        ASSERT_EQ(Extractor.Created, S_OK);
        EXPECT_EQ(CanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// A lock keeps the library with no object alive. The class object counts as
// one while held, so it is let go before each question.
TEST_F(ThroughCom, LibraryStaysWhileTheServerIsLocked)
{
    const auto CanUnloadNow = Export("DllCanUnloadNow");
    const auto GetClassObject = Export<TGetClassObject>("DllGetClassObject");
    const auto LockServer = [&](BOOL Lock) {
        Microsoft::WRL::ComPtr<IClassFactory> Factory;
        ASSERT_EQ(GetClassObject(ClassID, IID_IClassFactory,
                                 reinterpret_cast<void**>(Factory.GetAddressOf())),
                  S_OK);
        EXPECT_EQ(Factory->LockServer(Lock), S_OK);
    };
    ASSERT_EQ(CanUnloadNow(), S_OK);
    LockServer(TRUE);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    LockServer(FALSE);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// COM asks a class object for IUnknown first where it hands it to another
// apartment; a failure leaves no stale pointer with the caller.
TEST_F(ThroughCom, ClassObjectIsGivenForItsClassAndInterfaceOnly)
{
    const auto GetClassObject = Export<TGetClassObject>("DllGetClassObject");
    const struct {
        const char* Name;
        const GUID& Class;
        const IID& Interface;
        HRESULT Result;
    } Cases[] = {
        {"IClassFactory", ClassID, IID_IClassFactory, S_OK},
        {"IUnknown", ClassID, IID_IUnknown, S_OK},
        {"another interface", ClassID, IID_IExtractImage, E_NOINTERFACE},
        {"another class", IID_IExtractImage, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        int Stale = 0;
        void* Object = &Stale;
        const HRESULT Result = GetClassObject(c.Class, c.Interface, &Object);
        EXPECT_EQ(Result, c.Result);
        if (FAILED(Result)) {
            EXPECT_EQ(Object, nullptr);
            continue;
        }
        // The class object, whichever of its interfaces was asked for.
        Microsoft::WRL::ComPtr<IUnknown> Given;
        Given.Attach(static_cast<IUnknown*>(Object));
        Microsoft::WRL::ComPtr<IClassFactory> Factory;
        EXPECT_EQ(Given.As(&Factory), S_OK);
    }
}

// One request on the calling apartment thread once all threads are ready:
// empty when it gave the file's picture, else which step failed.
std::string Request(const std::wstring& Path, const TQuadrants& Corners,
                    wintest::TRendezvous& Start)
{
    TExtractor Extractor;
    Start.ArriveAndWait();
    if (FAILED(Extractor.Created))
        return "create: " + std::to_string(Extractor.Created);
    const HRESULT Located = Extractor.Locate(Path, {120, 80});
    if (FAILED(Located))
        return "location: " + std::to_string(Located);
    try {
        HRESULT Result;
        const TPixels Pixels = Extractor.Image(Result);
        if (FAILED(Result))
            return "image: " + std::to_string(Result);
        return CheckPicture(Pixels, TRect{0, 10, 120, 70}, Corners);
    } catch (const std::exception& Error) {
        return Error.what();
    }
}

TEST_F(ThroughCom, FourApartmentThreadsAtOnceAllSucceed)
{
    // Each file's views, and the corners of its thumbnail.
    const struct {
        TQuadrants Left, Right, Corners;
    } Files[] = {
        {LeftView, RightView, ParallelCorners},
        {RightView, LeftView, CrossCorners},
        {LeftView, LeftView, LeftView},
        {RightView, RightView, RightView},
    };
    constexpr std::size_t Count = std::size(Files);
    std::vector<std::wstring> Paths;
    for (std::size_t I = 0; I < Count; ++I) {
        Paths.push_back(Dir / (L"view" + std::to_wstring(I) + L".mpo"));
        WriteFile(Paths.back(), StereoMpo(Files[I].Left, Files[I].Right));
    }
    std::vector<std::string> Outcomes(Count);
    wintest::TRendezvous Start(static_cast<int>(Count));
    std::vector<std::thread> Threads;
    for (std::size_t I = 0; I < Count; ++I)
        Threads.emplace_back([&, I] {
            const HRESULT Apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            Outcomes[I] = Request(Paths[I], Files[I].Corners, Start);
            if (SUCCEEDED(Apartment))
                CoUninitialize();
        });
    for (std::thread& Thread : Threads)
        Thread.join();
    for (const std::string& Outcome : Outcomes)
        EXPECT_EQ(Outcome, "");
}

}  // namespace
