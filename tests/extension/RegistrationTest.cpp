// Registration and unregistration of the built library in the prefix's
// registry, through its own exports.

#include "DllHarness.h"
#include "StereoSample.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

using namespace harness;

namespace {

// A dialog is answered only when one of its child windows holds exactly this text.
const std::wstring Question = L"Extension already registered. Owerwrite?";

// Answers the overwrite question with Button whenever it shows, from a
// thread of its own, as a user would; remembers that it was asked. Any
// other dialog of the process that still stands after Patience is closed
// and remembered, so that a question that never shows fails the test
// instead of hanging it.
// The thread sends no message to the box: a message sent to a window of the
// thread under test waits until that thread reads its queue, which it never
// does again once it waits for this thread to end. It reads texts as stored,
// posts its clicks, and answers a box only once it shows, that is, once the
// box has its text and place.
class TQuestionAnswerer {
public:
    // FThread is declared last, so every flag and FPatienceGone is initialised before Run starts
    // on the new thread.
    explicit TQuestionAnswerer(int Button) : FButton(Button), FThread([this] { Run(); }) {}
    ~TQuestionAnswerer()
    {
        // Run sees FStop within one 50 ms sleep; join waits for the pass in progress, so no flag
        // changes after the object is gone.
        FStop = true;
        FThread.join();
    }
    bool Asked() const { return FAsked; }
    bool OfferedYesAndNo() const { return FOfferedYesAndNo; }
    bool Centred() const { return FCentred; }
    bool ClosedAnotherDialog() const { return FClosedAnother; }
    // Counted from the start of the answering thread; after it, any dialog of the process that is
    // not a shown question gets closed.
    static constexpr auto Patience = std::chrono::seconds(20);

private:
    // The buffer holds 127 characters; a longer text is cut and cannot match. Enumeration always
    // goes on, so every child is checked.
    static BOOL CALLBACK FindText(HWND Child, LPARAM Found)
    {
        wchar_t Text[128] = {};
        InternalGetWindowText(Child, Text, 128);
        if (Question == Text)
            *reinterpret_cast<bool*>(Found) = true;
        return TRUE;
    }
    // Only windows of this process with the standard dialog class "#32770" are looked at. A
    // question box that is not yet visible is left for a later pass, unless patience has run out,
    // in which case it is closed like any other dialog.
    static BOOL CALLBACK FindBox(HWND Window, LPARAM Self)
    {
        DWORD Process = 0;
        GetWindowThreadProcessId(Window, &Process);
        wchar_t Class[32] = {};
        GetClassNameW(Window, Class, 32);
        if (Process != GetCurrentProcessId() || std::wstring(Class) != L"#32770")
            return TRUE;
        auto* Answerer = reinterpret_cast<TQuestionAnswerer*>(Self);
        bool Found = false;
        EnumChildWindows(Window, FindText, reinterpret_cast<LPARAM>(&Found));
        if (Found && IsWindowVisible(Window))
            Answerer->Answer(Window);
        else if (Answerer->FPatienceGone)
            Answerer->Close(Window);
        return TRUE;
    }
    // Yes and No must both exist and Cancel must not. The box counts as centred when its centre is
    // within 2 pixels across and 40 down: on a 1920 x 1080 screen a frame from 760 to 1160 gives
    // Dx = 0. FAsked is set before the click is posted, so a test reading it after Register
    // returns sees it. A box that stays shown is answered again on each pass.
    void Answer(HWND Box)
    {
        FOfferedYesAndNo =
            GetDlgItem(Box, IDYES) && GetDlgItem(Box, IDNO) && !GetDlgItem(Box, IDCANCEL);
        RECT Frame{};
        GetWindowRect(Box, &Frame);
        const int Dx = (Frame.left + Frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
        const int Dy = (Frame.top + Frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
        FCentred = std::abs(Dx) <= 2 && std::abs(Dy) <= 40;  // the work area may leave out a bar
        FAsked = true;
        PostMessageW(Box, WM_COMMAND, MAKEWPARAM(FButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(Box, FButton)));
    }
    // Clicks the first of No, Cancel and OK that the box has, so a yes/no box is declined.
    // WM_CLOSE is posted only when the box has none of them.
    void Close(HWND Box)
    {
        FClosedAnother = true;
        for (const int Button : {IDNO, IDCANCEL, IDOK})
            if (HWND Control = GetDlgItem(Box, Button)) {
                PostMessageW(Box, WM_COMMAND, MAKEWPARAM(Button, BN_CLICKED),
                             reinterpret_cast<LPARAM>(Control));
                return;
            }
        PostMessageW(Box, WM_CLOSE, 0, 0);
    }
    // GiveUp is fixed once, so FPatienceGone turns true for good after Patience; windows are
    // polled every 50 ms.
    void Run()
    {
        const auto GiveUp = std::chrono::steady_clock::now() + Patience;
        while (!FStop) {
            FPatienceGone = std::chrono::steady_clock::now() > GiveUp;
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int FButton;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FAsked{false};
    std::atomic<bool> FOfferedYesAndNo{false};
    std::atomic<bool> FCentred{false};
    std::atomic<bool> FClosedAnother{false};
    // Written in Run and read in FindBox, and EnumWindows calls FindBox on the same thread, so no
    // atomic is needed.
    bool FPatienceGone = false;  // the answering thread's own
    std::thread FThread;
};

// Uses only the length GetModuleFileNameW reports: 0 on failure gives an empty string, and a
// longer path is cut at MAX_PATH.
std::wstring ModulePath(HMODULE Module)
{
    wchar_t Path[MAX_PATH];
    const DWORD Length = GetModuleFileNameW(Module, Path, MAX_PATH);
    return std::wstring(Path, Length);
}

// The "" entry of a TTree is the key itself. Returns the value named by the class text, or nullopt
// when the key or that value is missing.
std::optional<std::wstring> Approved()
{
    const TTree Tree = ReadTree(HKEY_LOCAL_MACHINE, ApprovedKey);
    const auto Values = Tree.find(L"");
    if (Values == Tree.end() || !Values->second.contains(ClassText))
        return std::nullopt;
    return Values->second.at(ClassText);
}

// Tells an absent key (nullopt) from a key without a default value (empty string).
std::optional<std::wstring> Binding()
{
    const TTree Tree = ReadTree(HKEY_CLASSES_ROOT, BindingKey);
    if (!Tree.contains(L""))
        return std::nullopt;
    const TValues& Values = Tree.at(L"");
    return Values.contains(L"") ? Values.at(L"") : L"";
}

class LibraryRegistration : public testing::Test {
protected:
    // ForgetRegistration runs before loading, so each test starts without the library's entries; a
    // failed load stops the test before the exports are looked up.
    void SetUp() override
    {
        ForgetRegistration();
        Dll = LoadLibraryW(GemellonPath().c_str());
        ASSERT_TRUE(Dll);
        Register = Export(Dll, "DllRegisterServer");
        Unregister = Export(Dll, "DllUnregisterServer");
    }
    void TearDown() override
    {
        if (Dll)
            FreeLibrary(Dll);
    }

    using TEntry = HRESULT(STDAPICALLTYPE*)();
    // Goes through void* to turn the FARPROC into the entry type; a name that is not exported
    // gives null.
    static TEntry Export(HMODULE Module, const char* Name)
    {
        return reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
    }

    TKeptRegistration Registration;
    HMODULE Dll = nullptr;
    TEntry Register = nullptr;
    TEntry Unregister = nullptr;
};

TEST_F(LibraryRegistration, WritesExactlyItsEntriesAndTheSameOnASecondRun)
{
    // Checked first because the expected InprocServer32 value below is the plain module path,
    // which holds only without a blank.
    ASSERT_EQ(ModulePath(Dll).find(L' '), std::wstring::npos) << "the build tree has a blank";
    const TTree Class = {
        {L"", {{L"", L"Twinframe Preview"}}},
        {L"InprocServer32", {{L"", ModulePath(Dll)}, {L"ThreadingModel", L"Apartment"}}},
        {L"ProgID", {{L"", ProgIDKey}}},
    };
    const TTree ProgID = {{L"", {{L"", L"Twinframe Preview"}}}, {L"Clsid", {{L"", ClassText}}}};
    // The .MPO key and its shellex key carry no values; only the handler subkey holds the class
    // text. Whole trees are compared, so any extra value fails.
    const TTree FileType = {
        {L"", {}},
        {L"shellex", {}},
        {L"shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}", {{L"", ClassText}}},
    };
    for (int Run = 1; Run <= 2; ++Run) {
        SCOPED_TRACE(Run);
        // A new answerer each run, joined at the end of the iteration, so its flags cover that run
        // alone; the second run must also neither ask nor overwrite.
        TQuestionAnswerer Answerer(IDNO);
        ASSERT_EQ(Register(), S_OK);
        EXPECT_FALSE(Answerer.Asked());
        EXPECT_FALSE(Answerer.ClosedAnotherDialog());
        EXPECT_EQ(ReadTree(HKEY_CLASSES_ROOT, ClassKey), Class);
        EXPECT_EQ(ReadTree(HKEY_CLASSES_ROOT, ProgIDKey), ProgID);
        EXPECT_EQ(ReadTree(HKEY_CLASSES_ROOT, L".MPO"), FileType);
        EXPECT_EQ(Approved(), L"MPOFileExtractImage");
    }
}

// What the binding key holds before Register runs.
enum class TBound { Nothing, KeyWithoutValue, EmptyValue, Own, Other, NoClass };

struct BindingCase {
    const char* Name;
    TBound Before;
    int Answer;
    bool Asked;
    HRESULT Result;
    std::wstring After;
    // The ".MPO-PrevHandler" value expected on the class key, holding the class that was replaced.
    std::optional<std::wstring> PrevHandler;
    bool Approved;
};

// Lets gtest print a case by its name alone.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.Name; }

class ExistingBinding : public LibraryRegistration,
                        public testing::WithParamInterface<BindingCase> {};

TEST_P(ExistingBinding, IsReplacedOnlyByYes)
{
    const BindingCase& c = GetParam();
    switch (c.Before) {
    case TBound::Nothing:
        break;
    case TBound::KeyWithoutValue:
        // A named value creates the key while leaving its default value unset.
        wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"Other", wintest::String(L"x"));
        break;
    case TBound::EmptyValue:
        wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"", wintest::String(L""));
        break;
    case TBound::Own:
        wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"", wintest::String(ClassText));
        break;
    case TBound::Other:
        wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"", wintest::String(OtherClassText));
        break;
    case TBound::NoClass:
        wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"", wintest::String(L"not a class"));
        break;
    }
    // Held in an optional so it can be reset, and its thread joined, before the checks.
    std::optional<TQuestionAnswerer> Answerer(std::in_place, c.Answer);
    EXPECT_EQ(Register(), c.Result);
    const bool Asked = Answerer->Asked();
    const bool OfferedYesAndNo = Answerer->OfferedYesAndNo();
    const bool Centred = Answerer->Centred();
    const bool ClosedAnother = Answerer->ClosedAnotherDialog();
    // The flags were copied first, because the object is gone after reset.
    Answerer.reset();
    EXPECT_FALSE(ClosedAnother) << "a dialog other than the overwrite question stood for "
                                << TQuestionAnswerer::Patience.count() << " s";
    EXPECT_EQ(Asked, c.Asked);
    // Button layout and position are checked only when the question showed.
    EXPECT_TRUE(!Asked || OfferedYesAndNo);
    EXPECT_TRUE(!Asked || Centred);
    EXPECT_EQ(Binding(), c.After);
    const TTree Class = ReadTree(HKEY_CLASSES_ROOT, ClassKey);
    ASSERT_TRUE(Class.contains(L""));
    EXPECT_EQ(Class.at(L"").at(L""), L"Twinframe Preview");
    const auto Prev = Class.at(L"").find(L".MPO-PrevHandler");
    // A missing ".MPO-PrevHandler" value becomes nullopt, so the comparison covers absence as
    // well.
    EXPECT_EQ(Prev == Class.at(L"").end() ? std::nullopt : std::optional(Prev->second),
              c.PrevHandler);
    EXPECT_EQ(Approved().has_value(), c.Approved);
}

