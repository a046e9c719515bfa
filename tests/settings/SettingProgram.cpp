/*
 * Starts the settings program as a process of its own and reaches it only through its windows. The
 * constructor retries refused starts, then polls the process's top-level windows until a visible
 * dialog shows or throws, so every constructed object has its dialog for Control and PressKey.
 * ExitCode waits for the end; the destructor ends a process still running.
 */
#include "SettingProgram.h"

#include "WinTestSupport.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr DWORD EndTimeoutMs = 15000;
constexpr int StartAttempts = 3;
constexpr auto ShowTimeout = std::chrono::seconds(30);

// Passed through the LPARAM of EnumWindows; the callback appends each window belonging to
// ProcessId.
struct TSearch {
    DWORD ProcessId;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectOfProcess(HWND Window, LPARAM Param)
{
    auto& Search = *reinterpret_cast<TSearch*>(Param);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Window, &Owner);
    if (Owner == Search.ProcessId)
        Search.Found.push_back(Window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND Window, LPARAM Param)
{
    reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
    return TRUE;
}

}  // namespace

std::vector<HWND> ChildWindows(HWND Parent)
{
    std::vector<HWND> Children;
    // EnumChildWindows reaches every descendant, so the labels inside the panel are found too.
    EnumChildWindows(Parent, CollectChild, reinterpret_cast<LPARAM>(&Children));
    return Children;
}

std::wstring WindowText(HWND Window)
{
    wchar_t Text[256] = {};
    GetWindowTextW(Window, Text, 256);
    return Text;
}

std::wstring ClassName(HWND Window)
{
    wchar_t Name[256] = {};
    GetClassNameW(Window, Name, 256);
    return Name;
}

RECT PlaceInParent(HWND Window)
{
    RECT Place{};
    GetWindowRect(Window, &Place);
    // The rectangle's two corners, mapped from screen coordinates to the parent's client area.
    MapWindowPoints(nullptr, GetParent(Window), reinterpret_cast<POINT*>(&Place), 2);
    return Place;
}

TSettingProgram::TSettingProgram()
{
    // Quoted so a space in the path cannot split it; CreateProcessW may write into the command
    // line, hence a mutable buffer.
    std::wstring CommandLine = L"\"" + wintest::WinePath(SETTING_PROGRAM) + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    // Under a loaded machine Wine has been seen to refuse a start now and then;
    // the program itself is not at fault then, so the start is tried again.
    for (int Attempt = 1; !CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &Startup, &Info);
         ++Attempt) {
        // Attempts 1 and 2 are followed by a 500 ms pause; a third refusal throws with its error
        // code.
        if (Attempt == StartAttempts)
            throw std::runtime_error("cannot start the settings program, error " +
                                     std::to_string(GetLastError()));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // Only the process handle is kept; the thread is needed by id alone, for Focus.
    CloseHandle(Info.hThread);
    Process = Info.hProcess;
    ProcessId = Info.dwProcessId;
    ThreadId = Info.dwThreadId;
    const auto Deadline = std::chrono::steady_clock::now() + ShowTimeout;
    while (DialogWindow == nullptr) {
        for (const HWND Window : TopLevelWindows())
            if (ClassName(Window) == L"#32770" && IsWindowVisible(Window))
                DialogWindow = Window;
        if (DialogWindow != nullptr)
            break;
        // The 50 ms wait on the process is also the polling pause, and a process that ends early
        // stops the polling at once instead of after 30 s.
        if (std::chrono::steady_clock::now() > Deadline ||
            WaitForSingleObject(Process, 50) == WAIT_OBJECT_0)
            throw std::runtime_error("the settings dialog did not show");
    }
    // Let the dialog finish its first painting before anything looks at it.
    DWORD_PTR Ignored = 0;
    // WM_NULL returns once the dialog's thread has handled the messages ahead of it, waiting at
    // most 5 s.
    SendMessageTimeoutW(DialogWindow, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &Ignored);
    RedrawWindow(DialogWindow, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TSettingProgram::~TSettingProgram()
{
    // Exit code 99 marks an end forced here.
    if (WaitForSingleObject(Process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(Process, 99);
        WaitForSingleObject(Process, EndTimeoutMs);
    }
    CloseHandle(Process);
}

std::vector<HWND> TSettingProgram::TopLevelWindows() const
{
    TSearch Search{ProcessId, {}};
    EnumWindows(CollectOfProcess, reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

HWND TSettingProgram::Control(const std::wstring& Class, const wchar_t* Text) const
{
    // First match in EnumChildWindows order; the class is compared without case, the text exactly.
    for (const HWND Child : ChildWindows(DialogWindow))
        if (_wcsicmp(ClassName(Child).c_str(), Class.c_str()) == 0 &&
            (Text == nullptr || WindowText(Child) == Text))
            return Child;
    return nullptr;
}

HWND TSettingProgram::Focus() const
{
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    return GetGUIThreadInfo(ThreadId, &Info) ? Info.hwndFocus : nullptr;
}

void TSettingProgram::PressKey(WORD Key) const
{
    // Falls back to the dialog when the program's thread has no focus window.
    const HWND Target = Focus() != nullptr ? Focus() : DialogWindow;
    const LPARAM Scan = static_cast<LPARAM>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC)) << 16;
    // lParam holds repeat count 1 and the scan code in bits 16 to 23; the key-up adds bits 30 and
    // 31, key previously down and being released.
    PostMessageW(Target, WM_KEYDOWN, Key, Scan | 1);
    PostMessageW(Target, WM_KEYUP, Key, Scan | 1 | (LPARAM(3) << 30));
}

DWORD TSettingProgram::ExitCode() const
{
    DWORD Code = STILL_ACTIVE;
    WaitForSingleObject(Process, EndTimeoutMs);
    GetExitCodeProcess(Process, &Code);
    return Code;
}