// Only a binding to another class asks. No keeps that binding, stores no PrevHandler and leaves
// the class unapproved. Yes replaces it and keeps the old class as PrevHandler. A default value
// that is not a class makes Register fail with E_FAIL without asking, and the value stays.
const BindingCase BindingCases[] = {
    {"None", TBound::Nothing, IDNO, false, S_OK, ClassText, std::nullopt, true},
    {"KeyWithoutDefaultValue", TBound::KeyWithoutValue, IDNO, false, S_OK, ClassText, std::nullopt,
     true},
    {"EmptyDefaultValue", TBound::EmptyValue, IDNO, false, S_OK, ClassText, std::nullopt, true},
    {"Own", TBound::Own, IDNO, false, S_OK, ClassText, std::nullopt, true},
    {"OtherAnsweredNo", TBound::Other, IDNO, true, S_OK, OtherClassText, std::nullopt, false},
    {"OtherAnsweredYes", TBound::Other, IDYES, true, S_OK, ClassText, OtherClassText, true},
    {"NoClassFails", TBound::NoClass, IDYES, false, E_FAIL, L"not a class", std::nullopt, false},
};

// gtest accepts only letters, digits and underscores in these names, which is why Name is written
// as one word.
INSTANTIATE_TEST_SUITE_P(Registration, ExistingBinding, testing::ValuesIn(BindingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without the right to change the approved list (regsvr32 run without
// elevation), or without the list, registration still binds the file type;
// the list is neither made nor changed.
TEST_F(LibraryRegistration, ApprovedListThatCannotBeOpenedIsLeftAlone)
{
    for (const bool Missing : {true, false}) {
        SCOPED_TRACE(Missing ? "no approved list" : "approved list read-only");
        // Clears what the previous pass registered.
        ForgetRegistration();
        const wintest::TRestoredTree Kept(HKEY_LOCAL_MACHINE, ApprovedKey);
        // Declared after Kept, so at the end of each pass it goes before Kept puts the tree back.
        std::optional<wintest::TReadOnlyKey> ReadOnly;
        if (Missing)
            wintest::DeleteKeyTree(HKEY_LOCAL_MACHINE, ApprovedKey);
        else
            ReadOnly.emplace(HKEY_LOCAL_MACHINE, ApprovedKey);
        EXPECT_EQ(Register(), S_OK);
        EXPECT_EQ(Binding(), ClassText);
        // A missing list stays missing: registering does not create it.
        EXPECT_EQ(wintest::KeyExists(HKEY_LOCAL_MACHINE, ApprovedKey), !Missing);
        EXPECT_EQ(Approved(), std::nullopt);
    }
}

TEST_F(LibraryRegistration, PathWithABlankIsStoredInItsShortForm)
{
    const sample::TScratchDir Dir(L"Gemellon blank dir");
    const std::wstring Copy = Dir / L"Gemellon.dll";
    // The copy lives in a directory whose name holds blanks, so the stored path must take its
    // short form.
    ASSERT_TRUE(CopyFileW(GemellonPath().c_str(), Copy.c_str(), FALSE));
    // Freed before its directory goes, on every path.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> Loaded(
        LoadLibraryW(Copy.c_str()), &FreeLibrary);
    const HMODULE Second = Loaded.get();
    ASSERT_TRUE(Second);
    // A different path loads a second module, so its registration writes the copy's path.
    ASSERT_NE(Second, Dll);

    EXPECT_EQ(Export(Second, "DllRegisterServer")(), S_OK);
    const TTree Class = ReadTree(HKEY_CLASSES_ROOT, ClassKey);
    const std::wstring Stored = Class.at(L"InprocServer32").at(L"");
    EXPECT_EQ(Stored.find(L' '), std::wstring::npos)
        << "stored: " << testing::PrintToString(Stored);
    wchar_t Long[MAX_PATH];
    // GetLongPathNameW expands the stored short form; the comparison ignores case, since file
    // names are matched without it.
    ASSERT_GT(GetLongPathNameW(Stored.c_str(), Long, MAX_PATH), 0u);
    EXPECT_EQ(lstrcmpiW(Long, ModulePath(Second).c_str()), 0);

    // Unregisters while the copy is still loaded, before Loaded frees it.
    EXPECT_EQ(Export(Second, "DllUnregisterServer")(), S_OK);
}

TEST_F(LibraryRegistration, UnregisteringRemovesOwnEntriesOnly)
{
    const TTree Others = {{L"", {{L"", L"MPOFile"}}}, {L"OpenWithProgids", {{L"MPOFile", L""}}}};
    TTree OthersWithShellexValue = Others;
    // In the second pass shellex holds a value of its own, so unregistering must keep that key and
    // remove only the handler beneath it.
    OthersWithShellexValue[L"shellex"] = {{L"Other", L"x"}};
    for (const TTree& FileType : {Others, OthersWithShellexValue}) {
        SCOPED_TRACE(FileType.contains(L"shellex") ? "shellex holds a value" : "no shellex");
        ForgetRegistration();
        for (const auto& [Key, Values] : FileType)
            for (const auto& [Name, Data] : Values)
                wintest::SetValue(HKEY_CLASSES_ROOT, Key.empty() ? L".MPO" : L".MPO\\" + Key, Name,
                                  wintest::String(Data));
        ASSERT_EQ(Register(), S_OK);
        ASSERT_EQ(Unregister(), S_OK);
        EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, ClassKey));
        EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, ProgIDKey));
        // The exact seeded tree must come back: every entry Register added is gone, and nothing
        // else is touched.
        EXPECT_EQ(ReadTree(HKEY_CLASSES_ROOT, L".MPO"), FileType);
        EXPECT_EQ(Approved(), std::nullopt);
        // Once gone, unregistering again finds nothing to stop it.
        EXPECT_EQ(Unregister(), S_OK);
    }
}

TEST_F(LibraryRegistration, UnregisteringLeavesTheBindingOfAnotherExtractor)
{
    ASSERT_EQ(Register(), S_OK);
    // Another class takes over the binding between registering and unregistering.
    wintest::SetValue(HKEY_CLASSES_ROOT, BindingKey, L"", wintest::String(OtherClassText));
    ASSERT_EQ(Unregister(), S_OK);
    // Unregistering removes the binding only while it still names this class, yet it still deletes
    // its own class and ProgID keys.
    EXPECT_EQ(Binding(), OtherClassText);
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, ClassKey));
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, ProgIDKey));
}

}  // namespace
